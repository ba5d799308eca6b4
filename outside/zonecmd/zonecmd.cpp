// zone/start and zone/shop: the member's two commands of the runtime tree, one program built once
// for each (QNV_ZONE_SHOP tells which). Each takes its zone's lock, starts its Python server
// stand-in (the house, or the shop server), waits for the port the server tells on a pipe, and
// becomes the stand-in lobby, given that port. The server reads a pipe that only the lobby holds
// open, so it ends with the lobby.
//
// Whatever moment the command is interrupted at, it leaves nothing behind: while it waits it
// takes its stop signals through a signalfd, ends the server it started and then ends by the same
// signal; its pipes are anonymous and its lock is a name, not a file.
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
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
};

#if QNV_ZONE_SHOP
constexpr Command kCommand{"shop",           "the shop",           "shop", "the shop server",
                           "shopserver.log", "QNV_SHOPSERVER_ARGS"};
#else
constexpr Command kCommand{"start",     "the hall",       "hall",
                           "the house", "gameserver.log", "QNV_GAMESERVER_ARGS"};
#endif

// How many names of the lock's series the command tries before it gives up on another user's
// holding them all.
constexpr int kLockNames = 8;

// The longest line the server's port comes in ("PORT 65535" and its line end, with room to spare).
constexpr std::size_t kLongestLine = 64;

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
// worst both give up).

std::string LockName(const struct stat& zone, int index) {
    std::string name = "qnv-zone/" + std::to_string(geteuid()) + "/" + std::to_string(zone.st_dev) +
                       ":" + std::to_string(zone.st_ino) + "/" + kCommand.lock;
    if (index > 0) name += "/" + std::to_string(index);
    return name;
}

// The inodes of the sockets bound to these abstract names, as /proc/net/unix lists them.
std::vector<std::string> BoundInodes(const std::vector<std::string>& names) {
    std::vector<std::string> inodes;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string field, inode, path;
        for (int i = 0; i < 6 && fields >> field; ++i) {
        }
        if (!(fields >> inode >> path) || path.empty() || path[0] != '@') continue;
        for (const auto& name : names)
            if (path.compare(1, std::string::npos, name) == 0) inodes.push_back(inode);
    }
    return inodes;
}

// Whether a process of the command's own user holds a socket bound to one of these names.
bool HeldByOwnUser(const std::vector<std::string>& names) {
    const std::vector<std::string> inodes = BoundInodes(names);
    if (inodes.empty()) return false;
    std::vector<std::string> links;
    for (const auto& inode : inodes)
        links.push_back("socket:[" + inode + "]");
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool held = false;
    for (dirent* entry; !held && (entry = readdir(proc));) {
        const std::string pid = entry->d_name;
        struct stat owner;
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            stat(("/proc/" + pid).c_str(), &owner) != 0 || owner.st_uid != geteuid())
            continue;
        const std::string fds = "/proc/" + pid + "/fd";
        DIR* folder = opendir(fds.c_str());
        if (!folder) continue;
        for (dirent* fd; !held && (fd = readdir(folder));) {
            char target[64];
            const ssize_t n = readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            const std::string link(target, static_cast<std::size_t>(n));
            for (const auto& wanted : links)
                held = held || link == wanted;
        }
        closedir(folder);
    }
    closedir(proc);
    return held;
}

[[noreturn]] void AlreadyRuns(const std::string& zone) {
    Fail(std::string(kCommand.what) + " already runs in " + zone + ": this " + kCommand.name +
         " leaves it alone");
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
            if (HeldByOwnUser(others)) AlreadyRuns(zone);
            return fd;
        }
        if (errno != EADDRINUSE)
            Fail("cannot take the lock of " + zone + " (" + Errno(errno) + ")");
        if (HeldByOwnUser({names[i]})) AlreadyRuns(zone);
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
    std::string folders = path ? path : "/bin:/usr/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(at, end - at);
        if (folder.empty()) folder = ".";
        const std::string file = folder + "/" + program;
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

#if !QNV_ZONE_SHOP
// Without a window system the table runs all the same, only unseen: say so once, and how to see
// it (QNV_DISPLAY=null asks for no window).
void SayWhenNoDisplay() {
    auto empty = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    const char* display = std::getenv("QNV_DISPLAY");
    if (empty("DISPLAY") && empty("WAYLAND_DISPLAY") && empty("SDL_VIDEODRIVER") &&
        !(display && std::strcmp(display, "null") == 0))
        std::fprintf(stderr,
                     "No display (DISPLAY is not set): the table runs unseen. To see it, start it "
                     "under a virtual X server: xvfb-run -a -s \"-screen 0 1024x768x24\" "
                     "scripts/run\n");
}
#endif

// ---- the server ----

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

