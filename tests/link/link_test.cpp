// The lobby link and the single-instance lock between real processes.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/child_process.h"
#include "../common/started_process.h"
#include "link/link_internal.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/instance.h"
#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/window.h"

namespace {

using testing_support::AllThreadsStopped;
using testing_support::ChildProcess;
using testing_support::TempFolder;

constexpr std::uint32_t kPing = plat::msg::kUser + 7;

// Every test gets its own runtime folder, so that parallel tests never see each other.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        setenv("QNV_LINK_DIR", folder_.path().c_str(), 1);
        plat::StopLobbyLink();
    }
    void TearDown() override {
        plat::link::SetPeerUidProbe(nullptr);
        plat::StopLobbyLink();
        plat::Message m;
        while (plat::PeekMessage(&m))
            plat::DispatchMessage(m);
    }

    // Starts the peer program and waits for its window.
    std::unique_ptr<ChildProcess> StartPeer(const std::string& title, plat::WindowId* window) {
        auto peer = std::make_unique<ChildProcess>(std::vector<std::string>{LINK_PEER, title});
        EXPECT_TRUE(peer->started());
        auto line = peer->ReadLine();
        EXPECT_TRUE(line && line->rfind("ready ", 0) == 0) << line.value_or("(nothing)");
        *window =
            line ? static_cast<plat::WindowId>(std::strtoul(line->c_str() + 6, nullptr, 10)) : 0;
        return peer;
    }

    std::string SocketOf(pid_t pid) const {
        return folder_.path() + "/" + std::to_string(pid) + ".sock";
    }

    TempFolder folder_;
};

// A window of the test process whose copy-data handler the test sets.
struct TestWindow {
    std::function<plat::LResult(plat::WParam, const plat::CopyData&)> on_copy;
    std::vector<std::uint32_t> posted;
    plat::WindowId id = 0;

    explicit TestWindow(const char* title = "test", const char* cls = "LinkTest") {
        id = plat::CreateWindow({cls, title, 0}, [this](const plat::Message& m) {
            if (m.id == plat::msg::kCopyData && on_copy)
                return on_copy(m.wparam, *reinterpret_cast<const plat::CopyData*>(m.lparam));
            if (m.id != plat::msg::kCreate && m.id != plat::msg::kDestroy) posted.push_back(m.id);
            return plat::LResult{0};
        });
    }
    ~TestWindow() { plat::DestroyWindow(id); }
};

std::string Text(const plat::CopyData& cd) {
    return std::string(static_cast<const char*>(cd.bytes), cd.size);
}

TEST_F(LinkTest, FindsLocalWindowsFirstThenOtherProcesses) {
    TestWindow mine("same");
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("same", &peer_window);
    ASSERT_NE(peer_window, 0u);
    EXPECT_EQ(plat::WindowProcess(peer_window), static_cast<std::uint32_t>(peer->pid()));

    EXPECT_EQ(plat::FindWindow("LinkTest", "same"), mine.id);
    EXPECT_EQ(plat::FindWindow("LinkPeer", "same"), peer_window);
    EXPECT_EQ(plat::FindWindow("LinkPeer", ""), peer_window);  // empty title: any
    EXPECT_EQ(plat::FindWindow("LinkPeer", "other"), 0u);
    EXPECT_EQ(plat::FindWindowOfProcess(peer->pid(), "LinkPeer", "same"), peer_window);
    EXPECT_EQ(plat::FindWindowOfProcess(getpid(), "LinkPeer", "same"), 0u);

    // And the other way round: the peer finds the test's window.
    ASSERT_TRUE(peer->WriteLine("find LinkTest same"));
    EXPECT_EQ(peer->ReadLine(), "found " + std::to_string(mine.id));
}

