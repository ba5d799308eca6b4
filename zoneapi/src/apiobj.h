// The library's one working object: identity, the lobby link and its hidden window, the proxy
// settings, the session record, scores and the advertisement result.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lobby_records.h"
#include "plat/window.h"
#include "proxy_config.h"
#include "qnvapi/qnvapi.h"
#include "zone_session.h"

namespace qnvapi {

class APIOBJ;

// Lobby commands (wParam of the lobby's copy-data to the hidden window).
inline constexpr int ReceieveOK = 2;
inline constexpr int UserName = 3;
inline constexpr int GETAD_OK = 6;
inline constexpr int SendTableID = 7;
inline constexpr int CheckAlive = 8;
inline constexpr int CreateFail = 11;
inline constexpr int SessionCreated = 12;
inline constexpr int SessionCreated2 = 15;
inline constexpr int CopyDataToClient = 13;
inline constexpr int UserNameEX = 17;
// Requests to the lobby.
inline constexpr int RequestToServer = 9;
inline constexpr int ActivateCommand = 10;
inline constexpr int SendDataToLobby = 14;
inline constexpr int SendGameClassIDEx = 16;
inline constexpr std::uintptr_t kGameInfoData = 35;
inline constexpr const char* kGameInfoRequest = "GAMEINFO 0 SERVCODE";
// The hidden window's class and title.
inline constexpr const char* kFormClass = "QNVFormClass";
inline constexpr const char* kFormTitle = "QNVForm";
inline constexpr const char* kDefaultLobbyClass = "VEVUZara";
inline constexpr const char* kDefaultLobbyTitle = "QNVZone";

// The hidden window through which the lobby's commands and the proxy socket notifications
// reach the library.
class CApiFormWnd {
public:
    explicit CApiFormWnd(APIOBJ* api) : api_(api) {}
    ~CApiFormWnd();
    CApiFormWnd(const CApiFormWnd&) = delete;
    CApiFormWnd& operator=(const CApiFormWnd&) = delete;

    bool Create(std::string_view class_name, std::string_view title);
    plat::WindowId hwnd() const { return hwnd_; }

private:
    plat::LResult WindowProc(const plat::Message& m);
    APIOBJ* api_;
    plat::WindowId hwnd_ = 0;
};

class APIOBJ {
public:
    APIOBJ();
    virtual ~APIOBJ();
    APIOBJ(const APIOBJ&) = delete;
    APIOBJ& operator=(const APIOBJ&) = delete;

    // Exported interface and library frame.
    int Init(int mode, const char* game_code, const char* lobby_class, const char* lobby_title);
    void GetQnvInfo(std::uint32_t* free_id, char* nickname, char* mode);
    void SetQnvInfo(std::uint32_t free_id, const char* nickname, const char* mode,
                    const char* address, std::uint32_t port);
    int Exit();
    void GetFreeId(std::uint32_t* free_id);
    void SetFreeId(std::uint32_t free_id);
    plat::LResult ActivateZone();
    int SendDataToLobbyRecord(const QCOPYDATA* record);

    // Sessions.
    int CreateSession(plat::WindowId game, int seats, int kibitzers, const char* note);
    int EntrySession(plat::WindowId game);
    int ExitSession(int session);
    int KickSession(int session, std::uint32_t free_id);
    int UpdateSessionNote(int session, const char* note);
    int SendDataToServer(int session, const char* data, int length);
    int SendDataToClient(int session, const char* data, int length);
    int SendDataToClient1(int session, std::uint32_t free_id, const char* data, int length);
    int SendDataToKibtz(int session, const char* data, int length);
    int ReceiveSessionData(int session, std::uintptr_t wparam, std::intptr_t lparam, char* buffer,
                           std::uint32_t* length);
    int CreateServerSession(plat::WindowId game, const char* note);

    // Scores, penalties and the advertisement result.
    int SetPenalty(int amount);
    int ReportPenalty(const char* user, int amount);
    int PrepareScore(const char* user, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                     std::int32_t s4);
    int ReportScore();
    int GetADResult(void* buffer);

    // The lobby link.
    plat::LResult WndProc(const plat::Message& m);
    // Sends a request text, only in the modes that report to the lobby. Always 0.
    int SendData2QNV(std::string_view text);
    // Asks the lobby for the game command line.
    void AskCommandLine();

    // Proxy settings.
    // Reads proxy.cfg from the game's folder, else from its parent; one that is there but
    // cannot be read turns the proxy on with nothing to reach, so that its start fails.
    void ReadProxyConfig();
    int StartSocketLibrary();

    // The identity and state the session reads.
    std::uint32_t free_id() const { return free_id_; }
    const std::string& nickname() const { return nickname_; }
    const std::string& mode() const { return mode_; }
    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }
    std::int32_t table_id() const { return table_id_; }
    const std::string& game_code() const { return game_code_; }
    bool initialised() const { return !not_initialised_; }
    plat::WindowId hidden_window() const { return form_ ? form_->hwnd() : 0; }
    plat::WindowId lobby_window() const { return lobby_window_; }
    const ProxyConfig& proxy() const { return *proxy_; }
    const std::string& server_code() const { return server_code_; }
    const std::string& command_line() const { return command_line_; }
    CZoneSession& session() { return mysession_; }
    int current_session() const { return current_session_; }
    void set_current_session(int index) { current_session_ = index; }
    void ClearJoinBuffers() {
        server_code_.clear();
        command_line_.clear();
    }

private:
    bool SessionCurrent() const { return current_session_ != -1; }
    bool RecordFree() const { return mysession_.Free(); }
    plat::LResult SendToLobby(plat::WParam wparam, std::uintptr_t data, const void* bytes,
                              std::uint32_t size);
    void OnCopyData(plat::WParam command, const plat::CopyData& data);
    void OnCommandLine(std::span<const unsigned char> bytes, bool* connect_failed);
    void TakeIdentity(const LobbyUserRecord& record, bool with_free_id);
    void StopSocketLibrary();

    plat::WindowId lobby_window_ = 0;
    std::unique_ptr<CApiFormWnd> form_;
    bool game_family_ = false;
    bool not_initialised_ = true;
    std::array<unsigned char, kAdResultSize> ad_result_{};
    std::uint32_t free_id_ = 0;
    std::string nickname_;
    std::string game_code_;
    std::string mode_;
    std::string address_;
    std::uint16_t port_ = 0;
    std::int32_t table_id_ = 0;
    // The built-in default server: kept as a setting, nothing reads it.
    [[maybe_unused]] std::string default_server_address_;
    [[maybe_unused]] std::uint16_t default_server_port_ = 15961;
    [[maybe_unused]] std::string default_server_name_ = "server";
    CZoneSession mysession_;
    std::string score_;
    int current_session_ = -1;
    std::unique_ptr<ProxyConfig> proxy_;
    bool proxy_started_ = false;
    // proxy.cfg is there but could not be read: no link may be made.
    bool proxy_unreadable_ = false;
    // Module buffers: the server code of the current join, the last game command line and the
    // last user record from the lobby.
    std::string server_code_;
    std::string command_line_;
    std::array<unsigned char, kLobbyUserRecordSize> last_user_record_{};
};

// Whether a game code belongs to the zone's game family (packets marked '+').
bool IsGameFamily(std::string_view game_code);

}  // namespace qnvapi
