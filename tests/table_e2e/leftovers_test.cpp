// What a run of the hall leaves in the build's runtime tree never reaches a test: the copy a
// test runs in holds only what the build laid out, and the only process a test signals is one
// its own child started and that still runs the program the test expects; a stale log naming
// another process (or a pid the system cannot assign) is never acted on. A look at what the
// test's children left running leaves the status of the test's own children to the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bounded_wait.h"
#include "child_process.h"
#include "command_run.h"
#include "runtime_tree.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::StartedProcess;

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(RuntimeTreeCopy, LeavesOutWhatARunWroteAndKeepsWhatTheBuildLaidOut) {
    testing_support::TempFolder temp;
    const fs::path built = fs::path(temp.path()) / "zone";
    const std::vector<std::string> laid_out = {"lobby",
                                               "lobby.ini",
                                               "start",
                                               "shop",
                                               "libQnvRes.so",
                                               "vxk40217/vxk40217",
                                               "vxk40217/resource/back.wad",
                                               "vxk40217/sound/bj_draw.wav",
                                               "QNVClient/QNVClient",
                                               "QNVClient/ShopResource/dlgshop.ini"};
    // lobby-run.ini: the copy of lobby.ini that the start command of older builds wrote.
    const std::vector<std::string> left_by_a_run = {
        "lobby.log",          "gameserver.log",      "shopserver.log",      "qnvrun.dat",
        "lobby-run.ini",      "Picture/R70000.bmp",  "vxk40217/ErrMsg.TXT", "vxk40217/old.log",
        "vxk40217/log/a.txt", "QNVClient/ErrMsg.TXT"};
    for (const auto& f : laid_out)
        Write(built / f, f);
    for (const auto& f : left_by_a_run)
        Write(built / f, "started pid=4194304 program=elsewhere\n");

    const fs::path copy = fs::path(temp.path()) / "copy";
    testing_support::CopyRuntimeTree(built, copy);
    for (const auto& f : laid_out) {
        EXPECT_TRUE(fs::exists(copy / f)) << f;
    }
    for (const auto& f : left_by_a_run)
        EXPECT_FALSE(fs::exists(copy / f)) << f;
    // The screenshot folder stays, empty, as the build lays it out.
    EXPECT_TRUE(fs::is_directory(copy / "Picture"));
}

fs::path SleepProgram() {
    std::string path;
    testing_support::Shell("command -v sleep", &path);
    return fs::canonical(path.substr(0, path.find('\n')));
}

// A shell of the test's own that starts a sleeper, as the lobby starts the table; the shell says
// the sleeper's pid. The sleeper is taken once it runs sleep: until then it is a copy of the
// shell.
struct Starter {
    Starter() : shell({"/bin/sh", "-c", "sleep 60 & echo $!; wait"}) {
        auto line = shell.ReadLine(testing_support::kHangMs);
        if (!line) return;
        const pid_t pid = std::stoi(*line);
        const fs::path exe = "/proc/" + std::to_string(pid) + "/exe", sleep = SleepProgram();
        std::error_code error;
        if (testing_support::Within(
                testing_support::kHangMs, [&] { return fs::equivalent(exe, sleep, error); }, 10))
            sleeper = pid;
    }
    ChildProcess shell;
    pid_t sleeper = 0;
};

