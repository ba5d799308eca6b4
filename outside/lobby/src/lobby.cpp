#include "lobby.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/process.h"

extern char** environ;

namespace lobby {
namespace {

constexpr std::uint32_t kUmServerSession = plat::msg::kUser + 1;
constexpr std::uint32_t kTimerReap = 1;
constexpr std::uint32_t kTimerAlive = 2;

std::string Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The bytes a copy-data carries (none without a pointer, whatever its size says).
std::string_view BytesOf(const plat::CopyData& cd) {
    return {static_cast<const char*>(cd.bytes), cd.bytes ? cd.size : 0};
}

std::string Result(const std::optional<plat::LResult>& r) {
    return r ? std::to_string(*r) : std::string("none");
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string Stamp() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t;
    localtime_r(&ts.tv_sec, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03ld", t.tm_hour, t.tm_min, t.tm_sec,
                  ts.tv_nsec / 1000000);
    return buf;
}

// The log is appended to and kept from the programs the lobby starts. Only a regular file is
// taken: a named pipe would hold the lobby in its open until a reader came. A log that cannot be
// had is said once; the lobby then runs without one, as with an empty Log=, since its answers
// and the programs it starts need no log, and the hall should not fail for a record.
plat::FilePtr OpenLog(const std::string& path) {
    const int fd =
        plat::OpenRegularFile(plat::ResolvePath(path), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
    std::FILE* f = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (!f) {
        const char* why = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        if (fd >= 0) close(fd);
        std::fprintf(stderr, "lobby: no log: %s: %s\n", path.c_str(), why);
    }
    return plat::FilePtr(f);
}

}  // namespace

Lobby::Lobby(Config config) : config_(std::move(config)) {
    if (!config_.log_path.empty()) log_ = OpenLog(config_.log_path);
}

Lobby::~Lobby() {
    if (window_) plat::DestroyWindow(window_);
}

void Lobby::Log(const std::string& line) {
    if (!log_) return;
    // The hall's and the shop's lobbies may write one log: each line names its lobby.
    std::fprintf(log_.get(), "%s [%u] %s\n", Stamp().c_str(), plat::ProcessId(), line.c_str());
    std::fflush(log_.get());
}

bool Lobby::Open() {
    window_ = plat::CreateWindow({kLobbyClass, kLobbyTitle, 0},
                                 [this](const plat::Message& m) { return Proc(m); });
    if (!window_ || !plat::StartLobbyLink()) {
        Log("open failed");
        return false;
    }
    plat::SetTimer(window_, kTimerReap, 500);
    if (config_.alive_seconds > 0)
        plat::SetTimer(window_, kTimerAlive,
                       static_cast<std::uint32_t>(config_.alive_seconds) * 1000);
    Log("open window=" + std::to_string(window_));
    return true;
}

plat::LResult Lobby::Proc(const plat::Message& m) {
    switch (m.id) {
        case plat::msg::kCopyData:
            if (!m.lparam) return 0;
            return OnCopyData(m.wparam, *reinterpret_cast<const plat::CopyData*>(m.lparam));
        case kUmServerSession:
            AnswerServerSession(static_cast<plat::WindowId>(m.wparam));
            return 0;
        case plat::msg::kTimer:
            if (m.wparam == kTimerReap) {
                Reap();
            } else if (m.wparam == kTimerAlive) {
                SendAlive();
            } else if (auto it = pending_shop_replies_.find(static_cast<std::uint32_t>(m.wparam));
                       it != pending_shop_replies_.end()) {
                plat::KillTimer(window_, it->first);
                plat::WindowId shop = it->second;
                pending_shop_replies_.erase(it);
                SendShopReply(shop);
            }
            return 0;
        default:
            return 0;
    }
}

plat::LResult Lobby::OnCopyData(plat::WParam wparam, const plat::CopyData& cd) {
    const std::string_view bytes = BytesOf(cd);
    Log("recv process=" + std::to_string(plat::CopyDataSenderProcess()) +
        " wparam=" + std::to_string(wparam) + " data=" + std::to_string(cd.data) +
        " size=" + std::to_string(bytes.size()) + " text=\"" +
        Escape(TextOf(bytes.data(), bytes.size())) + "\"");
    // Window ids are never this small: a small wparam is a command of the zone API library.
    if (wparam <= kLargestCommand) {
        OnLibraryCommand(wparam, cd);
        return wparam == kActivateZone ? 1 : 0;
    }
    auto from = static_cast<plat::WindowId>(wparam);
    if (cd.data == kGameInfo) {
        // The library asks for the game command line; it connects while handling the answer.
        Send(from, 0, kGameInfo, GameCommandLine() + '\0');
    } else if (cd.data == kRequestShopServer) {
        OnShopRequest(from, cd);
    } else {
        OnTableRequest(from, cd);
    }
    return 0;
}

void Lobby::OnLibraryCommand(plat::WParam wparam, const plat::CopyData& cd) {
    switch (wparam) {
        case kSendGameClassIdEx: {
            auto id = ParseGameClassId(cd.bytes, cd.size);
            if (!id) {
                Log("ignored: announcement of " + std::to_string(cd.size) + " bytes");
                return;
            }
            Log("announce class=\"" + Escape(id->window_class) + "\" title=\"" +
                Escape(id->window_title) + "\" game=\"" + Escape(id->game_code) + "\"");
            std::uint32_t process = plat::CopyDataSenderProcess();
            plat::WindowId hidden =
                plat::FindWindowOfProcess(process, id->window_class, id->window_title);
            if (!hidden) {
                Log("ignored: no window " + Escape(id->window_class) + " in process " +
                    std::to_string(process));
                return;
            }
            libraries_[process] = hidden;
            last_library_ = hidden;
            if (!id->game_code.empty()) last_game_code_ = id->game_code;
            // Inside the announcement: the game reads the mode as soon as its Init returns.
            SendRecord(hidden, config_.identity_command, config_.user);
            return;
        }
        case kRequestToServer:
            OnRequestText(BytesOf(cd));
            return;
        case kActivateZone:
            Log("activate");
            return;
        case kSendDataToLobby:
            Log("game data data=" + std::to_string(cd.data) + " hex=" + Hex(BytesOf(cd)));
            return;
        default:
            Log("ignored: command " + std::to_string(wparam));
            return;
    }
}

void Lobby::OnRequestText(std::string_view text) {
    Log("request \"" + Escape(text) + "\"");
    auto words = Words(text);
    if (words.empty() || words[0] != "121") return;
    // A server table: answered once the request has returned, as a lobby busy with the zone
    // server would.
    plat::WindowId library = LibraryWindow(plat::CopyDataSenderProcess());
    if (library) plat::PostMessage(window_, kUmServerSession, library);
}

void Lobby::AnswerServerSession(plat::WindowId library) {
    switch (config_.create) {
        case CreateAnswer::kCreated: {
            UserIdentity server = config_.user;
            if (!config_.new_server_address.empty())
                server.server_address = config_.new_server_address;
            if (config_.new_server_port) server.server_port = config_.new_server_port;
            // The library asks for the command line inside this send and joins the new table.
            SendRecord(library, config_.created_command, server);
            SendRecord(library, kSendTableId, server);
            return;
        }
        case CreateAnswer::kFailed:
            Send(library, kCreateFail, kCreateFail, {});
            return;
        case CreateAnswer::kNone:
            Log("server session left unanswered");
            return;
    }
}

void Lobby::OnTableRequest(plat::WindowId table, const plat::CopyData& cd) {
    std::string_view text = TextOf(cd.bytes, cd.size);
    tables_.insert(table);
    switch (cd.data) {
        case kRequestRoomPos:
            SendText(table, window_, kRequestRoomPos, config_.room_position);
            return;
        case kRequestParameter:
            SendText(table, window_, kRequestParameter, config_.parameter);
            if (!config_.zone_command_line.empty())
                SendText(table, window_, kRequestCommandLine, config_.zone_command_line);
            return;
        case kRequestEncodeIdNick:
            SendText(table, window_, kRequestEncodeIdNick, config_.encoded_id_nick);
            return;
        case kRequestBuddyList:
            SendText(table, window_, kRequestBuddyList, config_.buddy_list);
            return;
        case kRequestRogueList:
            SendText(table, window_, kRequestRogueList, config_.rogue_list);
            return;
        case kRequestGameState:
            Log("game state " + Escape(text));
            return;
        case kRequestEmotionText: {
            // One or two digits, 0 to 13; anything else is not a request this lobby answers.
            int n = -1;
            if (!text.empty() && text.size() <= 2 &&
                text.find_first_not_of("0123456789") == std::string_view::npos)
                n = std::atoi(std::string(text).c_str());
            if (n < 0 || n >= kEmotionCount) {
                Log("ignored: emotion request \"" + Escape(text) + "\"");
                return;
            }
            SendText(table, window_, kRequestEmotionText,
                     std::to_string(n + 1) + " " + config_.emotions[n]);
            return;
        }
        default:
            Log("ignored: request " + std::to_string(cd.data));
            return;
    }
}

void Lobby::OnShopRequest(plat::WindowId shop, const plat::CopyData& cd) {
    if (TextOf(cd.bytes, cd.size) != "BJ_SHOPSERVER") {
        Log("ignored: shop request without BJ_SHOPSERVER");
        return;
    }
    switch (config_.shop_reply) {
        case ShopReply::kDuring:
            SendShopReply(shop);
            return;
        case ShopReply::kLater: {
            std::uint32_t timer = next_timer_++;
            pending_shop_replies_[timer] = shop;
            plat::SetTimer(window_, timer, static_cast<std::uint32_t>(config_.shop_reply_delay_ms));
            return;
        }
        case ShopReply::kNone:
            Log("shop request left unanswered");
            return;
    }
}

std::string Lobby::ShopReplyText(bool for_log) const {
    std::string text = config_.shop_address + " " + std::to_string(config_.shop_port) + " " +
                       config_.shop_room + " " + CutText(config_.shop_id, 24) + " " +
                       CutText(config_.shop_number, 14) + " " + CutText(config_.shop_nickname, 24) +
                       " ";
    // The password travels to the shop but never into the log.
    text += for_log ? std::string("********") : CutText(config_.shop_password, 14);
    return CutText(text, kShopReplyMax - 1);
}

void Lobby::SendShopReply(plat::WindowId shop) {
    std::string shown = "\"";
    shown += Escape(ShopReplyText(true));
    shown += '"';
    Send(shop, window_, kReplyShopServer, ShopReplyText(false) + '\0', shown);
}

void Lobby::SendAlive() {
    for (auto it = tables_.begin(); it != tables_.end();) {
        if (Send(*it, window_, kLobbyAlive, {}))
            ++it;
        else
            it = tables_.erase(it);
    }
}

std::string Lobby::GameCommandLine() const {
    std::string line = config_.game_command_line;
    if (line.empty()) {
        line = last_game_code_;
        if (!config_.server_code.empty()) line += " SERVCODE " + config_.server_code;
    }
    return CutText(line, kGameCommandLineMax);
}

plat::WindowId Lobby::LibraryWindow(std::uint32_t process) const {
    if (auto it = libraries_.find(process); it != libraries_.end()) return it->second;
    return plat::FindWindowOfProcess(process, "QNVFormClass", "QNVForm");
}

std::optional<plat::LResult> Lobby::Send(plat::WindowId to, plat::WParam wparam,
                                         std::uintptr_t data, std::string_view bytes,
                                         std::optional<std::string> shown) {
    auto r = plat::SendCopyData(
        to, wparam, plat::CopyData{data, bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    Log("sent to=" + std::to_string(to) + " wparam=" + std::to_string(wparam) +
        " data=" + std::to_string(data) + " size=" + std::to_string(bytes.size()) +
        " text=" + (shown ? *shown : "\"" + Escape(TextOf(bytes.data(), bytes.size())) + "\"") +
        " result=" + Result(r));
    return r;
}

std::optional<plat::LResult> Lobby::SendText(plat::WindowId to, plat::WParam wparam,
                                             std::uintptr_t data, std::string_view text) {
    std::string bytes(text);
    bytes += '\0';
    return Send(to, wparam, data, bytes);
}

std::optional<plat::LResult> Lobby::SendRecord(plat::WindowId to, std::uintptr_t command,
                                               const UserIdentity& user) {
    UserRecord rec = BuildUserRecord(user);
    std::string shown = "record free=" + Escape(user.free_id) + " nick=\"" + Escape(user.nickname) +
                        "\" table=" + std::to_string(user.table_id) +
                        " address=" + Escape(user.server_address) +
                        " port=" + std::to_string(user.server_port) + " mode=" + Escape(user.mode);
    return Send(to, command, command,
                std::string_view(reinterpret_cast<const char*>(rec.data()), rec.size()), shown);
}

void Lobby::Control(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::string verb, number, rest;
    in >> verb >> number;
    std::getline(in, rest);
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
    if (verb == "quit") {
        plat::PostQuitMessage(0);
        return;
    }
    if (verb == "alive") {
        SendAlive();
        return;
    }
    if (verb != "send" || number.empty()) {
        if (!verb.empty()) Log("ignored: control \"" + Escape(line) + "\"");
        return;
    }
    unsigned long cmd = std::strtoul(number.c_str(), nullptr, 10);
    plat::WindowId library = last_library_;
    if (!library) {
        Log("ignored: no library has announced itself");
        return;
    }
    switch (cmd) {
        case kReceiveOk:
        case kUserName:
        case kSendTableId:
        case kSessionCreated:
        case kSessionCreatedEx:
        case kUserNameEx:
            SendRecord(library, cmd, config_.user);
            return;
        case kCheckAlive: {
            UserIdentity user = config_.user;
            if (!rest.empty()) {
                // A 32-bit table id, as the record holds it; anything else is not sent.
                errno = 0;
                char* end = nullptr;
                const long id = std::strtol(rest.c_str(), &end, 10);
                if (end == rest.c_str() || errno == ERANGE || id < INT32_MIN || id > INT32_MAX) {
                    Log("ignored: table id \"" + Escape(rest) + "\"");
                    return;
                }
                user.table_id = static_cast<std::int32_t>(id);
            }
            SendRecord(library, cmd, user);
            return;
        }
        case kGetAdOk: {
            std::string block(kAdResultSize, '\0');
            std::string text = rest.empty() ? std::string("AD") : rest;
            block.replace(0, std::min(text.size(), block.size()), text.substr(0, block.size()));
            Send(library, cmd, cmd, block);
            return;
        }
        case kCreateFail:
            Send(library, cmd, cmd, {});
            return;
        case kCopyDataToClient:
            SendText(library, cmd, cmd, rest);
            return;
        case kGameInfo:
            Send(library, 0, kGameInfo, CutText(rest, kGameCommandLineMax) + '\0');
            return;
        default:
            Log("ignored: control command " + std::to_string(cmd));
            return;
    }
}

bool Lobby::StartConfiguredProgram() {
    const char* mode = nullptr;
    switch (config_.start) {
        case StartMode::kNone:
            return true;
        case StartMode::kShop:
            return Spawn(config_.shop_path, {});
        case StartMode::kJoin:
            mode = "-join";
            break;
        case StartMode::kCreate:
            mode = "-create";
            break;
        case StartMode::kMatch:
            mode = "-match";
            break;
    }
    // No line end: the first line is the whole file, whatever a reader makes of line ends.
    std::string line = std::string(mode) + " -room " + config_.room;
    const std::string run_file = config_.zone_folder + "/qnvrun.dat";
    // A lobby killed in the middle of its write left its temporary file behind.
    plat::RemoveStaleTempFiles(run_file);
    if (!plat::WriteFileAtomic(run_file, line)) {
        const std::string why = std::strerror(errno);
        Log("cannot write qnvrun.dat: " + why);
        // Without it the table client would find no start order, or an old one.
        std::fprintf(stderr, "lobby: cannot write %s (%s): stopping without starting %s\n",
                     run_file.c_str(), why.c_str(), config_.game_path.c_str());
        return false;
    }
    Log("wrote qnvrun.dat \"" + Escape(line) + "\"");
    if (config_.pass_command_line) return Spawn(config_.game_path, {mode, "-room", config_.room});
    return Spawn(config_.game_path, {});
}

bool Lobby::Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string folder = FolderOf(program);

    // Each step of the set-up is checked: a program whose set-up failed would start in the
    // lobby's folder or with the lobby's descriptors. The first failure is named.
    int rc = 0;
    const char* failed = nullptr;
    auto step = [&](int result, const char* what) {
        if (result == 0) return true;
        rc = result;
        failed = what;
        return false;
    };
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGTERM, SIGINT})
        sigaddset(&defaults, sig);
    pid_t pid = -1;
    const bool have_actions = step(posix_spawn_file_actions_init(&actions), "its file actions");
    const bool have_attr = have_actions && step(posix_spawnattr_init(&attr), "its attributes");
    // The program gets the standard three and nothing else: neither the lobby's own files (its
    // log, the window system's and the link's sockets) nor what the lobby was itself given, such
    // as the pipe whose end tells the game server that the lobby has gone. The lobby blocks its
    // stop signals and ignores SIGPIPE, and may have been started with its stop signals ignored
    // (in the background of a shell): the program gets no signal blocked, and the default action
    // for those three.
    if (have_attr &&
        step(posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()), "its folder") &&
        step(posix_spawn_file_actions_addclosefrom_np(&actions, 3),
             "closing the lobby's descriptors") &&
        step(posix_spawnattr_setsigmask(&attr, &none), "its signal mask") &&
        step(posix_spawnattr_setsigdefault(&attr, &defaults), "its signal actions") &&
        step(posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
             "its signal mask and actions"))
        rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    if (have_attr) posix_spawnattr_destroy(&attr);
    if (have_actions) posix_spawn_file_actions_destroy(&actions);

