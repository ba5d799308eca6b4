/*
 * Binds the zone library's exports at construction, logs the game window in, opens or joins a
 * session, and turns the library's window messages into table events. LoginServer replaces the
 * game window's procedure with HookedProc and must run before JoinSession or OpenServerSession.
 * Those two use that window and start a one-second wait timer, which WaitTick counts down. The
 * hook and the timer callback capture nothing, so both reach the object through g_pCurrent; the
 * constructor sets it only after binding succeeds, and the destructor clears it. HookedProc reads
 * each event into m_Receive, dispatches it to the event handlers, then passes the message to the
 * saved procedure if one exists.
 */
#include "QNVCore.h"

#include <cstdio>
#include <cstring>

#include "MainFrame.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

namespace {

// The object that the hooked procedure and the wait timer reach; null until a construction binds
// successfully and again once that object is destroyed.
CQNVCore* g_pCurrent = nullptr;

// The library's result codes of Receive_Session_Data the table acts on.
constexpr int kNoMorePlayers = 100;
constexpr int kTableFull = 102;
constexpr int kGameData = 103;
constexpr int kSessionClosed = 106;
constexpr int kJoined = 107;
constexpr int kCreated = 108;
constexpr int kCreateFailed = 109;
constexpr int kStartFailed = 111;

// Copies a text of at most size - 1 bytes out of a fixed library buffer.
std::string BoundedText(const char* buffer, std::size_t size) {
    // strnlen reads no more than size bytes, even when the library left no terminator.
    return std::string(buffer, strnlen(buffer, size));
}

}  // namespace

// One typed pointer per library export, filled by BindLibrary; once bound, only
// Update_Session_Note may be null.
struct CQNVCore::Api {
    PFN_QNVInit QNVInit = nullptr;
    PFN_GET_QNVINFO GET_QNVINFO = nullptr;
    PFN_SET_QNVINFO SET_QNVINFO = nullptr;
    PFN_GET_FREEID GET_FREEID = nullptr;
    PFN_SET_FREEID SET_FREEID = nullptr;
    PFN_QNVExit QNVExit = nullptr;
    PFN_Create_Session Create_Session = nullptr;
    PFN_Create_Session_with_Kibtz Create_Session_with_Kibtz = nullptr;
    PFN_EntrySession EntrySession = nullptr;
    PFN_ExitSession ExitSession = nullptr;
    PFN_Kick_Session Kick_Session = nullptr;
    PFN_Update_Session_Note Update_Session_Note = nullptr;
    PFN_activateZone activateZone = nullptr;
    PFN_Send_Data_To_Server Send_Data_To_Server = nullptr;
    PFN_Send_Data_To_Client Send_Data_To_Client = nullptr;
    PFN_Send_Data_To_Client1 Send_Data_To_Client1 = nullptr;
    PFN_Send_Data_To_Kibtz Send_Data_To_Kibtz = nullptr;
    PFN_Receive_Session_Data Receive_Session_Data = nullptr;
    PFN_setPenalty setPenalty = nullptr;
    PFN_reportPenalty reportPenalty = nullptr;
    PFN_prepareScore prepareScore = nullptr;
    PFN_reportScore reportScore = nullptr;
    PFN_GetADResult GetADResult = nullptr;
    PFN_Create_Server_Session Create_Server_Session = nullptr;
    PFN_Send_Data_To_Lobby Send_Data_To_Lobby = nullptr;
    PFN_QNVInitDLL QNVInitDLL = nullptr;
};

CQNVCore* CQNVCore::Current() {
    return g_pCurrent;
}

// Both buffers start zeroed. m_Receive has one byte beyond kQnvReceiveBufferSize, so HookedProc
// can terminate a read that fills it.
CQNVCore::CQNVCore(std::string_view library)
    : m_AdResult(new std::uint8_t[kQnvAdResultSize]()),
      m_Receive(new char[kQnvReceiveBufferSize + 1]()) {
    // On failure m_Ready stays unset and g_pCurrent does not point here, so every method that
    // checks m_Ready returns early.
    if (!BindLibrary(library)) {
        Box("找不到或無法載入 QNVAPI.DLL。", plat::box::kIconError);
        return;
    }
    m_Ready = 1;
    g_pCurrent = this;
}

