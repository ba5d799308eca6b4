// The stand-in lobby program.
//   lobby [--ini FILE] [--log FILE] [--start none|join|create|match|shop] [--room NAME]
//         [--game PROGRAM] [--shop PROGRAM] [--server-port N] [--shop-port N]
// Without --ini it reads lobby.ini beside itself; --server-port gives the game server's port
// instead of the file's [User] ServerPort, --shop-port the shop server's instead of [Shop]
// ServerPort. It prints "ready <window>" once its window can be found, reads control lines on its
// standard input (see Lobby::Control), and ends on "quit", SIGTERM or SIGINT (or when the program
// it started ends, with ExitWithProgram=1).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "config.h"
#include "lobby.h"
#include "plat/codec.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/process.h"
#include "records.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: lobby [--ini FILE] [--log FILE] [--start none|join|create|match|shop]\n"
                 "             [--room NAME] [--game PROGRAM] [--shop PROGRAM] [--server-port N]\n"
                 "             [--shop-port N]\n"
                 "  --server-port N  the game server's port (0 to 65535) instead of the file's\n"
                 "  --shop-port N    the shop server's port (0 to 65535) instead of the file's\n");
    return 2;
}

// A port given as decimal digits, 0 to 65535.
std::optional<std::uint16_t> Port(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long port = std::strtol(text.c_str(), nullptr, 10);
    if (port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// Why the file the lobby runs with starts no program although it does not ask for none as
// written (Start=none): empty when it starts one or asks for none.
std::string NothingStarts(const std::string& ini, const lobby::Config& config) {
    if (config.start != lobby::StartMode::kNone) return "";
    if (!config.has_lobby_section) {
        struct stat st;
        return stat(ini.c_str(), &st) == 0 && st.st_size == 0 ? "is empty"
                                                              : "has no [Lobby] section";
    }
    if (!config.has_start) return "has no Start in its [Lobby] section";
    if (config.start_text == "none") return "";
    // The value as written, cut short; control bytes shown as \xNN.
    std::string shown = config.start_text.substr(0, plat::Big5CutLength(config.start_text, 40));
    return "says Start=" + lobby::Escape(shown) +
           (shown.size() < config.start_text.size() ? "..." : "") +
           ", which is none of join, create, match, shop and none";
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// What the command line gives; a mistake in it ends the lobby with the usage.
struct Options {
    std::string ini = plat::ProgramFolder() + "/lobby.ini";
    std::string log, start, room, game, shop;
    std::optional<std::uint16_t> server_port, shop_port;
};

bool ReadOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (opt == "--ini")
            options->ini = Absolute(value);
        else if (opt == "--log")
            options->log = Absolute(value);
        else if (opt == "--start")
            options->start = value;
        else if (opt == "--room")
            options->room = value;
        else if (opt == "--game")
            options->game = Absolute(value);
        else if (opt == "--shop")
            options->shop = Absolute(value);
        else if (opt == "--server-port") {
            options->server_port = Port(value);
            if (!options->server_port) return false;
        } else if (opt == "--shop-port") {
            options->shop_port = Port(value);
            if (!options->shop_port) return false;
        } else
            return false;
    }
    return true;
}

// A step after which the lobby stops: the status it stops with, said already; none to go on.
using Stop = std::optional<int>;

// The settings the lobby runs with: its file, and the options over it.
Stop ReadSettings(const Options& options, lobby::Config* config) {
    const std::string& ini = options.ini;
    // Settings that are there but cannot be read (a folder, a named pipe, a device, a link loop,
    // no permission) are no missing file, whose defaults would start a lobby that does other
    // than it was told: the lobby stops before it starts anything.
    std::string unreadable;
    *config = lobby::LoadConfig(ini, &unreadable);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "lobby: cannot read %s (%s): stopping\n", ini.c_str(),
                     unreadable.c_str());
        return 1;
    }
    if (!options.log.empty()) config->log_path = options.log;
    if (!options.room.empty()) config->room = options.room;
    if (!options.game.empty()) config->game_path = options.game;
    if (!options.shop.empty()) config->shop_path = options.shop;
    if (options.server_port) config->user.server_port = *options.server_port;
    if (options.shop_port) config->shop_port = *options.shop_port;
    const std::string& start = options.start;
    if (!start.empty()) {
        if (start == "none")
            config->start = lobby::StartMode::kNone;
        else if (start == "join")
            config->start = lobby::StartMode::kJoin;
        else if (start == "create")
            config->start = lobby::StartMode::kCreate;
        else if (start == "match")
            config->start = lobby::StartMode::kMatch;
        else if (start == "shop")
            config->start = lobby::StartMode::kShop;
        else
            return Usage();
    }
    // Without its file the lobby runs on the defaults, said once, so that a lobby given a wrong
    // name does not run on without a word. A lobby that would start no program without being
    // asked for none (by --start none, or Start=none as written) says why and stops: it would
    // only wait, and whoever started it with it.
    const bool asked_none = start == "none";
    std::string why_none;
    if (!plat::FileExists(ini)) {
        if (config->start == lobby::StartMode::kNone && !asked_none)
            why_none = "is not there, and the defaults start no table";
        else
            std::fprintf(stderr, "lobby: %s is not there: running on the defaults\n", ini.c_str());
    } else if (start.empty()) {
        why_none = NothingStarts(ini, *config);
        if (!why_none.empty()) why_none += ": no table starts";
    }
    if (!why_none.empty()) {
        std::fprintf(stderr, "lobby: %s %s: stopping\n", ini.c_str(), why_none.c_str());
        return 1;
    }
    return std::nullopt;
}