// A sends to B; B's handler sends back to A; A's handler sends to B again; the answers unwind.
// Posted messages and timers of A wait until the outer send is over.
TEST_F(LinkTest, NestedExchangeAndPostedMessagesWait) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("nest", &peer_window);
    TestWindow a;
    std::vector<std::string> seen;
    std::optional<plat::LResult> deeper;
    std::uint32_t sender = 0;
    a.on_copy = [&](plat::WParam wparam, const plat::CopyData& cd) -> plat::LResult {
        seen.push_back(std::to_string(cd.data) + ":" + Text(cd) +
                       ":posted=" + std::to_string(a.posted.size()));
        sender = plat::CopyDataSenderProcess();
        EXPECT_EQ(wparam, peer_window);
        deeper = plat::SendCopyData(static_cast<plat::WindowId>(wparam), a.id,
                                    plat::CopyData{3, "x", 1});
        return 22 + deeper.value_or(-1000);
    };
    plat::PostMessage(a.id, kPing);
    plat::SetTimer(a.id, 1, 0);

    auto result = plat::SendCopyData(peer_window, a.id, plat::CopyData{1, "hello", 5});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, 100 + 22 + 33);
    EXPECT_EQ(seen, (std::vector<std::string>{"2:from B:posted=0"}));
    EXPECT_EQ(deeper, 33);
    EXPECT_EQ(sender, static_cast<std::uint32_t>(peer->pid()));
    EXPECT_TRUE(a.posted.empty());
    EXPECT_EQ(plat::PendingMessageCount(), 1u);

    plat::Message m;
    while (a.posted.size() < 2 && plat::PeekMessage(&m))
        plat::DispatchMessage(m);
    EXPECT_EQ(a.posted, (std::vector<std::uint32_t>{kPing, plat::msg::kTimer}));
    plat::KillTimer(a.id, 1);
}

// Copy-data from another process reaches a window from the ordinary loop as well.
TEST_F(LinkTest, CopyDataArrivesThroughTheLoop) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("loop", &peer_window);
    TestWindow a;
    std::string got;
    a.on_copy = [&](plat::WParam wparam, const plat::CopyData& cd) -> plat::LResult {
        EXPECT_EQ(wparam, peer_window);
        got = std::to_string(cd.data) + ":" + Text(cd);
        return 77;
    };
    ASSERT_TRUE(plat::StartLobbyLink());  // nothing sent yet: publish the window
    ASSERT_TRUE(peer->WriteLine("send " + std::to_string(a.id) + " 4660 請按確定"));
    EXPECT_EQ(peer->ReadLine(), "result 77");
    EXPECT_EQ(got, "4660:請按確定");
}

TEST_F(LinkTest, PayloadUpToTheLimitArrivesWhole) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("big", &peer_window);
    TestWindow a;
    std::string bytes(plat::kLinkMaxBytes, '\0');
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + (i >> 9));
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    }
    auto result =
        plat::SendCopyData(peer_window, a.id, plat::CopyData{5, bytes.data(), plat::kLinkMaxBytes});
    EXPECT_EQ(result, static_cast<plat::LResult>(h & 0x7FFFFFFF));
    bytes.push_back('x');
    EXPECT_FALSE(plat::SendCopyData(peer_window, a.id,
                                    plat::CopyData{5, bytes.data(), plat::kLinkMaxBytes + 1}));
    EXPECT_EQ(plat::SendCopyData(peer_window, a.id, plat::CopyData{5, nullptr, 0}),
              static_cast<plat::LResult>(2166136261u & 0x7FFFFFFF));
}

TEST_F(LinkTest, HungPeerTimesOutAndLaterAnswersAreDropped) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("hang", &peer_window);
    TestWindow a;
    EXPECT_FALSE(plat::SendCopyData(peer_window, a.id, plat::CopyData{4, nullptr, 0}, 300));
    // The peer's serving thread still answers finds while its window thread hangs.
    EXPECT_EQ(plat::FindWindow("LinkPeer", "hang"), peer_window);
}

TEST_F(LinkTest, DeadPeerIsNotFoundAndItsEntryGoes) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("dead", &peer_window);
    ASSERT_EQ(plat::FindWindow("LinkPeer", "dead"), peer_window);
    pid_t pid = peer->pid();
    peer->Kill();  // SIGKILL: no clean-up of its own
    struct stat st;
    ASSERT_EQ(stat(SocketOf(pid).c_str(), &st), 0) << "the killed peer left its entry";

    EXPECT_EQ(plat::FindWindow("LinkPeer", "dead"), 0u);
    EXPECT_NE(stat(SocketOf(pid).c_str(), &st), 0);
    TestWindow a;
    EXPECT_FALSE(plat::SendCopyData(peer_window, a.id, plat::CopyData{3, nullptr, 0}));
}