CQNVCore::~CQNVCore() {
    KillWaitTimer();
    if (m_Ready && m_Api) {
        // A join the library refused opened nothing to leave.
        LeaveSession();
        // QNVExit runs only for a bound, ready library, and only after the session has been left.
        m_Api->QNVExit();
    }
    UnbindLibrary();
    // The saved window procedure is restored only if LoginServer installed the hook.
    if (m_Hooked && m_GameWindow) plat::SetWindowProc(m_GameWindow, std::move(m_OldProc));
    if (g_pCurrent == this) g_pCurrent = nullptr;
}

bool CQNVCore::BindLibrary(std::string_view library) {
    // A second bind while a library is held fails instead of replacing it.
    if (m_Lib) return false;
    m_Lib = plat::DynLib::Load(library);
    if (!m_Lib) {
        plat::Trace("zone binding: %.*s did not load: %s", static_cast<int>(library.size()),
                    library.data(), plat::DynLib::LastError().c_str());
        return false;
    }
    auto api = std::make_unique<Api>();
    bool all = true;
    // Each export is looked up with its slot's own pointer type. A missing required export is
    // traced and marks the set incomplete, but binding goes on, so every missing name is traced.
    auto bind = [&](auto& slot, const char* name, bool required = true) {
        slot = m_Lib->Find<std::remove_reference_t<decltype(slot)>>(name);
        if (!slot && required) {
            plat::Trace("zone binding: export %s missing", name);
            all = false;
        }
    };
    bind(api->QNVInit, "QNVInit");
    bind(api->GET_QNVINFO, "GET_QNVINFO");
    bind(api->SET_QNVINFO, "SET_QNVINFO");
    bind(api->GET_FREEID, "GET_FREEID");
    bind(api->SET_FREEID, "SET_FREEID");
    bind(api->QNVExit, "QNVExit");
    bind(api->Create_Session, "Create_Session");
    bind(api->Create_Session_with_Kibtz, "Create_Session_with_Kibtz");
    bind(api->EntrySession, "EntrySession");
    bind(api->ExitSession, "ExitSession");
    bind(api->Kick_Session, "Kick_Session");
    // The one export allowed to be missing.
    bind(api->Update_Session_Note, "Update_Session_Note", false);
    bind(api->activateZone, "activateZone");
    bind(api->Send_Data_To_Server, "Send_Data_To_Server");
    bind(api->Send_Data_To_Client, "Send_Data_To_Client");
    bind(api->Send_Data_To_Client1, "Send_Data_To_Client1");
    bind(api->Send_Data_To_Kibtz, "Send_Data_To_Kibtz");
    bind(api->Receive_Session_Data, "Receive_Session_Data");
    bind(api->setPenalty, "setPenalty");
    bind(api->reportPenalty, "reportPenalty");
    bind(api->prepareScore, "prepareScore");
    bind(api->reportScore, "reportScore");
    bind(api->GetADResult, "GetADResult");
    bind(api->Create_Server_Session, "Create_Server_Session");
    bind(api->Send_Data_To_Lobby, "Send_Data_To_Lobby");
    bind(api->QNVInitDLL, "QNVInitDLL");
    // On failure api is discarded along with the library, so m_Api is either complete or null.
    if (!all) {
        UnbindLibrary();
        return false;
    }
    m_Api = std::move(api);
    return true;
}

void CQNVCore::UnbindLibrary() {
    m_Api.reset();
    m_Lib.reset();
}

void CQNVCore::Box(const char* text, unsigned icon) const {
    plat::MessageBox(plat::GetFocusWindow(), text, kQnvCaption, icon);
}

