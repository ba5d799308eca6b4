// The 27 exports: each forwards its arguments to the one APIOBJ. Nothing may escape an export,
// so every entry catches what its call might throw and answers with its failure value.
#include "apiobj.h"
#include "plat/trace.h"
#include "qnvapi/qnvapi.h"

namespace {

// The library's application object: lives from load to unload.
struct CZoneApiApp {
    // Every export goes through this one object, so all calls share one identity, lobby link,
    // session record and score state for the life of the library.
    qnvapi::APIOBJ api;
};
CZoneApiApp theApp;

// Runs call and returns its result, converted to R. If anything is thrown, it writes a trace line
// and returns failure instead. R is deduced from the failure argument, so that value's type sets
// the export's return type.
template <typename R, typename F>
R Guard(R failure, F&& call) noexcept {
    try {
        return call();
    } catch (...) {
        plat::Trace("QNVAPI: a call failed inside the library");
        return failure;
    }
}

// This is the same catch-all for exports that return nothing. A throw is only traced, and the
// caller gets no sign that the call failed.
template <typename F>
void GuardVoid(F&& call) noexcept {
    try {
        call();
    } catch (...) {
        plat::Trace("QNVAPI: a call failed inside the library");
    }
}

}  // namespace

extern "C" {

int QNVInit(const char* game_code) noexcept {
    // Mode 0 and null lobby class and title. QNVInitDLL passes mode 1 and the caller's class and
    // title to the same Init.
    return Guard(-1, [&] { return theApp.api.Init(0, game_code, nullptr, nullptr); });
}

void GET_QNVINFO(std::uint32_t* free_id, char* nickname, char* mode) noexcept {
    GuardVoid([&] { theApp.api.GetQnvInfo(free_id, nickname, mode); });
}

void SET_QNVINFO(std::uint32_t free_id, const char* nickname, const char* mode, const char* address,
                 std::uint32_t port) noexcept {
    GuardVoid([&] { theApp.api.SetQnvInfo(free_id, nickname, mode, address, port); });
}

int QNVExit() noexcept {
    // A throw here answers 0, not -1, so a caller cannot tell this failure apart from whatever 0
    // means from Exit.
    return Guard(0, [&] { return theApp.api.Exit(); });
}

int Create_Session(QHWND game, int players, const char* note) noexcept {
    // This is the plain form of Create_Session_with_Kibtz with kibitzers fixed at 0: players
    // becomes the seat count.
    return Guard(-1, [&] { return theApp.api.CreateSession(game, players, 0, note); });
}

int Create_Session_with_Kibtz(QHWND game, int seats, int kibitzers, const char* note) noexcept {
    return Guard(-1, [&] { return theApp.api.CreateSession(game, seats, kibitzers, note); });
}

int EntrySession(QHWND game) noexcept {
    return Guard(-1, [&] { return theApp.api.EntrySession(game); });
}

int ExitSession(int session) noexcept {
    return Guard(-1, [&] { return theApp.api.ExitSession(session); });
}

int Kick_Session(int session, std::uint32_t free_id) noexcept {
    return Guard(-1, [&] { return theApp.api.KickSession(session, free_id); });
}

int Update_Session_Note(int session, const char* note) noexcept {
    // Unlike most session exports, a throw here answers 0 rather than -1.
    return Guard(0, [&] { return theApp.api.UpdateSessionNote(session, note); });
}

QLRESULT activateZone() noexcept {
    // The braced QLRESULT makes Guard return QLRESULT, so the LResult from ActivateZone passes
    // through unchanged.
    return Guard(QLRESULT{0}, [&] { return theApp.api.ActivateZone(); });
}

int Send_Data_To_Server(int session, const char* data, int length) noexcept {
    return Guard(-1, [&] { return theApp.api.SendDataToServer(session, data, length); });
}

int Send_Data_To_Client(int session, const char* data, int length) noexcept {
    return Guard(-1, [&] { return theApp.api.SendDataToClient(session, data, length); });
}

int Send_Data_To_Client1(int session, std::uint32_t free_id, const char* data,
                         int length) noexcept {
    return Guard(-1, [&] { return theApp.api.SendDataToClient1(session, free_id, data, length); });
}

int Send_Data_To_Kibtz(int session, const char* data, int length) noexcept {
    return Guard(-1, [&] { return theApp.api.SendDataToKibtz(session, data, length); });
}

int Receive_Session_Data(int session, QWPARAM wparam, QLPARAM lparam, char* buffer,
                         std::uint32_t* length) noexcept {
    // Failure is 0 here, and on a throw the length out-parameter keeps whatever ReceiveSessionData
    // had written so far.
    return Guard(
        0, [&] { return theApp.api.ReceiveSessionData(session, wparam, lparam, buffer, length); });
}

int setPenalty(int amount) noexcept {
    return Guard(0, [&] { return theApp.api.SetPenalty(amount); });
}

int reportPenalty(const char* user, int amount) noexcept {
    return Guard(0, [&] { return theApp.api.ReportPenalty(user, amount); });
}

int prepareScore(const char* user, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                 std::int32_t s4) noexcept {
    return Guard(-1, [&] { return theApp.api.PrepareScore(user, s1, s2, s3, s4); });
}

int reportScore() noexcept {
    return Guard(-1, [&] { return theApp.api.ReportScore(); });
}

int GetADResult(void* buffer) noexcept {
    return Guard(0, [&] { return theApp.api.GetADResult(buffer); });
}

// This calls KickSession exactly as Kick_Session does, so the two exports behave the same.
int Close_Session_From(int session, std::uint32_t free_id) noexcept {
    return Guard(-1, [&] { return theApp.api.KickSession(session, free_id); });
}

int Create_Server_Session(QHWND game, const char* note) noexcept {
    return Guard(-1, [&] { return theApp.api.CreateServerSession(game, note); });
}

int Send_Data_To_Lobby(std::uint32_t ignored, const QCOPYDATA* record) noexcept {
    (void)ignored;
    // The first argument is dropped, and only the record reaches the lobby call.
    return Guard(0, [&] { return theApp.api.SendDataToLobbyRecord(record); });
}

int QNVInitDLL(const char* game_code, const char* lobby_class, const char* lobby_title) noexcept {
    return Guard(-1, [&] { return theApp.api.Init(1, game_code, lobby_class, lobby_title); });
}

void GET_FREEID(std::uint32_t* free_id) noexcept {
    GuardVoid([&] { theApp.api.GetFreeId(free_id); });
}

void SET_FREEID(std::uint32_t free_id) noexcept {
    GuardVoid([&] { theApp.api.SetFreeId(free_id); });
}

}  // extern "C"