// Stops the process and waits until every thread of it has stopped.
bool StopWholly(pid_t pid) {
    return kill(pid, SIGSTOP) == 0 &&
           testing_support::Within(
               testing_support::kHangMs, [pid] { return testing_support::AllThreadsStopped(pid); },
               1);
}

// Whether the process has ended and waits to be collected: its first thread a zombie and the
// others gone (the last thread to go closes the descriptors).
bool AwaitZombie(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    return testing_support::Within(
        testing_support::kHangMs,
        [&] {
            const auto stat = testing_support::ReadProcessStat(pid);
            std::error_code error;
            const auto threads = std::distance(std::filesystem::directory_iterator(tasks, error),
                                               std::filesystem::directory_iterator());
            return stat && stat->state == 'Z' && !error && threads == 1;
        },
        1);
}

// The descriptors this process holds.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A program that a process holding a window started finds that process's window first, even
// where a process with a lower pid (here the test) holds a window of the same class and title,
// as the hall's lobby and the shop's lobby both hold the lobby's window. What the one that
// started it does not hold is looked for among the others.
TEST_F(LinkTest, AStartedProgramFindsTheWindowOfTheProcessThatStartedItFirst) {
    TestWindow mine("order");
    TestWindow same("order", "LinkPeer");
    ASSERT_TRUE(plat::StartLobbyLink());
    plat::WindowId starter_window = 0;
    auto starter = StartPeer("order", &starter_window);
    if (starter->pid() < getpid()) GTEST_SKIP() << "the pids wrapped round: no lower pid here";
    const struct {
        const char* cls;
        plat::WindowId found;
    } cases[] = {
        {"LinkPeer", starter_window},  // held by the test (lower pid) and the starter
        {"LinkTest", mine.id},         // held by the test only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        ASSERT_TRUE(starter->WriteLine(std::string("child ") + c.cls + " order"));
        EXPECT_EQ(starter->ReadLine(), "found " + std::to_string(c.found));
        EXPECT_EQ(starter->ReadLine(), "child ended 0");
    }
}

// A search gives the process that started the searching one the link's send wait to answer, and
// every other process 2 s: a starter that does not answer for longer than those 2 s (stopped by
// its child, which then searches, and let run again after twice that) is still found, not passed
// over for another process that holds a window of the same class and title (the test).
TEST_F(LinkTest, AStarterSlowerToAnswerThanTheOthersAreWaitedForIsStillFound) {
    static_assert(2 * plat::link::kFindTimeoutMs <= plat::kLinkTimeoutMs / 2);
    TestWindow same("slow", "LinkPeer");
    ASSERT_TRUE(plat::StartLobbyLink());
    plat::WindowId starter_window = 0;
    auto starter = StartPeer("slow", &starter_window);
    ASSERT_TRUE(starter->WriteLine("stoppingchild LinkPeer slow"));
    ASSERT_EQ(starter->ReadLine(), "asking");
    // The starter is slow for longer than another process is waited for, and answers well within
    // its own wait.
    plat::SleepMs(2 * plat::link::kFindTimeoutMs);
    ASSERT_EQ(kill(starter->pid(), SIGCONT), 0);
    EXPECT_EQ(starter->ReadLine(), "found " + std::to_string(starter_window));
    EXPECT_EQ(starter->ReadLine(), "child ended 0");
}

using Answer = plat::HeldWindowCheck::Answer;

// A check of one process and the answers it gave, in order.
struct Check {
    std::vector<Answer> answers;
    plat::HeldWindowCheck check;

    Check(pid_t pid, const char* title)
        : check(static_cast<std::uint32_t>(pid), "LinkPeer", title,
                [this](Answer a) { answers.push_back(a); }) {}

    // Runs the loop until the check has given n answers; false when none comes before the wait
    // gives up against a hang.
    bool Await(std::size_t n) {
        const long long deadline = testing_support::MonotonicMs() + testing_support::kHangMs;
        int pump = plat::AddPumpHook([] {}, 50);
        plat::RunNestedLoop(
            [&] { return answers.size() >= n || testing_support::MonotonicMs() >= deadline; });
        plat::RemovePumpHook(pump);
        return answers.size() >= n;
    }
};