    if (failed) {
        Log("cannot set up the start of " + program + " (" + failed + "): error " +
            std::to_string(rc));
        std::fprintf(stderr, "lobby: cannot set up the start of %s (%s: %s): stopping\n",
                     program.c_str(), failed, std::strerror(rc));
        return false;
    }
    std::string shown;
    for (const auto& a : args)
        shown += " " + a;
    if (rc != 0) {
        Log("cannot start " + program + ": error " + std::to_string(rc));
        std::fprintf(stderr, "lobby: cannot start %s (%s): stopping\n", program.c_str(),
                     std::strerror(rc));
        return false;
    }
    children_.insert(pid);
    Log("started pid=" + std::to_string(pid) + " program=" + program + " folder=" + folder +
        " args=\"" + Escape(shown.empty() ? shown : shown.substr(1)) + "\"");
    return true;
}

void Lobby::Reap() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        if (waitpid(*it, &status, WNOHANG) == *it) {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            Log("ended pid=" + std::to_string(*it) + " status=" + std::to_string(code));
            it = children_.erase(it);
            // Ending with its program, the lobby ends as it did: whoever started the lobby learns
            // whether the program did what it was started for.
            if (config_.exit_with_program && children_.empty()) plat::PostQuitMessage(code);
        } else {
            ++it;
        }
    }
}

}  // namespace lobby