Server StartServer(const StopSignals& signals, int log) {
    int control[2], ready[2];
    if (pipe2(control, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0)
        Fail("cannot make a pipe (" + Errno(errno) + ")");
    // The server writes its port to the pipe's end under its own number, which no other
    // descriptor of the server's takes; it is open in the server alone.
    fcntl(ready[1], F_SETFD, 0);
    const std::string ready_fd = std::to_string(ready[1]);
#if QNV_ZONE_SHOP
    std::vector<std::string> args{
        "python3",          SHOPSERVER_SCRIPT, "--port", "15962", "--link-constant-file",
        LINK_CONSTANT_FILE, "--ready-fd",      ready_fd};
#else
    // Any free port, the room's limits from the lobby's file.
    std::vector<std::string> args{"python3",
                                  GAMESERVER_SCRIPT,
                                  "--house",
                                  "--port",
                                  "0",
                                  "--lobby-ini",
                                  "lobby.ini",
                                  "--link-constant",
                                  LINK_CONSTANT_FILE,
                                  "--exit-on-stdin-eof",
                                  "--ready-fd",
                                  ready_fd};
#endif
    for (auto& word : ExtraOptions())
        args.push_back(word);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, control[0], 0);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_adddup2(&actions, log, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &signals.before);
    // A group of its own: the terminal's Ctrl-C reaches the command and the lobby, and the server
    // ends by its input's end (or the command's SIGTERM to the whole group while it waits).
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    Server server;
    const int error = posix_spawnp(&server.pid, "python3", &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(control[0]);
    close(ready[1]);
    close(log);
    if (error != 0) Fail("cannot start python3 (" + Errno(error) + ")");
    server.ended = static_cast<int>(syscall(SYS_pidfd_open, server.pid, 0));
    server.ready = ready[0];
    server.control = control[1];
    fcntl(server.ready, F_SETFL, O_NONBLOCK);
    if (server.ended < 0) {
        const int why = errno;
        kill(-server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        Fail("cannot follow " + std::string(kCommand.server) + " (" + Errno(why) + ")");
    }
    return server;
}

// Ends what is left of the server's group and collects the server; its status.
int EndServer(const Server& server) {
    // Signalled before the server is collected, so that its group's number names no other group.
    kill(-server.pid, SIGTERM);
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

// Copies what the server wrote to the command's stderr: its reason for ending.
void SayServerLog() {
    const int fd = open(kCommand.log, O_RDONLY | O_CLOEXEC);
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
        if (write(2, buf, static_cast<std::size_t>(n)) != n) break;
    if (fd >= 0) close(fd);
}

// The port the server tells, however long it takes. A stop signal meanwhile ends the server and
// then the command by that signal; a server that ends without a port ends the command with why.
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
        const int status = EndServer(server);
        if (ended && WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            const char* abbrev = sigabbrev_np(sig);
            Fail(std::string(kCommand.server) + " ended by signal " + std::to_string(sig) +
                 (abbrev ? std::string(" (SIG") + abbrev + ")" : std::string()) +
                 " before it told its port");
        }
        // Everything it wrote is why.
        SayServerLog();
        std::exit(1);
    }
}

// Becomes the lobby (the process that started the command then holds the lobby's pid), with the
// mask the command started with.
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
    sigprocmask(SIG_SETMASK, &signals.before, nullptr);
    execv("./lobby", argv.data());
    const int why = errno;
    if (server) EndServer(*server);
    Fail("cannot run ./lobby (" + Errno(why) + ")");
}

}  // namespace

int main(int argc, char** argv) {
    KeepStandardDescriptorsOpen();
    const StopSignals signals = BlockStopSignals();
    const std::string zone = EnterZone();
    // One at a time in a zone: a second command finds the lock taken and leaves the running one
    // and its logs alone. The hall and the shop have a lock each: the two may run at once.
    TakeLock(zone);
    CheckZoneWritable(zone);
    std::vector<std::string> options(argv + 1, argv + argc);
#if !QNV_ZONE_SHOP
    const char* house = std::getenv("QNV_GAMESERVER");
    if (house && std::strcmp(house, "0") == 0) {
        SayWhenNoDisplay();
        BecomeLobby(signals, nullptr, options);
    }
#endif
    if (!OnPath("python3"))
        Fail("no python3 on the PATH: " + std::string(kCommand.server) + " cannot start");
    const int log = OpenServerLog(zone);
#if !QNV_ZONE_SHOP
    SayWhenNoDisplay();
#endif
    const Server server = StartServer(signals, log);
    const std::string port = WaitForPort(signals, server);
#if QNV_ZONE_SHOP
    // The shop connects once and never again, so the lobby starts it only now. A --shop-port
    // given to the command wins over the server's.
    options.insert(options.begin(), {"--shop-port", port, "--start", "shop"});
#else
    // An --ini given to the command is still the file the lobby reads, all but its port (a
    // --server-port given to the command wins over the house's).
    options.insert(options.begin(), {"--server-port", port});
#endif
    BecomeLobby(signals, &server, options);
}