int CQNVCore::LoginServer(plat::WindowId game, const char* code, const char* lobbyClass,
                          const char* lobbyTitle) {
    if (!m_Ready || !m_Api) return -1;
    m_GameWindow = game;
    // The hook reaches the object through Current(); when there is none, it returns 0 without
    // calling the old procedure.
    m_OldProc = plat::SetWindowProc(game, [](const plat::Message& m) -> plat::LResult {
        if (CQNVCore* core = Current()) return core->HookedProc(m);
        return 0;
    });
    // Set before init, so the destructor restores the procedure even if init fails below.
    m_Hooked = true;

    // With a lobby class the lobby-aware init is used, otherwise the plain one; -1 from either
    // means failure.
    int result =
        lobbyClass ? m_Api->QNVInitDLL(code, lobbyClass, lobbyTitle) : m_Api->QNVInit(code);
    if (result == -1) {
        Box("QNVAPI 啟動失敗。", plat::box::kIconError);
        return -1;
    }
    // Keeps at most the first 11 characters of the game code.
    m_GameCode = code ? std::string(code).substr(0, 11) : std::string();
    // The library writes at most 25 bytes into each text; the buffers leave room to spare.
    char nickname[80] = {};
    char mode[80] = {};
    std::uint32_t freeid = 0;
    m_Api->GET_QNVINFO(&freeid, nickname, mode);
    // GET_FREEID runs after GET_QNVINFO, so when both write freeid, its value is the one kept.
    m_Api->GET_FREEID(&freeid);
    m_FreeId = freeid;
    m_Nickname = BoundedText(nickname, sizeof nickname);
    m_Mode = BoundedText(mode, sizeof mode);
    m_LoggedIn = 1;
    // The zone's mode text picks the session action. Any other text returns -1 after the box, with
    // m_LoggedIn already set.
    if (m_Mode == "CreateSession") return ACTION_CREATE_SESSION;
    if (m_Mode == "JoinSession") return ACTION_JOIN_SESSION;
    if (m_Mode == "ServerSession") return ACTION_SERVER_SESSION;
    Box("[系統公告]:因連線中斷，無法進入遊戲，請重新加入遊戲。", plat::box::kIconError);
    return -1;
}

int CQNVCore::StartWait(int session, std::uint32_t timerId, int seconds, const char* refusal) {
    // The count restarts from 0 for each new wait.
    m_WaitTimer = timerId;
    m_WaitLimit = seconds;
    m_WaitCount = 0;
    // -1 is the library's refusal: the box shows the caller's text, no timer starts and m_Session
    // keeps its old value.
    if (session == -1) {
        Box(refusal, plat::box::kIconError);
        return 0;
    }
    m_Session = session;
    // One tick every 1000 ms, so m_WaitCount counts whole seconds; like the hook, the callback
    // reaches the object through Current().
    m_WaitRunning = plat::SetTimer(m_GameWindow, timerId, 1000, [](plat::WindowId, std::uint32_t) {
        if (CQNVCore* core = Current()) core->WaitTick();
    });
    return 1;
}

int CQNVCore::JoinSession(std::uint32_t timerId, int seconds) {
    if (!m_Ready || !m_Api) return 0;
    // EntrySession's result, a session or -1, decides between waiting and refusing.
    return StartWait(m_Api->EntrySession(m_GameWindow), timerId, seconds,
                     "無法開啟或進入此局，建議關閉重試。");
}

int CQNVCore::OpenServerSession(std::uint32_t timerId, int seconds, const char* note) {
    if (!m_Ready || !m_Api) return 0;
    // A null note is passed to the library as an empty text.
    return StartWait(m_Api->Create_Server_Session(m_GameWindow, note ? note : ""), timerId, seconds,
                     "無法開啟新局，建議關閉重試。");
}

int CQNVCore::SendToServer(const char* data, int length) {
    // Returns -1 without calling the library when not ready, with no session, with null data or
    // with a negative length.
    if (!m_Ready || !m_Api || m_Session == -1 || !data || length < 0) return -1;
    return m_Api->Send_Data_To_Server(m_Session, data, length);
}

void CQNVCore::LeaveSession() {
    if (!m_Ready || !m_Api || m_Session == -1) return;
    m_Api->ExitSession(m_Session);
    // Marked -1, so a second call, including the destructor's, does not exit the session again.
    m_Session = -1;
}

bool CQNVCore::GetNickname(std::string* out) const {
    // Both getters answer only after LoginServer has read the zone's info; before that they return
    // false and leave out untouched.
    if (!m_LoggedIn || !out) return false;
    *out = m_Nickname;
    return true;
}

bool CQNVCore::GetFreeID(std::uint32_t* out) const {
    if (!m_LoggedIn || !out) return false;
    *out = m_FreeId;
    return true;
}

void CQNVCore::KillWaitTimer() {
    // Only a running timer is killed, so calling this again does nothing.
    if (!m_WaitRunning) return;
    plat::KillTimer(m_GameWindow, m_WaitTimer);
    m_WaitRunning = false;
}

