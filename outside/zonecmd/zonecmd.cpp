// zone/start and zone/shop: the member's two commands of the runtime tree, one program built once
// for each (QNV_ZONE_SHOP tells which). Each takes its zone's lock, starts its Python server
// stand-in (the house, or the shop server), waits for the port the server tells on a pipe, and
// becomes the stand-in lobby, given that port. The server reads a pipe that only the lobby holds
// open, so it ends with the lobby.
//
// Whatever moment the command is interrupted at, it leaves nothing behind: while it waits it
// takes its stop signals through a signalfd, ends the server it started and then ends by the same
// signal; its pipes are anonymous and its lock is a name, not a file. Whatever the server does
// (ignores its signals, stops, ends or answers without its port), the command ends, and says why
// in a line of its own when it ends before the lobby.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// What tells the two commands apart.
struct Command {
    const char* name;      // the program's name, the first word of each line it says
    const char* what;      // what a second command finds running
    const char* lock;      // the last part of the lock's name
    const char* server;    // how its lines name the server
    const char* log;       // the server's output, in the zone
    const char* args_env;  // the switch with the server's extra options
    // The server's command line, before its --ready-fd and the switch's options.
    std::span<const char* const> server_args;
    const char* without_server_env;  // the switch that leaves the server out ("0"); "" for none
    // What the lobby is told before the command's own options, which win over it: the option
    // that takes the server's port, then the rest.
    const char* port_option;
    std::span<const char* const> lobby_options;
    const char* unseen;  // the hint said without a window system
};

#if QNV_ZONE_SHOP
constexpr const char* kServerArgs[] = {"python3", SHOPSERVER_SCRIPT,      "--port",
                                       "15962",   "--link-constant-file", LINK_CONSTANT_FILE};
// The shop connects once and never again, so the lobby starts it only once the port is told.
constexpr const char* kLobbyOptions[] = {"--start", "shop"};
constexpr Command kCommand{
    "shop",
    "the shop",
    "shop",
    "the shop server",
    "shopserver.log",
    "QNV_SHOPSERVER_ARGS",
    kServerArgs,
    "",
    "--shop-port",
    kLobbyOptions,
    "No display (DISPLAY is not set): the shop runs unseen. To see it, start it under a virtual X "
    "server: xvfb-run -a -s \"-screen 0 1024x768x24\" build/zone/shop"};
#else
// Any free port, the room's limits from the lobby's file (an --ini given to the command is still
// the file the lobby reads, all but its port).
constexpr const char* kServerArgs[] = {
    "python3",     GAMESERVER_SCRIPT, "--house",         "--port",           "0",
    "--lobby-ini", "lobby.ini",       "--link-constant", LINK_CONSTANT_FILE, "--exit-on-stdin-eof"};
constexpr Command kCommand{
    "start",
    "the hall",
    "hall",
    "the house",
    "gameserver.log",
    "QNV_GAMESERVER_ARGS",
    kServerArgs,
    "QNV_GAMESERVER",
    "--server-port",
    {},
    "No display (DISPLAY is not set): the table runs unseen. To see it, start it under a virtual X "
    "server: xvfb-run -a -s \"-screen 0 1024x768x24\" scripts/run"};
#endif

// How many names of the lock's series the command tries before it gives up on another user's
// holding them all.
constexpr int kLockNames = 8;

// The longest line the server's port comes in ("PORT 65535" and its line end, with room to spare).
constexpr std::size_t kLongestLine = 64;

// How long a server has to end once its input is closed and its group is sent SIGTERM, before
// the group is killed. A bound only against a server that ignores both or is stopped, so that the
// command always ends: a server that ends as told never meets it.
constexpr int kServerEndMs = 5000;

// The signals the server starts with the default action for, whatever the command's launcher
// ignores: those the command ends it by, and SIGPIPE, which the command itself ignores.
constexpr int kServerDefaultSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

