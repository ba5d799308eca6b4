// A zone API library for the frame tests: it joins at once without a lobby or a server, keeps
// what the table sends, and delivers the events a test queues (FakeQnv_Push), each through a
// posted WM_QNV_EVENT as the real library does.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "plat/window.h"
#include "qnvapi/qnvapi.h"

namespace {

// One queued event: Receive_Session_Data returns its code and copies its text into the caller's
// buffer.
struct Event {
    int code;
    std::string text;
};
// Events are handed out first in, first out, one for each Receive_Session_Data call.
std::deque<Event> g_events;
// Each payload Send_Data_To_Server accepts is kept here in order, and FakeQnv_Sent reads it back
// by index.
std::vector<std::string> g_sent;
// EntrySession sets this window, and FakeQnv_Push posts to it, so a push made before entry posts
// to window 0.
QHWND g_game = 0;
int g_session = -1;
// FakeQnv_Reset sets this value, and EntrySession returns it unchanged as the session number or
// failure.
int g_entryResult = 0;
// GET_QNVINFO reports this as the mode, cut to 24 characters.
std::string g_mode = "JoinSession";
int g_exits = 0;
// The longest game message a frame carries (4083 payload bytes less the "103 " before it).
constexpr int kMaxGameData = 4079;

// At most 24 bytes are copied and a terminator always follows, so out must hold 25 bytes; a
// 30-character mode gives its first 24 and a '\0' at out[24].
void CopyText(char* out, const std::string& text) {
    std::size_t n = text.size() < 24 ? text.size() : 24;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" {
// Test controls.
QNVAPI_EXPORT void FakeQnv_Reset(const char* mode, int entryResult) noexcept {
    g_events.clear();
    g_sent.clear();
    g_game = 0;
    g_session = -1;
    g_mode = mode ? mode : "";
    g_entryResult = entryResult;
    g_exits = 0;
}
// Each push queues one event and posts one WM_QNV_EVENT, so the table's read of that message takes
// the event just queued.
QNVAPI_EXPORT void FakeQnv_Push(int code, const char* text) noexcept {
    g_events.push_back({code, text ? text : ""});
    plat::PostMessage(g_game, WM_QNV_EVENT, 0, NetworkReadEvent);
}
QNVAPI_EXPORT int FakeQnv_SentCount() noexcept {
    return static_cast<int>(g_sent.size());
}
QNVAPI_EXPORT const char* FakeQnv_Sent(int i) noexcept {
    // An index outside the record gives an empty string instead of failing.
    return i >= 0 && i < static_cast<int>(g_sent.size()) ? g_sent[i].c_str() : "";
}
QNVAPI_EXPORT int FakeQnv_Exits() noexcept {
    return g_exits;
}

QNVAPI_EXPORT int QNVInit(const char*) noexcept {
    return 0;
}
QNVAPI_EXPORT int QNVInitDLL(const char*, const char*, const char*) noexcept {
    return 0;
}
QNVAPI_EXPORT void GET_QNVINFO(std::uint32_t* free_id, char* nickname, char* mode) noexcept {
    *free_id = 10001;
    CopyText(nickname, "nick");
    CopyText(mode, g_mode);
}
QNVAPI_EXPORT void SET_QNVINFO(std::uint32_t, const char*, const char*, const char*,
                               std::uint32_t) noexcept {}
QNVAPI_EXPORT void GET_FREEID(std::uint32_t* free_id) noexcept {
    *free_id = 10001;
}
QNVAPI_EXPORT void SET_FREEID(std::uint32_t) noexcept {}
#ifndef FAKE_QNVAPI_WITHOUT_QNVEXIT
QNVAPI_EXPORT int QNVExit() noexcept {
    return 0;
}
#endif
// Only joining is offered, so every way of creating a session answers -1.
QNVAPI_EXPORT int Create_Session(QHWND, int, const char*) noexcept {
    return -1;
}
QNVAPI_EXPORT int Create_Session_with_Kibtz(QHWND, int, int, const char*) noexcept {
    return -1;
}
QNVAPI_EXPORT int EntrySession(QHWND game) noexcept {
    g_game = game;
    g_session = g_entryResult;
    return g_entryResult;
}
// A server session joins exactly as EntrySession does.
QNVAPI_EXPORT int Create_Server_Session(QHWND game, const char*) noexcept {
    return EntrySession(game);
}
// Each call is counted so a test can check, through FakeQnv_Exits, how often the table left.
QNVAPI_EXPORT int ExitSession(int) noexcept {
    ++g_exits;
    return 0;
}
QNVAPI_EXPORT int Kick_Session(int, std::uint32_t) noexcept {
    return -1;
}
QNVAPI_EXPORT QLRESULT activateZone() noexcept {
    return 0;
}
QNVAPI_EXPORT int Send_Data_To_Server(int, const char* data, int length) noexcept {
    // As the real library: a message its frame cannot carry is refused.
    if (length < 0 || length > kMaxGameData) return -1;
    // Exactly length bytes are stored, so zero bytes inside the payload are kept; 4079 bytes are
    // accepted, while 4080 are refused above and not recorded.
    g_sent.emplace_back(data, static_cast<std::size_t>(length));
    return 0;
}
QNVAPI_EXPORT int Send_Data_To_Client(int, const char*, int) noexcept {
    return -1;
}
QNVAPI_EXPORT int Send_Data_To_Client1(int, std::uint32_t, const char*, int) noexcept {
    return -1;
}
QNVAPI_EXPORT int Send_Data_To_Kibtz(int, const char*, int) noexcept {
    return -1;
}
QNVAPI_EXPORT int Receive_Session_Data(int, QWPARAM, QLPARAM, char* buffer,
                                       std::uint32_t* length) noexcept {
    // With nothing queued, -1 is returned and neither buffer nor length is touched.
    if (g_events.empty()) return -1;
    Event e = g_events.front();
    g_events.pop_front();
    // Text longer than kQnvReceiveBufferSize is cut to that size, and no terminator is written, so
    // the caller must go by length.
    std::size_t n = e.text.size() < kQnvReceiveBufferSize ? e.text.size() : kQnvReceiveBufferSize;
    std::memcpy(buffer, e.text.data(), n);
    *length = static_cast<std::uint32_t>(n);
    return e.code;
}
QNVAPI_EXPORT int setPenalty(int) noexcept {
    return 0;
}
QNVAPI_EXPORT int reportPenalty(const char*, int) noexcept {
    return 0;
}
QNVAPI_EXPORT int prepareScore(const char*, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t) noexcept {
    return 0;
}
QNVAPI_EXPORT int reportScore() noexcept {
    return 0;
}
QNVAPI_EXPORT int GetADResult(void*) noexcept {
    return 0;
}
QNVAPI_EXPORT int Send_Data_To_Lobby(std::uint32_t, const QCOPYDATA*) noexcept {
    return 0;
}
}