// A peer that does not answer (stopped here, as a starved one on a busy machine) holds up no
// check: Ask returns at once with its question out, and asking again while it is unanswered
// starts nothing (no second connection on the stopped peer). Once the peer runs again its
// answer comes from the loop.
TEST_F(LinkTest, ACheckOfAStoppedPeerWaitsForNothing) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("still", &peer_window);
    ASSERT_TRUE(StopWholly(peer->pid()));
    Check check(peer->pid(), "still");
    check.check.Ask();
    EXPECT_TRUE(check.check.Unanswered());
    EXPECT_TRUE(check.answers.empty());
    const std::size_t held = OpenDescriptors();
    check.check.Ask();
    EXPECT_EQ(OpenDescriptors(), held);
    EXPECT_TRUE(check.check.Unanswered());
    // Nothing comes while the peer is stopped: the loop runs and the question stays out.
    plat::Message m;
    while (plat::PeekMessage(&m))
        plat::DispatchMessage(m);
    EXPECT_TRUE(check.answers.empty());

    ASSERT_EQ(kill(peer->pid(), SIGCONT), 0);
    ASSERT_TRUE(check.Await(1));
    EXPECT_EQ(check.answers, (std::vector<Answer>{Answer::kThere}));
    EXPECT_FALSE(check.check.Unanswered());
    // The next question is answered too.
    check.check.Ask();
    ASSERT_TRUE(check.Await(2));
    EXPECT_EQ(check.answers.back(), Answer::kThere);
}

// A peer too busy to take a question at all (its queue of connections full: stopped here, and
// the queue filled) is there, and that is known at once: no connection of the check's own waits
// on it.
TEST_F(LinkTest, ACheckOfAPeerWhoseQueueIsFullIsThereAtOnce) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("busy", &peer_window);
    ASSERT_TRUE(StopWholly(peer->pid()));
    const std::string path = SocketOf(peer->pid());
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size());
    // Connections the stopped peer never accepts, until its queue refuses one.
    std::vector<int> queued;
    int refused = 0;
    while (queued.size() < 100000) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            refused = errno;
            close(fd);
            break;
        }
        queued.push_back(fd);
    }
    EXPECT_EQ(refused, EAGAIN) << "after " << queued.size() << " connections";

    Check check(peer->pid(), "busy");
    check.check.Ask();
    EXPECT_EQ(check.answers, (std::vector<Answer>{Answer::kThere}));
    EXPECT_FALSE(check.check.Unanswered());
    for (int fd : queued)
        close(fd);
    ASSERT_EQ(kill(peer->pid(), SIGCONT), 0);
}

