/*
 * Holds the state behind the library's exports and links the game to a lobby window. Init reads
 * proxy settings, starts the socket library, makes a hidden window, finds the lobby window and
 * registers the hidden window's class and title with it; only then does the object count as
 * initialised. Requests go to the lobby as copy-data messages through SendToLobby. Lobby commands
 * and socket events arrive at the hidden window, whose procedure hands them to WndProc. Session
 * exports accept only session 0 and forward to mysession_, and score lines gather in score_ until
 * ReportScore sends them.
 */
#include "apiobj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plat/files.h"
#include "plat/lobbylink.h"
#include "plat/msgbox.h"
#include "plat/trace.h"
#include "text.h"
#include "winpvq/pvq.h"

#ifndef QNV_GAME_FAMILY_CODES
// An empty list makes IsGameFamily false for every code.
#define QNV_GAME_FAMILY_CODES ""
#endif
#ifndef QNV_DEFAULT_SERVER_ADDRESS
#define QNV_DEFAULT_SERVER_ADDRESS "127.0.0.1"
#endif

namespace qnvapi {
namespace {

constexpr const char* kBoxTitle = "Marvolt";
constexpr const char* kErrorTitle = "錯誤";
// Request texts to the lobby are cut to this many bytes.
constexpr std::size_t kMaxRequest = 1023;
// Caller texts such as notes and user names are cut to this many bytes.
constexpr std::size_t kMaxCallerText = 1023;
// score_ plus a new line must stay below this size.
constexpr std::size_t kScoreBuffer = 1024;
// Proxy files larger than this one MiB are treated as unreadable.
constexpr std::size_t kMaxProxyConfig = 1u << 20;

// Shows an error box with no owner window.
void StopBox(std::string_view text, std::string_view title = kBoxTitle) {
    plat::MessageBox(0, text, title, plat::box::kIconError);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only ASCII letters fold, so every other byte, two-byte characters included, must
               // match exactly.
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

// Codes are ';'-separated prefixes matched without regard to case. With the list "AB;CD", the code
// "abx" matches, while "a" does not, being shorter than every entry.
bool IsGameFamily(std::string_view game_code) {
    std::string_view list = QNV_GAME_FAMILY_CODES;
    while (!list.empty()) {
        std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        // An empty entry would match every code.
        if (entry.empty() || entry.size() > game_code.size()) continue;
        if (EqualNoCase(game_code.substr(0, entry.size()), entry)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The hidden window.

CApiFormWnd::~CApiFormWnd() {
    if (hwnd_) plat::DestroyWindow(hwnd_);
}

bool CApiFormWnd::Create(std::string_view class_name, std::string_view title) {
    hwnd_ = plat::CreateWindow({std::string(class_name), std::string(title), 0},
                               [this](const plat::Message& m) { return WindowProc(m); });
    return hwnd_ != 0;
}

plat::LResult CApiFormWnd::WindowProc(const plat::Message& m) {
    // Creation and destruction are answered here without reaching the APIOBJ.
    if (m.id == plat::msg::kCreate || m.id == plat::msg::kDestroy) return 0;
    try {
        return api_->WndProc(m);
    } catch (...) {
        plat::Trace("hidden window: message 0x%x failed", m.id);
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction and Init.

APIOBJ::APIOBJ()
    : default_server_address_(QNV_DEFAULT_SERVER_ADDRESS),
      mysession_(this),
      proxy_(std::make_unique<ProxyConfig>()) {}

APIOBJ::~APIOBJ() {
    // The links go first, while the proxy library they may use is still there.
    mysession_.players.clear();
    mysession_.listen_link.Close();
    StopSocketLibrary();
    form_.reset();
}

int APIOBJ::Init(int mode, const char* game_code, const char* lobby_class,
                 const char* lobby_title) {
    // A second Init after success does nothing and reports success.
    if (!not_initialised_) return 0;
    // The game code must be non-empty and at most kIdentityText bytes; strnlen stops one byte past
    // that.
    if (!game_code || !*game_code || strnlen(game_code, kIdentityText + 1) > kIdentityText) {
        StopBox("API parameter format error!");
        return -1;
    }
    // Settings are read again on every Init, and StartSocketLibrary first stops a proxy started
    // before.
    ReadProxyConfig();
    StartSocketLibrary();

    // A window made by an earlier Init that found no lobby is used again.
    if (!form_) {
        form_ = std::make_unique<CApiFormWnd>(this);
        if (!form_->Create(kFormClass, kFormTitle)) {
            form_.reset();
            StopBox("Create Window Error");
            // Without it no lobby command could ever arrive.
            return -1;
        }
    }
    mysession_.hidden_window = form_->hwnd();

    // Mode 0 uses the default lobby class and title; any other mode takes the caller's, cut to 255
    // bytes.
    std::string cls = mode == 0 ? kDefaultLobbyClass : CallerText(lobby_class, 255);
    std::string title = mode == 0 ? kDefaultLobbyTitle : CallerText(lobby_title, 255);
    // Neither given would match any window, this library's own among them.
    lobby_window_ = (cls.empty() && title.empty()) ? 0 : plat::FindWindow(cls, title);
    if (!lobby_window_) {
        StopBox("Please run Kestrovane first");
        return -1;
    }

    // The lobby learns the hidden window's class and title, each cut to 128 bytes, together with
    // the game code.
    const std::string own_class = CutText(plat::GetWindowClass(form_->hwnd()), 128);
    const std::string own_title = CutText(plat::GetWindowTitle(form_->hwnd()), 128);
    ClearJoinBuffers();
    auto record = MakeGameClassIdRecord(own_class, own_title, game_code);
    SendToLobby(SendGameClassIDEx, 0, record.data(), static_cast<std::uint32_t>(record.size()));

    // Reached only once the lobby is found, so a failed Init can be retried.
    not_initialised_ = false;
    game_code_ = game_code;
    game_family_ = IsGameFamily(game_code_);
    // The family flag goes to both the listening link and the session record.
    mysession_.listen_link.SetMarkerFlag(game_family_);
    mysession_.marker_flag = game_family_;
    mysession_.proxy = proxy_.get();
    return 0;
}

void APIOBJ::GetQnvInfo(std::uint32_t* free_id, char* nickname, char* mode) {
    if (free_id) *free_id = free_id_;
    // Each text copied out is limited to kIdentityText + 1 bytes, terminator included.
    CopyOut(nickname_, nickname, kIdentityText + 1);
    CopyOut(mode_, mode, kIdentityText + 1);
    // With no session current, reading the identity also refreshes the session record from it,
    // when RecordFree allows.
    if (current_session_ == -1 && RecordFree()) {
        mysession_.free_id = free_id_;
        mysession_.nickname = nickname_;
        mysession_.mode = mode_;
        mysession_.address = address_;
        mysession_.port = port_;
    }
}

void APIOBJ::SetQnvInfo(std::uint32_t free_id, const char* nickname, const char* mode,
                        const char* address, std::uint32_t port) {
    if (!RecordFree()) return;
    mysession_.free_id = free_id_ = free_id;
    mysession_.nickname = nickname_ = CallerText(nickname, kIdentityText);
    mysession_.mode = mode_ = CallerText(mode, kIdentityText);
    mysession_.address = address_ = CallerText(address, kIdentityText);
    // The port is cut to 16 bits, so 70000 becomes 4464.
    mysession_.port = port_ = static_cast<std::uint16_t>(port);
}

int APIOBJ::Exit() {
    // Only an initialised object asks the lobby to activate, and Exit always returns 0.
    if (!not_initialised_) ActivateZone();
    return 0;
}

void APIOBJ::GetFreeId(std::uint32_t* free_id) {
    if (free_id) *free_id = free_id_;
    if (current_session_ == -1 && RecordFree()) mysession_.free_id = free_id_;
}

void APIOBJ::SetFreeId(std::uint32_t free_id) {
    if (RecordFree()) mysession_.free_id = free_id;
}

plat::LResult APIOBJ::ActivateZone() {
    return SendToLobby(ActivateCommand, 0, nullptr, 0);
}

int APIOBJ::SendDataToLobbyRecord(const QCOPYDATA* record) {
    // A null record, or a size without data, is dropped; the result is 0 either way.
    if (!record || (record->cbData > 0 && !record->lpData)) return 0;
    SendToLobby(SendDataToLobby, record->dwData, record->lpData, record->cbData);
    return 0;
}

plat::LResult APIOBJ::SendToLobby(plat::WParam wparam, std::uintptr_t data, const void* bytes,
                                  std::uint32_t size) {
    // Gives 0 without a lobby window, or when the send yields no result.
    if (!lobby_window_) return 0;
    plat::CopyData cd{data, bytes, size};
    return plat::SendCopyData(lobby_window_, wparam, cd).value_or(0);
}

// ---------------------------------------------------------------------------------------------
// Sessions.

int APIOBJ::CreateSession(plat::WindowId game, int seats, int kibitzers, const char* note) {
    return mysession_.CreateHost(game, seats, kibitzers, CallerText(note, kMaxCallerText));
}

int APIOBJ::EntrySession(plat::WindowId game) {
    // Joining requires the mode "JoinSession", set by SetQnvInfo or taken from a lobby user
    // record.
    if (mode_ != "JoinSession") {
        StopBox("非桌員");
        return -1;
    }
    if (mysession_.Join(game) != 0) {
        StopBox("Join Error");
        return -1;
    }
    // Only a successful join makes session 0 current.
    current_session_ = 0;
    return 0;
}

int APIOBJ::ExitSession(int session) {
    if (session != 0) {
        StopBox("API using error");
        return -1;
    }
    return mysession_.Exit();
}

int APIOBJ::KickSession(int session, std::uint32_t free_id) {
    if (session != 0) return -1;
    return mysession_.Kick(free_id);
}

int APIOBJ::UpdateSessionNote(int session, const char* note) {
    (void)session;
    // The session number is not checked; SendData2QNV drops the request unless the mode is
    // CreateSession or ServerSession.
    SendData2QNV("107 " + game_code_ + " " + std::to_string(table_id_) + " 10 " +
                 CallerText(note, kMaxCallerText));
    return 0;
}

int APIOBJ::SendDataToServer(int session, const char* data, int length) {
    if (session != 0) return -1;
    return mysession_.SendToServer(data, length);
}

int APIOBJ::SendDataToClient(int session, const char* data, int length) {
    if (session != 0) return -1;
    // Clients take the records from 0 and kibitzers those from seats, both up to record_count.
    return mysession_.SendToClients(data, length, 0, mysession_.record_count);
}

int APIOBJ::SendDataToClient1(int session, std::uint32_t free_id, const char* data, int length) {
    if (session != 0) return -1;
    return mysession_.SendToClient1(free_id, data, length);
}

int APIOBJ::SendDataToKibtz(int session, const char* data, int length) {
    if (session != 0) return -1;
    return mysession_.SendToClients(data, length, mysession_.seats, mysession_.record_count);
}

int APIOBJ::ReceiveSessionData(int session, std::uintptr_t wparam, std::intptr_t lparam,
                               char* buffer, std::uint32_t* length) {
    if (session != 0) return -1;
    return mysession_.Receive(wparam, lparam, buffer, length);
}

int APIOBJ::CreateServerSession(plat::WindowId game, const char* note) {
    return mysession_.CreateServerSession(game, CallerText(note, kMaxCallerText));
}

// ---------------------------------------------------------------------------------------------
// Scores, penalties and the advertisement result.

int APIOBJ::SetPenalty(int amount) {
    // Unlike the other requests built here, this one has no leading request number.
    SendData2QNV(game_code_ + " " + std::to_string(table_id_) + " 3 " + std::to_string(amount));
    return 0;
}

int APIOBJ::ReportPenalty(const char* user, int amount) {
    SendData2QNV("109 " + game_code_ + " " + std::to_string(table_id_) + " " +
                 CallerText(user, kMaxCallerText) + " " + std::to_string(amount));
    return 0;
}

int APIOBJ::PrepareScore(const char* user, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                         std::int32_t s4) {
    // The name must be 1 to 20 bytes, and strnlen stops at 21 so longer names fail without reading
    // further. A bad name also drops the lines gathered so far.
    const std::size_t length = user ? strnlen(user, 21) : 0;
    if (length < 1 || length > 20) {
        plat::Trace("使用者名稱格式錯誤！");
        score_.clear();
        return -1;
    }
    std::string line = std::string(user, length) + " " + std::to_string(s1) + "@" +
                       std::to_string(s2) + "@" + std::to_string(s3) + "@" + std::to_string(s4) +
                       " ";
    // Example: user "ann" with scores 10, -5, 0 and 7 gives "ann 10@-5@0@7 ", which is 14 bytes.
    if (line.size() >= 40) {
        plat::Trace("分數格式錯誤！");
        return -1;
    }
    // The report puts its head before the lines; a line that would be cut off there is
    // refused now rather than sent broken.
    const std::size_t head = 4 + game_code_.size() + 1 + std::to_string(table_id_).size() + 1;
    // Example: game code "ab" and table 35 give a head of 4 + 2 + 1 + 2 + 1 = 10 bytes, so the
    // gathered lines may reach 1013 bytes.
    if (score_.size() + line.size() >= kScoreBuffer ||
        head + score_.size() + line.size() > kMaxRequest) {
        plat::Trace("分數超長錯誤！");
        return -1;
    }
    score_ += line;
    return 0;
}

int APIOBJ::ReportScore() {
    // Sent even with no lines, and score_ is emptied whether or not SendData2QNV passed the
    // request on.
    SendData2QNV("110 " + game_code_ + " " + std::to_string(table_id_) + " " + score_);
    score_.clear();
    return 0;
}

int APIOBJ::GetADResult(void* buffer) {
    // The caller's buffer must hold the whole stored block, which is replaced only by an accepted
    // GETAD_OK.
    if (buffer) std::memcpy(buffer, ad_result_.data(), ad_result_.size());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The lobby link.

int APIOBJ::SendData2QNV(std::string_view text) {
    // Only a side in mode CreateSession or ServerSession sends requests; others are dropped and
    // still report 0.
    if (mode_ != "CreateSession" && mode_ != "ServerSession") return 0;
    std::string cut = CutText(text, kMaxRequest);
    // The request command is passed both as the message's command and as its data tag.
    SendToLobby(RequestToServer, RequestToServer, cut.data(),
                static_cast<std::uint32_t>(cut.size()));
    return 0;
}

void APIOBJ::AskCommandLine() {
    // The request's zero is part of it.
    SendToLobby(hidden_window(), kGameInfoData, kGameInfoRequest,
                static_cast<std::uint32_t>(std::strlen(kGameInfoRequest) + 1));
}

plat::LResult APIOBJ::WndProc(const plat::Message& m) {
    if (m.id == plat::msg::kCopyData) {
        // lparam carries a pointer to the copy-data record; a null pointer is ignored.
        const auto* cd = reinterpret_cast<const plat::CopyData*>(m.lparam);
        if (cd) OnCopyData(m.wparam, *cd);
        return 0;
    }
    if (m.id == WM_QNV_SOCKET) {
        if (SessionCurrent()) {
            const auto l = static_cast<std::uint32_t>(m.lparam);
            // The low and high halves of lparam go to the session separately, so 0x00050001 gives
            // 1 and 5.
            mysession_.DispatchSocketEvent(static_cast<int>(m.wparam), l & 0xFFFF, l >> 16);
        }
        // Socket messages are answered 1 even when no session is current.
        return 1;
    }
    return 0;
}

void APIOBJ::TakeIdentity(const LobbyUserRecord& record, bool with_free_id) {
    nickname_ = record.nickname;
    address_ = record.address;
    port_ = record.port;
    mode_ = NormalizeMode(record.mode);
    // Only UserNameEX carries a free id, and text that is not a decimal number gives 0.
    if (with_free_id) free_id_ = ParseDecimalU32(record.free_id_text).value_or(0);
}

void APIOBJ::OnCommandLine(std::span<const unsigned char> bytes, bool* connect_failed) {
    GameCommandLine line = ParseGameCommandLine(bytes);
    // The text and the server code are kept even when no join waits.
    command_line_ = line.text;
    if (!line.server_code.empty()) server_code_ = CutText(line.server_code, kServerCodeText);
    // Only the session that waits for it acts on a command line: a second one must not
    // connect again or send a second join.
    if (!mysession_.WaitingForCommandLine()) {
        plat::Trace("game command line ignored: no join waits for it");
        return;
    }
    // A line without a server code joins with an empty code rather than one kept from an earlier
    // line.
    if (!mysession_.ConnectAndJoin(line.server_code.empty() ? std::string_view{} : server_code_))
        *connect_failed = true;
}

void APIOBJ::OnCopyData(plat::WParam command, const plat::CopyData& data) {
    std::span<const unsigned char> bytes;
    // A null pointer or a zero size gives an empty span.
    if (data.bytes && data.size) bytes = {static_cast<const unsigned char*>(data.bytes), data.size};
    // A game info answer is handled first and still goes on to the command switch, unless its
    // connect failed.
    if (data.data == kGameInfoData) {
        bool connect_failed = false;
        OnCommandLine(bytes, &connect_failed);
        if (connect_failed) return;
    }
    const plat::WindowId game = mysession_.game_window;
    // Each successful parse keeps the raw record in last_user_record_, even for commands that use
    // nothing else from it.
    auto record = [&]() -> std::optional<LobbyUserRecord> {
        auto r = ParseLobbyUserRecord(bytes);
        if (r)
            last_user_record_ = r->raw;
        else
            plat::Trace("lobby command %d: record of %u bytes ignored", static_cast<int>(command),
                        data.size);
        return r;
    };
    switch (command) {
        case ReceieveOK:
            record();
            return;
        case UserName:
        case UserNameEX:
            if (auto r = record()) TakeIdentity(*r, command == UserNameEX);
            return;
        case GETAD_OK:
            // Only a block of exactly kAdResultSize bytes replaces the stored one.
            if (bytes.size() != kAdResultSize) return;
            std::copy(bytes.begin(), bytes.end(), ad_result_.begin());
            if (SessionCurrent()) plat::PostMessage(game, WM_QNV_ADRESULT, 0, 6);
            return;
        case SendTableID:
            if (auto r = record()) {
                table_id_ = r->table_id;
                // The game hears of a new table id as event 108, and of a failed create as 109.
                if (SessionCurrent()) plat::PostMessage(game, WM_QNV_EVENT, 108, QNVEvent);
            }
            return;
        case CheckAlive:
            if (auto r = record())
                SendData2QNV(std::to_string(r->table_id == table_id_ ? 116 : 117) + " " +
                             std::to_string(r->table_id));
            return;
        case CreateFail:
            if (SessionCurrent()) plat::PostMessage(game, WM_QNV_EVENT, 109, QNVEvent);
            return;
        case SessionCreated:
        case SessionCreated2:
            if (auto r = record()) {
                // Only a requested server session becomes a joined one; a repeat asks again
                // for the command line, which is then ignored.
                if (mysession_.state == 3) {
                    address_ = r->address;
                    port_ = r->port;
                    mysession_.state = 2;
                    ClearJoinBuffers();
                    AskCommandLine();
                } else if (mysession_.state == 2) {
                    AskCommandLine();
                }
            }
            return;
        case CopyDataToClient:
            if (SessionCurrent() && game) {
                // The game receives its own copy of the record header, with the same data pointer,
                // tagged CopyDataToClient.
                plat::CopyData copy = data;
                plat::SendMessage(game, plat::msg::kCopyData, CopyDataToClient,
                                  reinterpret_cast<plat::LParam>(&copy));
            }
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Proxy settings.

void APIOBJ::ReadProxyConfig() {
    *proxy_ = ProxyConfig{};
    // With the settings reset just above, a file missing from both folders leaves the proxy off.
    proxy_unreadable_ = false;
    // The game's own folder first, then its parent. A file that is there but cannot be read
    // (larger than the reader takes, a read error, a folder or a named pipe of that name) is not
    // taken as no file: a member who set a proxy is never connected around it. The proxy is on
    // then, and its start fails.
    for (const char* path : {".\\proxy.cfg", "..\\proxy.cfg"}) {
        // The first readable file wins, and its text is applied over the defaults.
        if (auto text = plat::ReadWholeFile(path, kMaxProxyConfig)) {
            ApplyProxyConfigText(*proxy_, *text);
            return;
        }
        if (plat::PathExists(path)) {
            plat::Trace("proxy settings: %s cannot be read", path);
            proxy_->bProxy = 1;
            proxy_unreadable_ = true;
            return;
        }
    }
}

int APIOBJ::StartSocketLibrary() {
    // Returns 1 when no proxy is needed or the proxy started, and 0 after showing an error box.
    if (proxy_started_) StopSocketLibrary();
    // Without the proxy the platform's sockets need no start.
    if (!proxy_->bProxy) return 1;
    if (proxy_unreadable_) {
        StopBox("Proxy函式庫開啟失敗", kErrorTitle);
        return 0;
    }
    std::array<unsigned char, kPvqLibraryRecordSize> library{};
    std::memcpy(library.data(), "ws2_32.dll", 10);
    std::array<unsigned char, kPvqProxyRecordSize> proxy{};
    // The type byte is 4 only for socktype 4; every other value gives 5.
    proxy[0] = proxy_->socktype == 4 ? 4 : 5;
    // The "ip:port" text starts at byte 1 and, with its terminator, ends before the byte at
    // kPvqProxyRecordMode.
    std::snprintf(reinterpret_cast<char*>(proxy.data() + 1), kPvqProxyRecordMode - 1, "%s:%d",
                  proxy_->ip.c_str(), proxy_->port);
    proxy[kPvqProxyRecordMode] = 2;
    const unsigned char option[kPvqOptionRecordSize] = {1, 0, 0, 0, 0, 0};
    if (PVQinit(library.data(), proxy.data(), option) != 0) {
        plat::Trace("PVQinit: %s", PVQErrorName(PVQWSAGetLastError()));
        StopBox("Proxy函式庫開啟失敗", kErrorTitle);
        return 0;
    }
    unsigned char startup[512] = {};
    if (PVQWSAStartup(0x0101, startup) != 0) {
        // Each failure undoes the steps already taken, in reverse order, before reporting.
        PVQcleanup();
        StopBox("Proxy函式庫無法啟動", kErrorTitle);
        return 0;
    }
    if (proxy_->Authorith == 1) {
        PvqUserPass record{};
        record.count = 1;
        record.any.sin_family = PVQ_AF_INET;
        record.address = &record.any;
        // User and password are copied into the record's fixed fields, with the field sizes as
        // limits.
        CopyOut(proxy_->user, record.user, sizeof record.user);
        CopyOut(proxy_->pw, record.password, sizeof record.password);
        const int r = PVQuserpassInit(&record);
        // The password is wiped from the record whatever the result.
        std::memset(record.password, 0, sizeof record.password);
        if (r != 0) {
            PVQWSACleanup();
            PVQcleanup();
            StopBox("Proxy函式庫啟始失敗", kErrorTitle);
            return 0;
        }
    }
    // Set only after every step succeeds; each failure path cleans up by itself, so
    // StopSocketLibrary acts only on a full start.
    proxy_started_ = true;
    return 1;
}

void APIOBJ::StopSocketLibrary() {
    if (!proxy_started_) return;
    // Cleans up in the reverse order of StartSocketLibrary, with the user and password step only
    // when Authorith is 1.
    if (proxy_->Authorith == 1) PVQuserpassCleanup();
    PVQWSACleanup();
    PVQcleanup();
    proxy_started_ = false;
}

}  // namespace qnvapi
