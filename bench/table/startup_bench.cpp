// How long the table client takes from its own launch until the member is seated: the game
// server's stand-in and the stand-in lobby are started first, outside the clock; then the
// clock runs from the start of the table client (as the lobby starts it: in its folder, with
// "-join -room R1") until its trace says the member's seat type is known. Each repetition uses
// a fresh server and lobby and fresh settings and link folders; the table is ended after it.
// The counters give the table's own processor time at that moment (user and system).
//
// Run it under an X server for a real window (xvfb-run), or without one for the null display.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime_tree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kSeated = "seats: own type 4";

// Seconds on the monotonic clock (<chrono> does not build with the CP950 execution charset).
double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child process with a pipe to its standard input (closing it ends the stand-ins) and one from
// its standard output; or, given a file, its standard error goes there and its output nowhere.
struct Child {
    pid_t pid = 0;
    int in = -1;
    int out = -1;

    bool Start(const std::vector<std::string>& args, const fs::path& folder,
               const fs::path& err_file = {}) {
        int to[2], from[2];
        if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_adddup2(&actions, to[0], 0);
        if (err_file.empty()) {
            posix_spawn_file_actions_adddup2(&actions, from[1], 1);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(to[0]);
        close(from[1]);
        in = to[1];
        out = from[0];
        return rc == 0;
    }
    // The first line of its standard output that starts with prefix ("" when it ended first).
    std::string LineStarting(const std::string& prefix) {
        std::string line;
        char c;
        while (read(out, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.rfind(prefix, 0) == 0) return line;
            line.clear();
        }
        return "";
    }
    // Asks it to end (its input closes, then SIGTERM, then SIGKILL) and waits for it.
    void End(bool term) {
        if (in >= 0) close(in);
        in = -1;
        if (pid > 0 && term) kill(pid, SIGTERM);
        for (int i = 0; pid > 0 && i < 300; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) pid = 0;
            if (pid > 0) usleep(10000);
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
        if (out >= 0) close(out);
        out = -1;
    }
};

// Processor seconds (user, system) of a process so far.
std::pair<double, double> CpuOf(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string f;
    double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) user = std::stoull(f);
        if (i == 15) system = std::stoull(f);
    }
    return {static_cast<double>(user) / ticks, static_cast<double>(system) / ticks};
}

class Hall {
public:
    Hall() {
        root_ = fs::temp_directory_path() / ("qnv_bench_startup_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        testing_support::CopyRuntimeTree(QNV_ZONE, root_ / "zone");
        setenv("QNV_TRACE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QNV_BOX_LOG", (root_ / "boxes.log").c_str(), 1);
        if (!std::getenv("DISPLAY")) setenv("QNV_DISPLAY", "null", 1);
    }
    ~Hall() { fs::remove_all(root_); }

    struct Result {
        double seconds = -1;
        double user = 0, system = 0;
    };

    // Starts the server and the lobby, then times the table from its start until seated.
    Result Run() {
        Result r;
        const fs::path zone = root_ / "zone";
        fs::remove_all(root_ / "link");
        fs::remove_all(root_ / "config");
        fs::create_directories(root_ / "link");
        fs::permissions(root_ / "link", fs::perms::owner_all);
        setenv("QNV_LINK_DIR", (root_ / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);

        Child server, lobby, table;
        if (!server.Start({"python3", QNV_GAMESERVER, "--link-constant", QNV_LINK_CONSTANT_FILE,
                           "--script", QNV_DEMO_SCRIPT, "--timeout", "600", "--exit-on-stdin-eof"},
                          zone))
            return r;
        const std::string port = server.LineStarting("PORT ");
        if (port.empty() || !WriteIni(zone, port.substr(5))) {
            server.End(true);
            return r;
        }
        if (lobby.Start({"./lobby", "--ini", "bench.ini", "--start", "none"}, zone) &&
            !lobby.LineStarting("ready").empty()) {
            const fs::path trace = root_ / "trace.txt";
            const double start = Now();
            if (table.Start({"./vxk40217", "-join", "-room", "R1"}, zone / "vxk40217", trace)) {
                while (Now() - start < 60) {
                    if (ReadFile(trace).find(kSeated) != std::string::npos) {
                        r.seconds = Now() - start;
                        std::tie(r.user, r.system) = CpuOf(table.pid);
                        break;
                    }
                    usleep(1000);
                }
            }
        }
        table.End(true);
        lobby.End(true);
        server.End(false);
        return r;
    }

private:
    // The zone's lobby.ini with the server's port and no program of its own to start.
    static bool WriteIni(const fs::path& zone, const std::string& port) {
        std::istringstream in(ReadFile(zone / "lobby.ini"));
        std::ofstream out(zone / "bench.ini", std::ios::binary);
        std::string line, section;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') section = line.substr(0, line.find(']') + 1);
            if (section == "[User]" && line.rfind("ServerPort=", 0) == 0)
                line = "ServerPort=" + port;
            if (section == "[Lobby]" && line.rfind("Start=", 0) == 0) line = "Start=none";
            out << line << '\n';
        }
        return static_cast<bool>(out);
    }

    fs::path root_;
};

void BM_TableLaunchToSeated(benchmark::State& state) {
    static Hall hall;
    for (auto _ : state) {
        Hall::Result r = hall.Run();
        if (r.seconds < 0) {
            state.SkipWithError("the member was not seated");
            break;
        }
        state.SetIterationTime(r.seconds);
        state.counters["table_cpu_ms"] = (r.user + r.system) * 1000;
        state.counters["table_system_ms"] = r.system * 1000;
    }
}
BENCHMARK(BM_TableLaunchToSeated)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