// A peer without the window, or one that has ended however it ended, is gone: at once when the
// ending is known before asking, else as soon as the connection it never answered ends.
TEST_F(LinkTest, ACheckOfAPeerWithoutTheWindowOrThatHasEndedIsGone) {
    enum class Then { kOtherTitle, kWindowDestroyed, kCollected, kZombie, kKilledWhileAsked };
    const struct {
        const char* name;
        Then then;
        bool at_once;  // the answer comes from inside Ask
    } cases[] = {
        {"no window of that title", Then::kOtherTitle, false},
        {"its window destroyed", Then::kWindowDestroyed, false},
        {"ended and collected", Then::kCollected, true},
        {"ended, not yet collected", Then::kZombie, true},
        {"killed while the question waits unread", Then::kKilledWhileAsked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::WindowId peer_window = 0;
        auto peer = StartPeer("gone", &peer_window);
        const pid_t pid = peer->pid();
        Check check(pid, c.then == Then::kOtherTitle ? "other" : "gone");
        switch (c.then) {
            case Then::kOtherTitle:
                break;
            case Then::kWindowDestroyed:
                ASSERT_TRUE(peer->WriteLine("destroy"));
                ASSERT_EQ(peer->ReadLine(), "destroyed");
                break;
            case Then::kCollected:
                peer->Kill();
                break;
            case Then::kZombie:
                ASSERT_EQ(kill(pid, SIGKILL), 0);
                ASSERT_TRUE(AwaitZombie(pid));
                break;
            case Then::kKilledWhileAsked:
                ASSERT_TRUE(StopWholly(pid));
                check.check.Ask();
                ASSERT_TRUE(check.check.Unanswered());
                ASSERT_EQ(kill(pid, SIGKILL), 0);
                break;
        }
        if (c.then != Then::kKilledWhileAsked) check.check.Ask();
        EXPECT_EQ(check.answers.size(), c.at_once ? 1u : 0u);
        ASSERT_TRUE(check.Await(1));
        EXPECT_EQ(check.answers, (std::vector<Answer>{Answer::kGone}));
        EXPECT_FALSE(check.check.Unanswered());
    }
}

// Another process of the user that holds a window of the same class and title and does not
// answer (stopped) changes nothing of what a check of the right process answers, however their
// pids lie: there while it holds the window, gone once it has ended.
TEST_F(LinkTest, AnotherStoppedPeerChangesNoAnswerAboutTheRightOne) {
    plat::WindowId low_window = 0, right_window = 0;
    auto low = StartPeer("same", &low_window);
    auto right = StartPeer("same", &right_window);
    if (right->pid() < low->pid()) std::swap(low, right);
    ASSERT_TRUE(StopWholly(low->pid()));
    Check check(right->pid(), "same");
    check.check.Ask();
    ASSERT_TRUE(check.Await(1));
    EXPECT_EQ(check.answers.back(), Answer::kThere);

    right->Kill();
    check.check.Ask();
    ASSERT_TRUE(check.Await(2));
    EXPECT_EQ(check.answers.back(), Answer::kGone);
    ASSERT_EQ(kill(low->pid(), SIGCONT), 0);
}

// A process of another user is never asked, and is gone to a check whatever it would answer:
// here one that answers every question with a window of its own. Possible when the tests run
// as root.
TEST_F(LinkTest, ACheckOfAnotherUsersProcessIsGoneWhateverItAnswers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    ASSERT_TRUE(plat::StartLobbyLink());
    // The socket is made here and bound once the child's pid names its entry; the child takes
    // connections on it as the other user (a listener's peers see who called listen).
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int go[2], listening[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(listening, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Only system calls from here on: this is a copy of a threaded process.
        char byte = 0;
        if (setgid(65534) != 0 || setuid(65534) != 0 || read(go[0], &byte, 1) != 1 ||
            listen(listener, 8) != 0 || write(listening[1], &byte, 1) != 1)
            _exit(10);
        // "found", a window of this process: what a peer holding the window answers.
        const std::uint32_t window = static_cast<std::uint32_t>(getpid()) << 10 | 1;
        const unsigned char found[] = {5,
                                       0,
                                       0,
                                       0,
                                       2,
                                       static_cast<unsigned char>(window),
                                       static_cast<unsigned char>(window >> 8),
                                       static_cast<unsigned char>(window >> 16),
                                       static_cast<unsigned char>(window >> 24)};
        for (;;) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) _exit(11);
            char question[256];
            if (read(fd, question, sizeof question) > 0) {
                ssize_t sent = write(fd, found, sizeof found);
                (void)sent;
            }
            close(fd);
        }
    }
    ASSERT_GT(child, 0);
    struct Reaped {
        pid_t pid;
        ~Reaped() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaped{child};
    close(go[0]);
    close(listening[1]);
    const std::string path = SocketOf(child);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    char byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    ASSERT_EQ(read(listening[0], &byte, 1), 1) << "the child did not listen as the other user";
    close(go[1]);
    close(listening[0]);
    close(listener);

    Check check(child, "any");
    check.check.Ask();
    EXPECT_EQ(check.answers, (std::vector<Answer>{Answer::kGone}));
    EXPECT_FALSE(check.check.Unanswered());
    // Nothing more comes from the loop.
    plat::Message m;
    while (plat::PeekMessage(&m))
        plat::DispatchMessage(m);
    EXPECT_EQ(check.answers, (std::vector<Answer>{Answer::kGone}));
}

TEST_F(LinkTest, DestroyedWindowIsNotFoundAndGetsNothing) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("gone", &peer_window);
    ASSERT_TRUE(peer->WriteLine("destroy"));
    ASSERT_EQ(peer->ReadLine(), "destroyed");
    EXPECT_EQ(plat::FindWindow("LinkPeer", "gone"), 0u);
    TestWindow a;
    EXPECT_FALSE(plat::SendCopyData(peer_window, a.id, plat::CopyData{3, nullptr, 0}));
}

TEST_F(LinkTest, PeerThatStoppedCleanlyLeavesNoEntry) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("bye", &peer_window);
    pid_t pid = peer->pid();
    ASSERT_TRUE(peer->WriteLine("quit"));
    auto status = peer->Wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    struct stat st;
    EXPECT_NE(stat(SocketOf(pid).c_str(), &st), 0);
}