void CQNVCore::WaitTick() {
    // The server-session mode keeps waiting until the join itself arrives.
    if (m_Joined || (m_Created && m_Mode != "ServerSession")) {
        KillWaitTimer();
        return;
    }
    // Worked: with a limit of 3, ticks 1 and 2 return here; on tick 3, 3 < 3 is false and the wait
    // gives up, about three seconds after it started.
    if (++m_WaitCount < m_WaitLimit) return;
    KillWaitTimer();
    // 128 bytes hold each message with the limit printed; snprintf cuts anything longer.
    char text[128];
    if (m_Mode == "JoinSession")
        std::snprintf(text, sizeof text, "已等待 %d 秒尚未加入成功，建議關閉重試。", m_WaitLimit);
    else if (m_Mode == "CreateSession" || m_Mode == "ServerSession")
        std::snprintf(text, sizeof text, "已等待 %d 秒尚未開局成功，建議關閉重試。", m_WaitLimit);
    else
        std::snprintf(text, sizeof text, "%s", "無法決定遊戲是開新局或是加入他局。");
    Box(text, plat::box::kIconError);
    // Giving up is reported the same way as a refused session, through ErrorEvent.
    ErrorEvent();
}

plat::LResult CQNVCore::HookedProc(const plat::Message& m) {
    // The previous procedure is called last, with the same message, even when an event
    // handler below closed the table.
    plat::WindowProc previous = m_OldProc;
    if (m.id == WM_QNV_EVENT && m_Api) {
        std::uint32_t length = 0;
        int code =
            m_Api->Receive_Session_Data(m_Session, static_cast<QWPARAM>(m.wparam),
                                        static_cast<QLPARAM>(m.lparam), m_Receive.get(), &length);
        // The reported length is clamped to the buffer: any length above kQnvReceiveBufferSize
        // reads as exactly that size, and the terminator then lands in the spare last byte.
        m_ReceiveLength =
            static_cast<int>(length > kQnvReceiveBufferSize ? kQnvReceiveBufferSize : length);
        m_Receive[m_ReceiveLength] = '\0';
        // The session cannot go on: the wait ends, the member is told why, the table closes.
        auto refused = [this](const char* text, unsigned icon) {
            KillWaitTimer();
            Box(text, icon);
            ErrorEvent();
        };
        // Codes not listed here are ignored, but the message still goes on to the saved procedure.
        switch (code) {
            case kNoMorePlayers:
                refused("無法再接受玩家加入，建議關閉重試。", plat::box::kIconWarning);
                break;
            case kTableFull:
                refused("該局人數已滿，無法加入。", plat::box::kIconWarning);
                break;
            case kGameData:
                // Game data is handed on with its clamped length.
                SessionEvent(m_Receive.get(), m_ReceiveLength);
                break;
            case kSessionClosed:
                KillWaitTimer();
                CloseEvent();
                break;
            case kJoined:
                KillWaitTimer();
                // m_Joined makes any later WaitTick stop at once.
                m_Joined = 1;
                JoinEvent(m_Receive.get(), m_ReceiveLength);
                break;
            case kCreated:
                // In server-session mode the wait goes on until the join.
                if (m_Mode != "ServerSession") KillWaitTimer();
                // m_Created makes WaitTick stop at once outside server-session mode.
                m_Created = 1;
                CreatedEvent();
                break;
            case kCreateFailed:
                refused("無法開啟新局，建議關閉重試。", plat::box::kIconError);
                break;
            case kStartFailed:
                refused("QNVAPI 啟動失敗。", plat::box::kIconError);
                break;
            default:
                break;
        }
    } else if (m.id == WM_QNV_ADRESULT && m_Api) {
        // The ad result is read into m_AdResult, and the flags mark it present and fetched.
        m_Api->GetADResult(m_AdResult.get());
        m_AdPresent = 1;
        m_AdNotFetched = 0;
    }
    return previous ? previous(m) : 0;
}

// Each sink method forwards to the frame only when m_Frame is set; otherwise the event is dropped.
void SessionEventSink::JoinEvent(const char* data, int length) {
    if (m_Frame) m_Frame->JoinEvent(data, length);
}
void SessionEventSink::CloseEvent() {
    if (m_Frame) m_Frame->CloseEvent();
}
void SessionEventSink::ErrorEvent() {
    if (m_Frame) m_Frame->ErrorEvent();
}
void SessionEventSink::SessionEvent(const char* data, int length) {
    if (m_Frame) m_Frame->SessionEvent(data, length);
}
