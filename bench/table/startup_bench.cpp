// How long the hall takes to start: from the launch of the stand-in lobby (which starts the table
// client) until the table client has run its last start-up step. Each run uses a fresh copy of
// the runtime tree's settings and link folders; the table is ended after each run.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

// The pid the lobby logged for the program it started, or 0.
pid_t StartedPid(const fs::path& log) {
    std::string text = ReadFile(log);
    auto at = text.find("started pid=");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 12);
}

class Hall {
public:
    Hall() {
        root_ = fs::temp_directory_path() / ("qnv_bench_startup_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(QNV_ZONE, root_ / "zone", fs::copy_options::recursive);
        setenv("QNV_TRACE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QNV_BOX_LOG", (root_ / "boxes.log").c_str(), 1);
        if (!std::getenv("DISPLAY")) setenv("QNV_DISPLAY", "null", 1);
    }
    ~Hall() { fs::remove_all(root_); }

    // Launches the lobby and returns the seconds until the table's start-up is complete
    // (negative when it did not complete within a minute).
    double Run() {
        const fs::path zone = root_ / "zone";
        fs::remove_all(root_ / "link");
        fs::remove_all(root_ / "config");
        fs::create_directories(root_ / "link");
        fs::permissions(root_ / "link", fs::perms::owner_all);
        setenv("QNV_LINK_DIR", (root_ / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        const fs::path trace = root_ / "trace.txt";
        fs::remove(trace);
        fs::remove(zone / "lobby.log");

        std::string script = "exec ./start 2>\"$0\" >/dev/null";
        std::string tracePath = trace.string();
        char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), script.data(),
                        tracePath.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, zone.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

        const double start = Now();
        pid_t lobby = 0;
        int rc = posix_spawn(&lobby, "/bin/sh", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        double seconds = -1;
        while (Now() - start < 60) {
            if (ReadFile(trace).find("start-up complete") != std::string::npos) {
                seconds = Now() - start;
                break;
            }
            usleep(2000);
        }
        // End the table; the lobby ends with it.
        if (pid_t table = StartedPid(zone / "lobby.log")) kill(table, SIGTERM);
        kill(lobby, SIGTERM);
        int status = 0;
        waitpid(lobby, &status, 0);
        return seconds;
    }

private:
    fs::path root_;
};

void BM_LobbyLaunchToLoadedTable(benchmark::State& state) {
    static Hall hall;
    for (auto _ : state) {
        double seconds = hall.Run();
        if (seconds < 0) {
            state.SkipWithError("the table did not finish its start-up");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_LobbyLaunchToLoadedTable)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