// SIGTERM and SIGINT end the loop normally, so that the lobby's entry is removed: they are
// blocked here and taken from a descriptor (-1 when there is none) once the lobby runs.
int BlockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
}

void WatchStopSignals(int sig_fd, lobby::Lobby& lobby) {
    if (sig_fd < 0) return;
    plat::AddPollSource(sig_fd, POLLIN, [&lobby](short) {
        lobby.Log("stop signal");
        plat::PostQuitMessage(0);
    });
}

// The control lines on standard input, each handed to the lobby as it comes; without input the
// lobby keeps running.
class ControlInput {
public:
    explicit ControlInput(lobby::Lobby& lobby) : lobby_(lobby) {
        source_ = plat::AddPollSource(0, POLLIN, [this](short) { Read(); });
    }
    ControlInput(const ControlInput&) = delete;
    ControlInput& operator=(const ControlInput&) = delete;

private:
    void Read() {
        char buf[1024];
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) {
            plat::RemovePollSource(source_);  // no control input: keep running
            return;
        }
        pending_.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            lobby_.Control(line);
        }
        if (pending_.size() > 65536) pending_.clear();
    }

    lobby::Lobby& lobby_;
    std::string pending_;
    int source_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // A write to an output that nobody reads (its "ready", its lines on stderr) is an error, not
    // the lobby's end, which would end the programs it started too.
    plat::IgnoreBrokenPipes();
    Options options;
    if (!ReadOptions(argc, argv, &options)) return Usage();
    lobby::Config config;
    if (const Stop stop = ReadSettings(options, &config)) return *stop;
    const int sig_fd = BlockStopSignals();

    lobby::Lobby lobby(config);
    if (!lobby.Open()) {
        std::fprintf(stderr, "lobby: cannot open the lobby window\n");
        return 1;
    }
    WatchStopSignals(sig_fd, lobby);
    ControlInput control(lobby);

    std::printf("ready %u\n", lobby.window());
    std::fflush(stdout);
    if (!lobby.StartConfiguredProgram()) return 1;
    int code = plat::RunMessageLoop();
    lobby.Log("closing");
    if (sig_fd >= 0) close(sig_fd);
    return code;
}
