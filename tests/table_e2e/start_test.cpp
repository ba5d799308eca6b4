// The hall's start command (the run command ends in it) when the house cannot read the zone's
// lobby.ini: the house says which file and why in one line and ends, and the command, which
// waits for the house's port, ends at once with that line and a failure, leaving nothing running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "plat/files.h"
#include "runtime_tree.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempFolder;

// The test's children that still run besides the one it holds: as a subreaper the test inherits
// whatever its children leave behind. Those that have ended are collected first.
std::vector<pid_t> LeftRunning() {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const auto stat = testing_support::ReadProcessStat(pid);
        if (stat && stat->parent == getpid()) found.push_back(pid);
    }
    return found;
}

// At the end of a case, failed or not, whatever its children left running ends: by then each is
// the test's own child.
struct EndLeftRunning {
    ~EndLeftRunning() {
        for (pid_t pid : LeftRunning()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(Start, ALobbyFileTheHouseCannotReadEndsTheHallAtOnceWithItsReason) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to /dev/zero",
         [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         "not a regular file"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
         "Is a directory"},
        {"a link loop", [](const std::string& p) { ASSERT_EQ(symlink("lobby.ini", p.c_str()), 0); },
         "Too many levels of symbolic links"},
        {"a file over 1 MiB",
         [](const std::string& p) {
             ASSERT_TRUE(plat::WriteFileAtomic(p, std::string((1u << 20) + 1, ';')));
         },
         "larger than 1048576 bytes"},
        {"nothing", [](const std::string&) {}, "No such file or directory"},
    };
    // The house as the run command starts it, without a window for the table it never reaches.
    unsetenv("QNV_GAMESERVER");
    unsetenv("QNV_GAMESERVER_ARGS");
    setenv("QNV_DISPLAY", "null", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const fs::path zone = fs::path(temp.path()) / "zone";
        testing_support::CopyRuntimeTree(QNV_ZONE, zone);
        setenv("QNV_LINK_DIR", (fs::path(temp.path()) / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fs::path(temp.path()) / "config").c_str(), 1);
        const std::string ini = (fs::canonical(zone) / "lobby.ini").string();
        fs::remove(ini);
        c.make(ini);
        if (HasFatalFailure()) return;

        const std::string errors = temp.path() + "/errors.txt";
        const EndLeftRunning end;
        ChildProcess start({"/bin/sh", "-c", "exec ./start 2>\"$0\"", errors}, zone.string());
        const auto status = start.Wait(6000);
        ASSERT_TRUE(status) << "the start command waits on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
        EXPECT_EQ(plat::ReadWholeFile(errors).value_or("(none)"),
                  "gameserver: cannot read " + ini + " (" + c.why + ")\n");
        EXPECT_EQ(LeftRunning(), std::vector<pid_t>{});
        EXPECT_FALSE(fs::exists(zone / "lobby.log"));
    }
}

}  // namespace