std::string Errno(int error) {
    return std::strerror(error);
}

[[noreturn]] void Fail(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kCommand.name, line.c_str());
    std::exit(1);
}

// Whatever the command opens from here on takes a number above 2, so that a descriptor it places
// as the server's standard input or output is never one it already holds there.
void KeepStandardDescriptorsOpen() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd)
            Fail("cannot open /dev/null (" + Errno(errno) + ")");
}

// The stop signals the command watches while it waits: those not ignored when it started (a shell
// that starts it in the background has its Ctrl-C ignored, and so does the command).
struct StopSignals {
    sigset_t watched;
    sigset_t before;  // the mask the command started with, which the programs it starts get
    int fd = -1;
};

StopSignals BlockStopSignals() {
    StopSignals s;
    sigemptyset(&s.watched);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            sigaddset(&s.watched, sig);
    }
    sigprocmask(SIG_BLOCK, &s.watched, &s.before);
    s.fd = signalfd(-1, &s.watched, SFD_CLOEXEC | SFD_NONBLOCK);
    if (s.fd < 0) Fail("cannot watch its stop signals (" + Errno(errno) + ")");
    return s;
}

// The stop signal that has come, or 0.
int TakeStopSignal(const StopSignals& s) {
    signalfd_siginfo info;
    if (read(s.fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}

// Ends the command by sig as its default action does, so that whoever started it sees the signal.
[[noreturn]] void EndBy(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + sig);
}

// The folder the program lies in, made the working folder: the zone.
std::string EnterZone() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) Fail("cannot find its own folder (" + Errno(errno) + ")");
    std::string zone(path.data(), static_cast<std::size_t>(n));
    zone.erase(zone.rfind('/') == 0 ? 1 : zone.rfind('/'));
    if (chdir(zone.c_str()) != 0) Fail("cannot enter " + zone + " (" + Errno(errno) + ")");
    return zone;
}

// ---- the zone's lock ----
//
// The lock is a name in the abstract namespace of local sockets, made of the user, the zone
// folder's device and inode and the command: the command binds a socket to it, and the lobby and
// the server inherit that socket, so the name stays taken while either runs and is free again
// when both have ended, however they end. No file in the zone holds it.
//
// Any user may bind any such name, so a name held by another user's process is passed over for
// the next one of a short series. Each start binds its name first and only then looks for a
// process of its own user holding any other name of the series: of two starts that race, the
// later to look finds the other's name, so two of one user's halls never run in one zone (at
// worst both give up). A look that cannot tell counts as a hall found: taking the next name
// would empty a running hall's log.

std::string LockName(const struct stat& zone, int index) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about the temporaries of a chain of +.
    std::string name = "qnv-zone/";
    name += std::to_string(geteuid());
    name += '/';
    name += std::to_string(zone.st_dev);
    name += ':';
    name += std::to_string(zone.st_ino);
    name += '/';
    name += kCommand.lock;
    if (index > 0) {
        name += '/';
        name += std::to_string(index);
    }
    return name;
}

// Whether a process of the command's own user holds a socket bound to one of some names: held,
// or not, or the look could not tell (what it could not read, and why).
struct OwnHold {
    bool held = false;
    std::string unknown;  // not held as far as the look saw, but this could not be read
};

// The inodes of the sockets bound to these abstract names, as /proc/net/unix lists them; 0, or
// the error that kept the table from being read whole.
int BoundInodes(const std::vector<std::string>& names, std::vector<std::string>* inodes) {
    std::FILE* table = std::fopen("/proc/net/unix", "re");
    if (!table) return errno;
    char* text = nullptr;
    std::size_t size = 0;
    getline(&text, &size, table);  // the header
    while (getline(&text, &size, table) >= 0) {
        std::istringstream fields(text);
        std::string field, inode, path;
        for (int i = 0; i < 6 && fields >> field; ++i) {
        }
        if (!(fields >> inode >> path) || path.empty() || path[0] != '@') continue;
        for (const auto& name : names)
            if (path.compare(1, std::string::npos, name) == 0) inodes->push_back(inode);
    }
    const int error = std::ferror(table) ? errno : 0;
    std::free(text);
    std::fclose(table);
    return error;
}

