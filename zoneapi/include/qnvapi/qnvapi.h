// The zone API library's interface: the 27 exports of libQNVAPI.so, their function-pointer
// types for callers that bind them by name, and the messages the library posts to the game.
//
// The library and every caller include this one header, so the two sides cannot drift apart.
// Window handles are the platform's 32-bit window ids. Texts are zero-terminated CP950 bytes.
#pragma once
#include <cstdint>

#if defined(QNVAPI_BUILDING)
#define QNVAPI_EXPORT __attribute__((visibility("default")))
#else
#define QNVAPI_EXPORT
#endif

using QHWND = std::uint32_t;
using QWPARAM = std::uintptr_t;
using QLPARAM = std::intptr_t;
using QLRESULT = std::intptr_t;

// The record of Send_Data_To_Lobby, laid out as the lobby's copy-data record.
struct QCOPYDATA {
    std::uintptr_t dwData;
    std::uint32_t cbData;
    const void* lpData;
};

// Posted to the game window: wParam the player record index (or, for QNVEvent, the result
// code), lParam the event kind. The game answers each with Receive_Session_Data.
inline constexpr std::uint32_t WM_QNV_EVENT = 0x464;
inline constexpr QLPARAM NetErrorEvent = 10;
inline constexpr QLPARAM NetworkReadEvent = 11;
inline constexpr QLPARAM NetworkCloseEvent = 12;
inline constexpr QLPARAM QNVEvent = 13;
// Posted with wParam 0 and lParam 6 when GetADResult has a new block.
inline constexpr std::uint32_t WM_QNV_ADRESULT = 0x5F4;

// Receive_Session_Data copies at most this many bytes into the caller's buffer.
inline constexpr std::uint32_t kQnvReceiveBufferSize = 4096;
// The advertisement block of GetADResult.
inline constexpr std::uint32_t kQnvAdResultSize = 1104;

extern "C" {
QNVAPI_EXPORT int QNVInit(const char* game_code) noexcept;
QNVAPI_EXPORT void GET_QNVINFO(std::uint32_t* free_id, char* nickname, char* mode) noexcept;
QNVAPI_EXPORT void SET_QNVINFO(std::uint32_t free_id, const char* nickname, const char* mode,
                               const char* address, std::uint32_t port) noexcept;
QNVAPI_EXPORT int QNVExit() noexcept;
QNVAPI_EXPORT int Create_Session(QHWND game, int players, const char* note) noexcept;
QNVAPI_EXPORT int Create_Session_with_Kibtz(QHWND game, int seats, int kibitzers,
                                            const char* note) noexcept;
QNVAPI_EXPORT int EntrySession(QHWND game) noexcept;
QNVAPI_EXPORT int ExitSession(int session) noexcept;
QNVAPI_EXPORT int Kick_Session(int session, std::uint32_t free_id) noexcept;
QNVAPI_EXPORT int Update_Session_Note(int session, const char* note) noexcept;
QNVAPI_EXPORT QLRESULT activateZone() noexcept;
QNVAPI_EXPORT int Send_Data_To_Server(int session, const char* data, int length) noexcept;
QNVAPI_EXPORT int Send_Data_To_Client(int session, const char* data, int length) noexcept;
QNVAPI_EXPORT int Send_Data_To_Client1(int session, std::uint32_t free_id, const char* data,
                                       int length) noexcept;
QNVAPI_EXPORT int Send_Data_To_Kibtz(int session, const char* data, int length) noexcept;
QNVAPI_EXPORT int Receive_Session_Data(int session, QWPARAM wparam, QLPARAM lparam, char* buffer,
                                       std::uint32_t* length) noexcept;
QNVAPI_EXPORT int setPenalty(int amount) noexcept;
QNVAPI_EXPORT int reportPenalty(const char* user, int amount) noexcept;
QNVAPI_EXPORT int prepareScore(const char* user, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                               std::int32_t s4) noexcept;
QNVAPI_EXPORT int reportScore() noexcept;
QNVAPI_EXPORT int GetADResult(void* buffer) noexcept;
QNVAPI_EXPORT int Close_Session_From(int session, std::uint32_t free_id) noexcept;
QNVAPI_EXPORT int Create_Server_Session(QHWND game, const char* note) noexcept;
QNVAPI_EXPORT int Send_Data_To_Lobby(std::uint32_t ignored, const QCOPYDATA* record) noexcept;
QNVAPI_EXPORT int QNVInitDLL(const char* game_code, const char* lobby_class,
                             const char* lobby_title) noexcept;
QNVAPI_EXPORT void GET_FREEID(std::uint32_t* free_id) noexcept;
QNVAPI_EXPORT void SET_FREEID(std::uint32_t free_id) noexcept;
}

// Function-pointer types for binding the exports by name.
using PFN_QNVInit = decltype(&QNVInit);
using PFN_GET_QNVINFO = decltype(&GET_QNVINFO);
using PFN_SET_QNVINFO = decltype(&SET_QNVINFO);
using PFN_QNVExit = decltype(&QNVExit);
using PFN_Create_Session = decltype(&Create_Session);
using PFN_Create_Session_with_Kibtz = decltype(&Create_Session_with_Kibtz);
using PFN_EntrySession = decltype(&EntrySession);
using PFN_ExitSession = decltype(&ExitSession);
using PFN_Kick_Session = decltype(&Kick_Session);
using PFN_Update_Session_Note = decltype(&Update_Session_Note);
using PFN_activateZone = decltype(&activateZone);
using PFN_Send_Data_To_Server = decltype(&Send_Data_To_Server);
using PFN_Send_Data_To_Client = decltype(&Send_Data_To_Client);
using PFN_Send_Data_To_Client1 = decltype(&Send_Data_To_Client1);
using PFN_Send_Data_To_Kibtz = decltype(&Send_Data_To_Kibtz);
using PFN_Receive_Session_Data = decltype(&Receive_Session_Data);
using PFN_setPenalty = decltype(&setPenalty);
using PFN_reportPenalty = decltype(&reportPenalty);
using PFN_prepareScore = decltype(&prepareScore);
using PFN_reportScore = decltype(&reportScore);
using PFN_GetADResult = decltype(&GetADResult);
using PFN_Close_Session_From = decltype(&Close_Session_From);
using PFN_Create_Server_Session = decltype(&Create_Server_Session);
using PFN_Send_Data_To_Lobby = decltype(&Send_Data_To_Lobby);
using PFN_QNVInitDLL = decltype(&QNVInitDLL);
using PFN_GET_FREEID = decltype(&GET_FREEID);
using PFN_SET_FREEID = decltype(&SET_FREEID);

// Every export's name, in the order of the export table.
inline constexpr const char* kQnvApiExportNames[27] = {
    "QNVInit",
    "GET_QNVINFO",
    "SET_QNVINFO",
    "QNVExit",
    "Create_Session",
    "Create_Session_with_Kibtz",
    "EntrySession",
    "ExitSession",
    "Kick_Session",
    "Update_Session_Note",
    "activateZone",
    "Send_Data_To_Server",
    "Send_Data_To_Client",
    "Send_Data_To_Client1",
    "Send_Data_To_Kibtz",
    "Receive_Session_Data",
    "setPenalty",
    "reportPenalty",
    "prepareScore",
    "reportScore",
    "GetADResult",
    "Close_Session_From",
    "Create_Server_Session",
    "Send_Data_To_Lobby",
    "QNVInitDLL",
    "GET_FREEID",
    "SET_FREEID",
};
