// A second process for the lobby link tests. It owns one window (class "LinkPeer", title from
// argv[1]), takes commands on stdin and answers on stdout, one line each:
//   find CLASS TITLE        -> "found ID"
//   child CLASS TITLE       -> starts a copy of this program that prints "found ID" of its own
//                              search on the same output, then "child ended STATUS"
//   stoppingchild CLASS TITLE -> the same, but the copy first stops this program wholly (it
//                              answers nothing until it is continued) and prints "asking"
//   send ID DATA TEXT       -> "result R" or "result none" (wparam = own window)
//   destroy                 -> "destroyed"
//   quit
// Copy-data it receives, by dwData:
//   1 sends {2, "from B"} back to the window in wparam and returns 100 + that result
//   3 returns 33;  4 hangs for a minute;  5 returns a hash of the bytes;
//   8 returns the sending process id
// "instance NAME [LOBBY TITLE]" instead runs the single-instance hand-over: a second copy waits
// for a first copy that is ending and prints "second N" (it handed over; N = whether the first
// copy was reached) or "timed out"; the first copy (also one that became first by waiting)
// prints "first ID", then waits for msg::kActivate and prints "activated WPARAM". Given a lobby
// (the process LOBBY, whose window of class "LinkPeer" is titled TITLE), the first copy records
// it and checks it every 50 ms, as the programs check their lobby: once it has gone it
// prints "lobby gone" and ends. "search CLASS TITLE" prints "found ID" and ends;
// "stopping-search CLASS TITLE" stops the process that started it first.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "bounded_wait.h"
#include "command_lines.h"
#include "plat/instance.h"
#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/window.h"
#include "started_process.h"

namespace {

plat::WindowId g_self = 0;
const char* g_program = nullptr;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

long Hash(const unsigned char* p, std::uint32_t n) {
    std::uint32_t h = 2166136261u;
    for (std::uint32_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return static_cast<long>(h & 0x7FFFFFFF);
}

plat::LResult OnCopyData(plat::WParam wparam, const plat::CopyData& cd) {
    switch (cd.data) {
        case 1: {
            static const char kText[] = "from B";
            auto r = plat::SendCopyData(static_cast<plat::WindowId>(wparam), g_self,
                                        plat::CopyData{2, kText, sizeof kText - 1});
            return 100 + r.value_or(-1000);
        }
        case 3:
            return 33;
        case 4:
            sleep(60);
            return 4;
        case 5:
            return Hash(static_cast<const unsigned char*>(cd.bytes), cd.size);
        case 8:
            return static_cast<plat::LResult>(plat::CopyDataSenderProcess());
        default:
            return -1;
    }
}

void Command(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "find") {
        std::string cls, title;
        in >> cls >> title;
        Say("found " + std::to_string(plat::FindWindow(cls, title)));
    } else if (word == "send") {
        unsigned long id = 0, data = 0;
        std::string text;
        in >> id >> data >> text;
        auto r = plat::SendCopyData(
            static_cast<plat::WindowId>(id), g_self,
            plat::CopyData{data, text.data(), static_cast<std::uint32_t>(text.size())});
        Say(r ? "result " + std::to_string(*r) : std::string("result none"));
    } else if (word == "child" || word == "stoppingchild") {
        std::string cls, title;
        in >> cls >> title;
        // The child shares this program's output and none of its input.
        const char* mode = word == "child" ? "search" : "stopping-search";
        const char* argv[] = {g_program, mode, cls.c_str(), title.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, g_program, &actions, nullptr,
                                   const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = -1;
        if (rc == 0) waitpid(pid, &status, 0);
        Say("child ended " +
            std::to_string(rc == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    } else if (word == "destroy") {
        plat::DestroyWindow(g_self);
        Say("destroyed");
    } else if (word == "quit") {
        plat::PostQuitMessage(0);
    }
}

int RunInstance(const char* name, std::uint32_t lobby, const char* lobby_title) {
    plat::SingleInstance instance(name);
    switch (instance.AwaitEndingFirst(testing_support::kHangMs)) {
        case plat::SingleInstance::Wait::kHandOver:
            Say("second " + std::to_string(instance.BringFirstForward() ? 1 : 0));
            return 0;
        case plat::SingleInstance::Wait::kTimedOut:
            Say("timed out");
            return 0;
        case plat::SingleInstance::Wait::kFirst:
            break;
    }
    plat::WindowId w = plat::CreateWindow({"InstancePeer", name, 0}, [](const plat::Message& m) {
        if (m.id == plat::msg::kActivate) {
            Say("activated " + std::to_string(m.wparam));
            plat::PostQuitMessage(0);
        }
        return plat::LResult{0};
    });
    instance.RecordMainWindow(w);
    std::unique_ptr<plat::HeldWindowCheck> check;
    if (lobby != 0) {
        instance.RecordLobby(lobby);
        check = std::make_unique<plat::HeldWindowCheck>(
            lobby, "LinkPeer", lobby_title, [](plat::HeldWindowCheck::Answer answer) {
                if (answer != plat::HeldWindowCheck::Answer::kGone) return;
                Say("lobby gone");
                plat::PostQuitMessage(0);
            });
        plat::SetTimer(w, 1, 50, [&check](plat::WindowId, std::uint32_t) { check->Ask(); });
    }
    Say("first " + std::to_string(w));
    return plat::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    g_program = argv[0];
    if (argc >= 3 && std::strcmp(argv[1], "instance") == 0)
        return argc >= 5
                   ? RunInstance(argv[2],
                                 static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                                 argv[4])
                   : RunInstance(argv[2], 0, "");
    if (argc >= 4 && std::strcmp(argv[1], "search") == 0) {
        Say("found " + std::to_string(plat::FindWindow(argv[2], argv[3])));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "stopping-search") == 0) {
        const pid_t starter = getppid();
        if (kill(starter, SIGSTOP) != 0 ||
            !testing_support::Within(
                testing_support::kHangMs,
                [starter] { return testing_support::AllThreadsStopped(starter); }, 1))
            return 3;
        Say("asking");
        Say("found " + std::to_string(plat::FindWindow(argv[2], argv[3])));
        return 0;
    }
    const char* title = argc >= 2 ? argv[1] : "peer";
    g_self = plat::CreateWindow({"LinkPeer", title, 0}, [](const plat::Message& m) {
        if (m.id == plat::msg::kCopyData)
            return OnCopyData(m.wparam, *reinterpret_cast<const plat::CopyData*>(m.lparam));
        return plat::LResult{0};
    });
    if (!g_self || !plat::StartLobbyLink()) return 2;

    testing_support::ReadCommandLines(Command);
    Say("ready " + std::to_string(g_self));
    return plat::RunMessageLoop();
}
