// The table client as a program, without a window: how it reads its start-up command (its
// arguments, else the start-up file the lobby writes), the boxes it refuses with, and the logs
// it clears in its own folder; and, with the shop, that a standard error nobody reads any more
// ends neither program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "bounded_wait.h"
#include "child_process.h"
#include "runtime_tree.h"
#include "table_e2e_support.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::ReadFile;
using testing_support::ChildProcess;
using testing_support::TempFolder;

// The table's caption as the box log writes it (UTF-8; the program's own text is CP950).
const std::string kCaptionUtf8 = reinterpret_cast<const char*>(u8"OstrelＢＪ館");

class TableProgram : public ::testing::Test {
protected:
    void SetUp() override {
        zone_ = fs::path(temp_.path()) / "zone";
        fs::create_directories(zone_ / "vxk40217");
        fs::copy_file(fs::path(QNV_ZONE) / "vxk40217" / "vxk40217", Program());
        fs::create_directories(fs::path(temp_.path()) / "link");
        fs::permissions(fs::path(temp_.path()) / "link", fs::perms::owner_all);
        setenv("QNV_LINK_DIR", (fs::path(temp_.path()) / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fs::path(temp_.path()) / "config").c_str(), 1);
        setenv("QNV_BOX_LOG", Boxes().c_str(), 1);
        setenv("QNV_DISPLAY", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    fs::path Program() const { return zone_ / "vxk40217" / "vxk40217"; }
    fs::path Boxes() const { return fs::path(temp_.path()) / "boxes.log"; }

    // Runs the program from another folder; its exit code.
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {Program().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess p(argv, temp_.path());
        auto status = p.Wait(testing_support::kHangMs);
        EXPECT_TRUE(status.has_value());
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    // Runs a program from another folder with its standard error a pipe whose reader is gone,
    // as a terminal closed under it leaves it, and SIGPIPE at its default action whatever the
    // test's own runner ignores; its status (as from waitpid) once it ended.
    std::optional<int> RunWithoutAReader(const fs::path& program,
                                         const std::vector<std::string>& args) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
        close(ends[0]);
        std::vector<std::string> words = {program.string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, temp_.path().c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &pipe_signal);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (failed) return std::nullopt;
        int status = 0;
        if (testing_support::Within(testing_support::kHangMs,
                                    [&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            return status;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }

    TempFolder temp_;
    fs::path zone_;
};

TEST_F(TableProgram, RefusesABadStartWithTheRightBox) {
    const struct {
        std::vector<std::string> args;
        const char* file;  // the start-up file's content, or null for none
        const char* box;   // UTF-8, as the box log writes it
    } cases[] = {
        {{"-join", "R1"}, nullptr, "There is No ROOM NAME in command!!"},
        {{"-create", "-room"}, nullptr, "There is No ROOM NAME in command!!"},
        {{}, nullptr, "Command-Line is Null!!"},
        {{"-JOIN", "-room", "R1"}, "", "Command-Line is Null!!"},
        {{}, "-room R1\r\n", "Command-Line Format is wrong"},
        {{}, "-match -room\n", "There is No ROOM NAME in command!!"},
    };
    for (const auto& c : cases) {
        fs::remove(zone_ / "qnvrun.dat");
        if (c.file) std::ofstream(zone_ / "qnvrun.dat", std::ios::binary) << c.file;
        fs::remove(Boxes());
        EXPECT_EQ(Run(c.args), 1);  // the member was never seated
        EXPECT_EQ(ReadFile(Boxes()), kCaptionUtf8 + "\t" + c.box + "\t1\n")
            << ::testing::PrintToString(c.args);
    }
}

TEST_F(TableProgram, StartsFromTheStartUpFileAndClearsItsLogs) {
    // A valid start without a lobby ends quietly at the frame's creation, with a failure since
    // the member was never seated; on its way the program clears the logs of its own folder, and
    // only there.
    std::ofstream(zone_ / "qnvrun.dat", std::ios::binary) << "-match -room R2 more\n";
    const fs::path game = zone_ / "vxk40217";
    std::ofstream(game / "old.log") << "x";
    std::ofstream(game / "keep.txt") << "x";
    fs::create_directories(game / "log" / "deeper");
    std::ofstream(game / "log" / "deeper" / "a.txt") << "x";
    std::ofstream(zone_ / "lobby.log") << "x";
    std::ofstream(fs::path(temp_.path()) / "elsewhere.log") << "x";  // the working folder
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(ReadFile(Boxes()), "");
    EXPECT_FALSE(fs::exists(game / "old.log"));
    EXPECT_FALSE(fs::exists(game / "log"));
    EXPECT_TRUE(fs::exists(game / "keep.txt"));
    EXPECT_TRUE(fs::exists(zone_ / "lobby.log"));
    EXPECT_TRUE(fs::exists(fs::path(temp_.path()) / "elsewhere.log"));
}

// Started by the lobby, the table stops at its room's background when the picture archive is
// missing or damaged: no box, but a failure status and one line on standard error that names
// the file, also without the trace.
TEST_F(TableProgram, AMissingRequiredFileEndsTheStartWithAFailureAndOneLine) {
    const fs::path zone = fs::path(temp_.path()) / "hall";
    testing_support::CopyRuntimeTree(QNV_ZONE, zone);
    std::ofstream(zone / "lobby.ini", std::ios::binary)
        << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
           "ExitWithProgram=1\nLog=lobby.log\n";
    const fs::path archive = zone / "vxk40217" / "resource" / "back.wad";
    for (const char* damage : {"missing", "damaged"}) {
        SCOPED_TRACE(damage);
        fs::remove(archive);
        if (std::string(damage) == "damaged")
            std::ofstream(archive, std::ios::binary) << "not an archive at all";
        fs::remove(zone / "lobby.log");
        fs::remove(Boxes());
        const fs::path errors = fs::path(temp_.path()) / "stderr.txt";
        ChildProcess lobby({"/bin/sh", "-c", "exec ./lobby 2>\"$0\"", errors.string()},
                           zone.string());
        ASSERT_TRUE(lobby.started());
        auto status = lobby.Wait(testing_support::kHangMs);
        ASSERT_TRUE(status.has_value());
        const std::string log = ReadFile(zone / "lobby.log");
        EXPECT_NE(log.find("ended pid="), std::string::npos) << log;
        EXPECT_NE(log.find(" status=1"), std::string::npos) << log;
        const std::string said = ReadFile(errors);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("resource/back.wad"), std::string::npos) << said;
        EXPECT_EQ(ReadFile(Boxes()), "");
    }
}

// With the trace on and its standard error gone, the table and the shop write their trace lines
// into a pipe nobody reads: each write fails, and the program ends by its own path (the table
// without a lobby with a failure, the shop with its box), not by SIGPIPE.
TEST_F(TableProgram, AStandardErrorNobodyReadsEndsNeitherProgram) {
    const fs::path shop = zone_ / "QNVClient" / "QNVClient";
    fs::create_directories(shop.parent_path());
    fs::copy_file(fs::path(QNV_ZONE) / "QNVClient" / "QNVClient", shop);
    setenv("QNV_TRACE", "1", 1);
    const struct {
        const char* what;
        fs::path program;
        std::vector<std::string> args;
        int status;
        std::string box;  // the box log's content
    } cases[] = {
        {"the table", Program(), {"-join", "-room", "R1"}, 1, ""},
        {"the shop", shop, {}, 0, "QNVClient\tPlz Run QNVNEW.exe\t1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Boxes());
        const auto status = RunWithoutAReader(c.program, c.args);
        ASSERT_TRUE(status.has_value());
        EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.status) << *status;
        EXPECT_EQ(ReadFile(Boxes()), c.box);
    }
}

}  // namespace