OwnHold HeldByOwnUser(const std::vector<std::string>& names) {
    OwnHold hold;
    std::vector<std::string> inodes;
    if (const int error = BoundInodes(names, &inodes)) {
        hold.unknown = "cannot read /proc/net/unix: " + Errno(error);
        return hold;
    }
    if (inodes.empty()) return hold;
    std::vector<std::string> links;
    for (const auto& inode : inodes)
        links.push_back("socket:[" + inode + "]");
    DIR* proc = opendir("/proc");
    if (!proc) {
        hold.unknown = "cannot read /proc: " + Errno(errno);
        return hold;
    }
    for (dirent* entry; !hold.held && (entry = readdir(proc));) {
        const std::string pid = entry->d_name;
        struct stat owner;
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            stat(("/proc/" + pid).c_str(), &owner) != 0 || owner.st_uid != geteuid())
            continue;
        const std::string fds = "/proc/" + pid + "/fd";
        DIR* folder = opendir(fds.c_str());
        if (!folder) {
            // A process that has ended meanwhile holds nothing; any other could hold the name.
            if (errno != ENOENT && errno != ESRCH && hold.unknown.empty())
                hold.unknown = "cannot read " + fds + ": " + Errno(errno);
            continue;
        }
        for (dirent* fd; !hold.held && (fd = readdir(folder));) {
            char target[64];
            const ssize_t n = readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            const std::string link(target, static_cast<std::size_t>(n));
            for (const auto& wanted : links)
                hold.held = hold.held || link == wanted;
        }
        closedir(folder);
    }
    closedir(proc);
    return hold;
}

// Leaves a running command alone: one that was found, or one that could not be looked for.
void LeaveRunningAlone(const std::string& zone, const OwnHold& hold) {
    if (hold.held)
        Fail(std::string(kCommand.what) + " already runs in " + zone + ": this " + kCommand.name +
             " leaves it alone");
    if (!hold.unknown.empty())
        Fail("cannot tell whether " + std::string(kCommand.what) + " already runs in " + zone +
             " (" + hold.unknown + ")");
}

// Takes the zone's lock: a socket bound to the first name of the series that no other user's
// process holds, never closed, and not on exec either: the server and the lobby hold it on.
int TakeLock(const std::string& zone) {
    struct stat folder;
    if (stat(".", &folder) != 0) Fail("cannot read " + zone + " (" + Errno(errno) + ")");
    std::vector<std::string> names;
    for (int i = 0; i < kLockNames; ++i)
        names.push_back(LockName(folder, i));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) Fail("cannot take the lock of " + zone + " (" + Errno(errno) + ")");
    for (int i = 0; i < kLockNames; ++i) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name: a zero byte, then the name, not terminated.
        std::memcpy(address.sun_path + 1, names[i].data(), names[i].size());
        const auto size =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + names[i].size());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
            std::vector<std::string> others = names;
            others.erase(others.begin() + i);
            LeaveRunningAlone(zone, HeldByOwnUser(others));
            return fd;
        }
        if (errno != EADDRINUSE)
            Fail("cannot take the lock of " + zone + " (" + Errno(errno) + ")");
        LeaveRunningAlone(zone, HeldByOwnUser({names[i]}));
    }
    Fail("cannot take the lock of " + zone + ": other users hold each of its " +
         std::to_string(kLockNames) + " names");
}

// ---- what is checked before anything starts ----

void CheckZoneWritable(const std::string& zone) {
    if (faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) != 0)
        Fail("cannot write in " + zone + " (" + Errno(errno) + ")");
}