// Credentials of another user, faked at the one place where the kernel's answer is read.
std::optional<std::uint32_t> ForeignUid(int) {
    return static_cast<std::uint32_t>(geteuid()) + 1;
}

TEST_F(LinkTest, PeersOfAnotherUserAreRefusedBothWays) {
    TestWindow a("refuse");
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("refuse", &peer_window);
    ASSERT_TRUE(plat::StartLobbyLink());

    plat::link::SetPeerUidProbe(ForeignUid);
    // As a client: the peer's server is not trusted.
    EXPECT_EQ(plat::FindWindow("LinkPeer", "refuse"), 0u);
    EXPECT_FALSE(plat::SendCopyData(peer_window, a.id, plat::CopyData{3, nullptr, 0}));
    // As a server: the peer's requests are turned away.
    ASSERT_TRUE(peer->WriteLine("find LinkTest refuse"));
    EXPECT_EQ(peer->ReadLine(), "found 0");
    ASSERT_TRUE(peer->WriteLine("send " + std::to_string(a.id) + " 1 x"));
    EXPECT_EQ(peer->ReadLine(), "result none");

    plat::link::SetPeerUidProbe(nullptr);
    EXPECT_EQ(plat::FindWindow("LinkPeer", "refuse"), peer_window);
    ASSERT_TRUE(peer->WriteLine("find LinkTest refuse"));
    EXPECT_EQ(peer->ReadLine(), "found " + std::to_string(a.id));
}

// The same with a real process of another user: possible when the tests run as root.
TEST_F(LinkTest, RealForeignUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    TestWindow a("real");
    ASSERT_TRUE(plat::StartLobbyLink());
    std::string path = SocketOf(getpid());
    // Let the other user reach the socket at all; the credential check must still refuse.
    ASSERT_EQ(chmod(folder_.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);

    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size());
    // find "LinkTest" "real": a valid request that would be answered for our own user.
    const unsigned char request[] = {17,  0,   0,   0,   1, 8, 0,   'L', 'i', 'n', 'k',
                                     'T', 'e', 's', 't', 4, 0, 'r', 'e', 'a', 'l'};
    pid_t child = fork();
    if (child == 0) {
        // Only system calls from here on: this is a copy of a threaded process.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) _exit(11);
        // The server may have closed the connection before the request is written.
        ssize_t sent = send(fd, request, sizeof request, MSG_NOSIGNAL);
        if (sent < 0) _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 12);
        char reply[16];
        ssize_t n = read(fd, reply, sizeof reply);
        // Closed without an answer (a reset, as the request was left unread).
        _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : n < 0 ? 13 : 14);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    chmod(folder_.path().c_str(), 0700);
}

TEST_F(LinkTest, MalformedRequestsDropOnlyThatConnection) {
    plat::WindowId peer_window = 0;
    auto peer = StartPeer("bad", &peer_window);
    std::string path = SocketOf(peer->pid());
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, path.c_str(), path.size());
    const std::vector<std::string> cases = {
        std::string("\xFF\xFF\xFF\xFF", 4),                      // length beyond any request
        std::string("\x00\x00\x00\x00", 4),                      // empty body
        std::string("\x01\x00\x00\x00\x09", 5),                  // unknown kind
        std::string("\x05\x00\x00\x00\x01\x09\x00\x41\x42", 9),  // class longer than the body
        std::string("\x0B\x00\x00\x00\x03\x01\x00\x00\x00\x4A\x00\x00\x00\x00\x00", 15),  // cut
    };
    for (const auto& bytes : cases) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        shutdown(fd, SHUT_WR);
        char reply[64];
        EXPECT_EQ(read(fd, reply, sizeof reply), 0) << "case of " << bytes.size() << " bytes";
        close(fd);
    }
    EXPECT_EQ(plat::FindWindow("LinkPeer", "bad"), peer_window);
}

TEST_F(LinkTest, RuntimeFolderIsMadePrivateAndForeignFoldersAreRefused) {
    std::string dir = folder_.path() + "/rt";
    ASSERT_TRUE(plat::link::PrepareRuntimeFolder(dir));
    struct stat st;
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    chmod(dir.c_str(), 0755);
    ASSERT_TRUE(plat::link::PrepareRuntimeFolder(dir));
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::string link = folder_.path() + "/planted";
    ASSERT_EQ(symlink(dir.c_str(), link.c_str()), 0);
    EXPECT_FALSE(plat::link::PrepareRuntimeFolder(link));

    if (geteuid() == 0) {
        std::string foreign = folder_.path() + "/foreign";
        ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(plat::link::PrepareRuntimeFolder(foreign));
    }
}