TEST(StartedProcess, OnlyTheChildOfTheTestsOwnProcessRunningTheExpectedProgramIsTaken) {
    Starter starter;
    ASSERT_GT(starter.sleeper, 0);
    const pid_t parent = starter.shell.pid();

    struct Case {
        const char* name;
        pid_t parent;
        pid_t pid;
        fs::path program;
    };
    const Case refused[] = {
        {"a pid the system cannot assign", parent, 4194304 + 1, SleepProgram()},
        {"no pid", parent, 0, SleepProgram()},
        {"another parent's process", getpid(), starter.sleeper, SleepProgram()},
        {"another program", parent, starter.sleeper, "/bin/sh"},
        {"the parent itself", parent, parent, SleepProgram()},
        {"a process the test did not start", parent, 1, SleepProgram()},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(StartedProcess::ChildOf(c.parent, c.pid, c.program)) << c.name;

    auto sleeper = StartedProcess::ChildOf(parent, starter.sleeper, SleepProgram());
    ASSERT_TRUE(sleeper);
    EXPECT_EQ(sleeper->pid(), starter.sleeper);
    EXPECT_TRUE(sleeper->Running());
    ASSERT_TRUE(sleeper->Signal(SIGKILL));
    // The shell collects it and ends; the sleeper is then gone for good, and nothing else can be
    // signalled in its name.
    ASSERT_TRUE(starter.shell.Wait(testing_support::kHangMs).has_value());
    EXPECT_FALSE(sleeper->Running());
    EXPECT_FALSE(sleeper->Signal(SIGKILL));
}

// A process that ends and is collected between the opening of its stat and the reading of it
// (as the test's own children do while the test looks for what they left running) reads as
// none, not as an error that ends the test.
TEST(ProcessStat, OfAProcessCollectedWhileItIsReadIsNone) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    const std::string path = "/proc/" + std::to_string(child) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(testing_support::ProcessStatFrom(fd), std::nullopt);
    close(fd);
    EXPECT_EQ(testing_support::ReadProcessStat(child), std::nullopt);
    // The test's own, read the same way, is whole.
    const auto own = testing_support::ReadProcessStat(getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->parent, getppid());
    EXPECT_EQ(own->state, 'R');
}

// What the test's children left running is found (as a subreaper the test inherits it), and a
// child of the test's that has ended is not among it: its status stays for the test to read.
TEST(LeftRunning, FindsWhatChildrenLeftAndLeavesTheStatusOfTheTestsOwnChildToIt) {
    ASSERT_TRUE(testing_support::BecomeSubreaper());
    const struct {
        const char* what;
        const char* script;
        int status;  // as waitpid gives it
        std::size_t left;
    } cases[] = {
        {"an exit", "exit 3", 3 << 8, 0},
        {"a signal", "kill -TERM $$", SIGTERM, 0},
        {"an exit that leaves a sleeper running", "sleep 60 & exit 4", 4 << 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_support::EndLeftRunning end;
        ChildProcess child({"/bin/sh", "-c", c.script});
        ASSERT_TRUE(testing_support::Within(testing_support::kHangMs, [&] {
            const auto stat = testing_support::ReadProcessStat(child.pid());
            return stat && stat->state == 'Z';
        }));
        EXPECT_EQ(testing_support::LeftRunning().size(), c.left);
        EXPECT_TRUE(testing_support::NoneLeftRunning(0) == (c.left == 0));
        const auto status = child.Wait(0);
        ASSERT_TRUE(status) << "the look collected the test's own child";
        EXPECT_EQ(*status, c.status);
    }
}

// The program a zone's last run started: lobbies that write one log one after another name
// themselves on each line, and lines that name none are one lobby's; a run that started nothing
// leaves the one before.
TEST(LobbyLog, NamesTheProcessTheLastLobbyStartedFirstAndItsEnd) {
    const std::string log =
        "22:19:13.097 open window=7150593\n"
        "22:19:13.099 started pid=7152 program=/zone/vxk40217/vxk40217 folder=/zone args=\"\"\n"
        "22:19:20.001 ended pid=71520 status=0\n";
    const struct {
        const char* what;
        std::string log;
        pid_t started;
    } cases[] = {
        {"one lobby naming none", log, 7152},
        {"nothing started", "open window=1\n", 0},
        {"two started by one lobby naming none",
         "1 started pid=7152 program=a\n2 started pid=7160 program=a\n", 7152},
        {"two runs",
         "22:19:13.097 [7001] open window=7150593\n"
         "22:19:13.099 [7001] started pid=7152 program=/zone/QNVClient/QNVClient args=\"[x]\"\n"
         "22:19:13.100 [7001] stop signal\n"
         "22:19:20.001 [7160] open window=7334913\n"
         "22:19:20.002 [7160] started pid=7246 program=/zone/QNVClient/QNVClient args=\"\"\n"
         "22:19:20.003 [7160] started pid=7250 program=/zone/QNVClient/QNVClient args=\"\"\n",
         7246},
        {"the last run started nothing",
         "22:19:13.099 [7001] started pid=7152 program=a\n22:19:20.001 [7160] open window=1\n",
         7152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testing_support::StartedPid(c.log), c.started);
    }
    EXPECT_FALSE(testing_support::EndedIn(log, 7152));
    EXPECT_TRUE(testing_support::EndedIn(log, 71520));
    EXPECT_FALSE(testing_support::EndedIn(log, 0));
}

}  // namespace