// Whether program is an executable file in a folder of the PATH, as posix_spawnp looks for it.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        // Appended piece by piece: GCC 12 warns (-Wrestrict) about the temporaries of a chain of +.
        std::string file = end > at ? folders.substr(at, end - at) : ".";
        file += '/';
        file += program;
        struct stat s;
        if (stat(file.c_str(), &s) == 0 && S_ISREG(s.st_mode) &&
            faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// The server's output, emptied of an earlier run's.
int OpenServerLog(const std::string& zone) {
    const int fd = open(kCommand.log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot write " + zone + "/" + kCommand.log + " (" + Errno(errno) + ")");
    return fd;
}

// Without a window system the table or the shop runs all the same, only unseen: say so once, and
// how to see it (QNV_DISPLAY=null asks for no window).
void SayWhenNoDisplay() {
    auto empty = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    const char* display = std::getenv("QNV_DISPLAY");
    if (empty("DISPLAY") && empty("WAYLAND_DISPLAY") && empty("SDL_VIDEODRIVER") &&
        !(display && std::strcmp(display, "null") == 0))
        std::fprintf(stderr, "%s\n", kCommand.unseen);
}

// ---- the server ----

// Whether the switch that leaves the server out says so.
bool ServerLeftOut() {
    const char* value = std::getenv(kCommand.without_server_env);
    return value && std::strcmp(value, "0") == 0;
}

// The pipes the server is given: its standard input, whose only writer the lobby keeps, and the
// one it tells its port on.
struct ServerPipes {
    int control[2];
    int ready[2];
};

ServerPipes MakeServerPipes() {
    ServerPipes pipes;
    if (pipe2(pipes.control, O_CLOEXEC) != 0 || pipe2(pipes.ready, O_CLOEXEC) != 0)
        Fail("cannot make a pipe (" + Errno(errno) + ")");
    return pipes;
}

struct Server {
    pid_t pid = -1;
    int ended = -1;    // a process descriptor, readable once the server has ended
    int ready = -1;    // where it tells its port
    int control = -1;  // its standard input's only writer: the lobby keeps it
};

// The server's options that follow the command's own: the switch's words, split on blanks.
std::vector<std::string> ExtraOptions() {
    std::vector<std::string> words;
    const char* value = std::getenv(kCommand.args_env);
    std::istringstream text(value ? value : "");
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

// Starts the server in a group of its own, with the mask the command started with and the
// default action for the signals it is ended by.
Server StartServer(const StopSignals& signals, const ServerPipes& pipes, int log) {
    // The server writes its port to the pipe's end under its own number, which no other
    // descriptor of the server's takes; it is open in the server alone.
    fcntl(pipes.ready[1], F_SETFD, 0);
    std::vector<std::string> args(kCommand.server_args.begin(), kCommand.server_args.end());
    args.push_back("--ready-fd");
    args.push_back(std::to_string(pipes.ready[1]));
    for (auto& word : ExtraOptions())
        args.push_back(word);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Each step of the set-up is checked: a server whose set-up failed would read the command's
    // input, write to its terminal or keep what its launcher ignores. The first failure is named.
    int error = 0;
    const char* failed = nullptr;
    auto step = [&](int result, const char* what) {
        if (result == 0) return true;
        error = result;
        failed = what;
        return false;
    };
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : kServerDefaultSignals)
        sigaddset(&defaults, sig);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    Server server;
    const bool have_actions = step(posix_spawn_file_actions_init(&actions), "its file actions");
    const bool have_attr = have_actions && step(posix_spawnattr_init(&attr), "its attributes");
    // A group of its own: the terminal's Ctrl-C reaches the command and the lobby, and the server
    // ends by its input's end (or by the command's signals to the whole group while it waits).
    if (have_attr &&
        step(posix_spawn_file_actions_adddup2(&actions, pipes.control[0], 0), "its input") &&
        step(posix_spawn_file_actions_adddup2(&actions, log, 1), "its output") &&
        step(posix_spawn_file_actions_adddup2(&actions, log, 2), "its error output") &&
        step(posix_spawnattr_setsigmask(&attr, &signals.before), "its signal mask") &&
        step(posix_spawnattr_setsigdefault(&attr, &defaults), "its signals' actions") &&
        step(posix_spawnattr_setpgroup(&attr, 0), "its process group") &&
        step(posix_spawnattr_setflags(
                 &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP),
             "its attributes' flags"))
        error = posix_spawnp(&server.pid, "python3", &actions, &attr, argv.data(), environ);
    if (have_attr) posix_spawnattr_destroy(&attr);
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
    close(pipes.control[0]);
    close(pipes.ready[1]);
    close(log);
    if (failed)
        Fail("cannot set up the start of " + std::string(kCommand.server) + " (" + failed + ": " +
             Errno(error) + ")");
    if (error != 0) Fail("cannot start python3 (" + Errno(error) + ")");
    server.ended = static_cast<int>(syscall(SYS_pidfd_open, server.pid, 0));
    server.ready = pipes.ready[0];
    server.control = pipes.control[1];
    fcntl(server.ready, F_SETFL, O_NONBLOCK);
    if (server.ended < 0) {
        const int why = errno;
        kill(-server.pid, SIGKILL);
        waitpid(server.pid, nullptr, 0);
        Fail("cannot follow " + std::string(kCommand.server) + " (" + Errno(why) + ")");
    }
    return server;
}

long long MonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Ends the server and what is left of its group, and collects the server; its status. Its input
// is closed and its group sent SIGTERM; once the server has ended, or kServerEndMs on, whatever
// is left of its group is killed.
int EndServer(const Server& server) {
    close(server.control);
    // Signalled before the server is collected, so that its group's number names no other group.
    kill(-server.pid, SIGTERM);
    pollfd ended{server.ended, POLLIN, 0};
    const long long until = MonotonicMs() + kServerEndMs;
    int now_ended = 0;
    for (long long left; now_ended <= 0 && (left = until - MonotonicMs()) > 0;)
        now_ended = poll(&ended, 1, static_cast<int>(left));
    kill(-server.pid, SIGKILL);
    int status = 0;
    while (waitpid(server.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The port in the server's line "PORT n"; empty for any other line.
std::string PortIn(const std::string& line) {
    const std::string digits = line.substr(line.rfind("PORT ", 0) == 0 ? 5 : line.size());
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) > 65535)
        return "";
    return digits;
}

// The first line the server told, as the command's line shows it: printable, and cut short.
std::string Shown(const std::string& told) {
    const std::size_t end = std::min(told.find('\n'), told.size());
    std::string shown;
    for (std::size_t i = 0; i < std::min(end, kLongestLine); ++i) {
        const auto c = static_cast<unsigned char>(told[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return end > kLongestLine ? shown + "..." : shown;
}

// Copies what the server wrote to the command's stderr, all of it.
void SayServerLog() {
    const int fd = open(kCommand.log, O_RDONLY | O_CLOEXEC);
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
        if (write(2, buf, static_cast<std::size_t>(n)) != n) break;
    if (fd >= 0) close(fd);
}

// The port the server tells, however long it takes. A stop signal meanwhile ends the server and
// then the command by that signal; a server that ends or answers without a port ends the command
// with everything it wrote and the command's own line.
std::string WaitForPort(const StopSignals& signals, const Server& server) {
    std::string told;
    bool open = true;
    for (;;) {
        pollfd fds[] = {{signals.fd, POLLIN, 0},
                        {server.ended, POLLIN, 0},
                        {open ? server.ready : -1, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            const int why = errno;
            EndServer(server);
            Fail("cannot wait for " + std::string(kCommand.server) + " (" + Errno(why) + ")");
        }
        // The signal first: a Ctrl-C that also ended the server is the command's end, not the
        // server's failure.
        if (const int sig = TakeStopSignal(signals)) {
            EndServer(server);
            EndBy(sig);
        }
        // The pipe before the server's end: a line written before it ended still counts.
        const bool ended = fds[1].revents != 0;
        while (open && told.find('\n') == std::string::npos && told.size() <= kLongestLine) {
            char buf[64];
            const ssize_t n = read(server.ready, buf, sizeof buf);
            if (n <= 0) {
                open = n < 0 && (errno == EAGAIN || errno == EINTR);
                break;
            }
            told.append(buf, static_cast<std::size_t>(n));
        }
        const bool line = told.find('\n') != std::string::npos || told.size() > kLongestLine ||
                          (!open && !told.empty());
        if (line) {
            const std::string port = PortIn(told.substr(0, told.find('\n')));
            if (!port.empty()) return port;
        }
        if (!line && !ended) continue;
        // No port comes: the server has ended, or it told something else and is ended here.
        // Everything it wrote is why, then the command's own line says what came instead.
        const int status = EndServer(server);
        SayServerLog();
        const std::string server_name = kCommand.server;
        if (line) Fail(server_name + " told \"" + Shown(told) + "\" instead of its port");
        if (WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            const char* abbrev = sigabbrev_np(sig);
            Fail(server_name + " ended by signal " + std::to_string(sig) +
                 (abbrev ? std::string(" (SIG") + abbrev + ")" : std::string()) +
                 " before it told its port");
        }
        Fail(server_name + " ended with status " + std::to_string(WEXITSTATUS(status)) +
             " before it told its port");
    }
}

// Becomes the lobby (the process that started the command then holds the lobby's pid), with the
// mask the command started with and SIGPIPE's default action.
[[noreturn]] void BecomeLobby(const StopSignals& signals, const Server* server,
                              std::vector<std::string> args) {
    if (const int sig = TakeStopSignal(signals)) {
        if (server) EndServer(*server);
        EndBy(sig);
    }
    // The lobby holds the server's input open, and the server ends when it ends.
    if (server) fcntl(server->control, F_SETFD, 0);
    args.insert(args.begin(), "./lobby");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &signals.before, nullptr);
    execv("./lobby", argv.data());
    const int why = errno;
    signal(SIGPIPE, SIG_IGN);
    if (server) EndServer(*server);
    Fail("cannot run ./lobby (" + Errno(why) + ")");
}

}  // namespace

int main(int argc, char** argv) {
    // A broken pipe is an error of the write, not the command's end: an output nobody reads must
    // not keep it from ending its server or from saying why it fails.
    signal(SIGPIPE, SIG_IGN);
    KeepStandardDescriptorsOpen();
    const StopSignals signals = BlockStopSignals();
    const std::string zone = EnterZone();
    // One at a time in a zone: a second command finds the lock taken and leaves the running one
    // and its logs alone. The hall and the shop have a lock each: the two may run at once.
    TakeLock(zone);
    CheckZoneWritable(zone);
    std::vector<std::string> options(argv + 1, argv + argc);
    if (ServerLeftOut()) {
        SayWhenNoDisplay();
        BecomeLobby(signals, nullptr, options);
    }
    if (!OnPath("python3"))
        Fail("no python3 on the PATH: " + std::string(kCommand.server) + " cannot start");
    const int log = OpenServerLog(zone);
    const ServerPipes pipes = MakeServerPipes();
    SayWhenNoDisplay();
    const Server server = StartServer(signals, pipes, log);
    const std::string port = WaitForPort(signals, server);
    // The lobby's options: the server's port and the command's description's, then the command's
    // own, which win over them (a --server-port given to the command over the house's).
    std::vector<std::string> lobby{kCommand.port_option, port};
    lobby.insert(lobby.end(), kCommand.lobby_options.begin(), kCommand.lobby_options.end());
    options.insert(options.begin(), lobby.begin(), lobby.end());
    BecomeLobby(signals, &server, options);
}