TEST_F(LinkTest, RuntimeFolderFollowsTheEnvironment) {
    EXPECT_EQ(plat::link::RuntimeFolder(), folder_.path());
    unsetenv("QNV_LINK_DIR");
    setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    EXPECT_EQ(plat::link::RuntimeFolder(), "/run/user/1234/qnv");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(plat::link::RuntimeFolder(), "/tmp/qnv-" + std::to_string(geteuid()));
    setenv("QNV_LINK_DIR", folder_.path().c_str(), 1);
}

TEST_F(LinkTest, SendsInsideTheProcessAreDirectCalls) {
    TestWindow a;
    a.on_copy = [](plat::WParam wparam, const plat::CopyData& cd) -> plat::LResult {
        EXPECT_EQ(plat::CopyDataSenderProcess(), static_cast<std::uint32_t>(getpid()));
        return static_cast<plat::LResult>(wparam + cd.data + cd.size);
    };
    EXPECT_EQ(plat::SendCopyData(a.id, 16, plat::CopyData{0, "abcd", 4}), 20);
    EXPECT_EQ(plat::CopyDataSenderProcess(), 0u);
    EXPECT_FALSE(plat::SendCopyData(0, 0, plat::CopyData{}));
    EXPECT_FALSE(plat::SendCopyData(a.id + 1, 0, plat::CopyData{}));
}

// ---- single instance ---------------------------------------------------------------------

TEST_F(LinkTest, SecondStartBringsTheFirstForward) {
    ChildProcess first({LINK_PEER, "instance", "RivovEzod"});
    auto line = first.ReadLine();
    ASSERT_TRUE(line && line->rfind("first ", 0) == 0) << line.value_or("(nothing)");

    plat::SingleInstance second("RivovEzod");
    EXPECT_FALSE(second.IsFirst());
    EXPECT_FALSE(second.RecordMainWindow(1234));
    EXPECT_TRUE(second.BringFirstForward());
    EXPECT_EQ(first.ReadLine(), "activated 1");
    auto status = first.Wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    // The first copy has ended: the lock is free again.
    plat::SingleInstance third("RivovEzod");
    EXPECT_TRUE(third.IsFirst());
}

TEST_F(LinkTest, SecondProcessIsToldItIsSecond) {
    plat::SingleInstance first("QNVClient");
    ASSERT_TRUE(first.IsFirst());
    TestWindow w;
    ASSERT_TRUE(first.RecordMainWindow(w.id));
    ChildProcess second({LINK_PEER, "instance", "QNVClient"});
    EXPECT_EQ(second.ReadLine(), "second 1");
    // The hand-over was posted before the second copy was told it arrived.
    plat::Message m;
    while (w.posted.empty() && plat::PeekMessage(&m))
        plat::DispatchMessage(m);
    EXPECT_EQ(w.posted, (std::vector<std::uint32_t>{plat::msg::kActivate}));
    // Other names are independent locks.
    plat::SingleInstance other("RivovEzod");
    EXPECT_TRUE(other.IsFirst());
}

TEST_F(LinkTest, SecondStartBeforeTheFirstRecordedItsWindow) {
    plat::SingleInstance first("a/../b");  // odd names stay inside the folder
    ASSERT_TRUE(first.IsFirst());
    plat::SingleInstance second("a/../b");
    EXPECT_FALSE(second.IsFirst());
    EXPECT_FALSE(second.BringFirstForward());
}

// A first copy whose lobby has ended is ending: it ends at its next check of its lobby and hands
// over to nobody. A second start waits for it, however its lobby ended, and hands over at once to
// one whose lobby runs or that recorded none. Only a window of that first copy is the ending
// copy's. Held stopped here, the ending copy outlasts a short wait.
TEST_F(LinkTest, ASecondStartWaitsOnlyForAFirstCopyWhoseLobbyHasEnded) {
    enum class Lobby { kNotRecorded, kRuns, kCollected, kZombie };
    const struct {
        const char* name;
        Lobby lobby;
        bool ending;
    } cases[] = {
        {"no lobby recorded", Lobby::kNotRecorded, false},
        {"its lobby runs", Lobby::kRuns, false},
        {"its lobby ended and collected", Lobby::kCollected, true},
        {"its lobby ended, not yet collected", Lobby::kZombie, true},
    };
    using Wait = plat::SingleInstance::Wait;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::WindowId lobby_window = 0;
        auto lobby = StartPeer("lobby", &lobby_window);
        std::vector<std::string> argv{LINK_PEER, "instance", "Ending"};
        if (c.lobby != Lobby::kNotRecorded)
            argv.insert(argv.end(), {std::to_string(lobby->pid()), "lobby"});
        ChildProcess first(argv);
        const auto line = first.ReadLine();
        ASSERT_TRUE(line && line->rfind("first ", 0) == 0) << line.value_or("(nothing)");
        const auto first_window = static_cast<plat::WindowId>(std::stoul(line->substr(6)));
        // Held still, so that it cannot see its lobby's end and end too.
        ASSERT_TRUE(StopWholly(first.pid()));
        if (c.lobby == Lobby::kCollected) lobby->Kill();
        if (c.lobby == Lobby::kZombie) {
            ASSERT_EQ(kill(lobby->pid(), SIGKILL), 0);
            ASSERT_TRUE(AwaitZombie(lobby->pid()));
        }

        plat::SingleInstance second("Ending");
        ASSERT_FALSE(second.IsFirst());
        EXPECT_EQ(plat::SingleInstance::IsWindowOfEndingFirst("Ending", first_window), c.ending);
        EXPECT_FALSE(plat::SingleInstance::IsWindowOfEndingFirst("Ending", lobby_window));
        EXPECT_EQ(second.AwaitEndingFirst(100), c.ending ? Wait::kTimedOut : Wait::kHandOver);
        EXPECT_FALSE(second.IsFirst());

        ASSERT_EQ(kill(first.pid(), SIGCONT), 0);
        if (c.ending) {
            EXPECT_EQ(first.ReadLine(), "lobby gone");
        } else {
            EXPECT_TRUE(second.BringFirstForward());
            EXPECT_EQ(first.ReadLine(), "activated 1");
        }
        const auto status = first.Wait();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

// A second start that waits for an ending first copy takes the lock once that copy has ended,
// and is the first: a later start hands over to it.
TEST_F(LinkTest, ASecondStartThatWaitedIsTheFirstOnceTheEndingCopyHasEnded) {
    plat::WindowId lobby_window = 0;
    auto lobby = StartPeer("lobby", &lobby_window);
    ChildProcess first({LINK_PEER, "instance", "Ending", std::to_string(lobby->pid()), "lobby"});
    const auto line = first.ReadLine();
    ASSERT_TRUE(line && line->rfind("first ", 0) == 0) << line.value_or("(nothing)");
    ASSERT_TRUE(StopWholly(first.pid()));
    lobby->Kill();

    // The second copy says in its trace when it has begun to wait.
    const std::string errors = folder_.path() + "/second.txt";
    setenv("QNV_TRACE", "1", 1);
    ChildProcess second({LINK_PEER, "instance", "Ending"}, "", errors);
    unsetenv("QNV_TRACE");
    ASSERT_TRUE(testing_support::Within(testing_support::kHangMs, [&] {
        return plat::ReadWholeFile(errors).value_or("").find("is ending: waiting for its end") !=
               std::string::npos;
    })) << plat::ReadWholeFile(errors).value_or("(none)");
    EXPECT_FALSE(second.Wait(0)) << "the second copy did not wait";

    ASSERT_EQ(kill(first.pid(), SIGCONT), 0);
    EXPECT_EQ(first.ReadLine(), "lobby gone");
    const auto became = second.ReadLine();
    ASSERT_TRUE(became && became->rfind("first ", 0) == 0) << became.value_or("(nothing)");

    plat::SingleInstance third("Ending");
    ASSERT_FALSE(third.IsFirst());
    EXPECT_EQ(third.AwaitEndingFirst(testing_support::kHangMs),
              plat::SingleInstance::Wait::kHandOver);
    EXPECT_TRUE(third.BringFirstForward());
    EXPECT_EQ(second.ReadLine(), "activated 1");
}

}  // namespace
