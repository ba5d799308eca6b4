#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipe_watch.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/filetree.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace {

using plat::Message;

constexpr std::uint32_t kPing = plat::msg::kUser + 1;

// A window that records what reaches it.
struct Recorder {
    std::vector<Message> seen;
    plat::WindowId id = 0;
    std::function<void(const Message&)> also;

    Recorder() {
        id = plat::CreateWindow({"Recorder", "rec", 0}, [this](const Message& m) {
            if (m.id != plat::msg::kCreate && m.id != plat::msg::kDestroy) seen.push_back(m);
            if (also) also(m);
            return plat::LResult{0};
        });
    }
    ~Recorder() { plat::DestroyWindow(id); }
    std::vector<std::uintptr_t> Params() const {
        std::vector<std::uintptr_t> out;
        for (auto& m : seen)
            out.push_back(m.wparam);
        return out;
    }
};

void Drain() {
    Message m;
    while (plat::PeekMessage(&m))
        plat::DispatchMessage(m);
}

// Tests drive timers with a fake clock installed for their duration.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SetClock(&clock_); }
    void TearDown() override {
        Drain();
        plat::SetClock(nullptr);
    }
    plat::FakeClock clock_{1000};
};

TEST_F(LoopTest, PostedMessagesRunInOrderAndLaterPostsQueueBehind) {
    Recorder r;
    r.also = [&](const Message& m) {
        if (m.id == kPing && m.wparam == 1) plat::PostMessage(r.id, kPing, 99);
    };
    for (std::uintptr_t i = 1; i <= 3; ++i)
        plat::PostMessage(r.id, kPing, i);
    Drain();
    EXPECT_EQ(r.Params(), (std::vector<std::uintptr_t>{1, 2, 3, 99}));
}

TEST_F(LoopTest, SendIsADirectCallAndUnknownWindowsGetNothing) {
    Recorder r;
    plat::SendMessage(r.id, kPing, 5);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(plat::SendMessage(0xDEAD, kPing), 0);
    EXPECT_FALSE(plat::PostMessage(0xDEAD, kPing));
}

TEST_F(LoopTest, DestroyedWindowsGetNothing) {
    auto r = std::make_unique<Recorder>();
    plat::WindowId id = r->id;
    plat::PostMessage(id, kPing, 1);
    plat::SetTimer(id, 7, 10);
    auto seen_before = r->seen.size();
    plat::DestroyWindow(id);
    EXPECT_EQ(plat::PendingMessageCount(), 0u);
    clock_.Advance(100);
    Drain();
    EXPECT_EQ(r->seen.size(), seen_before);
    EXPECT_FALSE(plat::IsWindow(id));
    EXPECT_FALSE(plat::PostMessage(id, kPing));
}

TEST_F(LoopTest, ChainedProcedureSeesWhatTheNewOnePassesOn) {
    Recorder r;
    plat::WindowProc previous;
    previous = plat::SetWindowProc(r.id, [&](const Message& m) -> plat::LResult {
        if (m.wparam == 1) return 11;  // swallowed
        return previous(m);
    });
    EXPECT_EQ(plat::SendMessage(r.id, kPing, 1), 11);
    plat::SendMessage(r.id, kPing, 2);
    EXPECT_EQ(r.Params(), (std::vector<std::uintptr_t>{2}));
}

TEST_F(LoopTest, TimersFireByIdAndRestartWithTheSameId) {
    Recorder r;
    plat::SetTimer(r.id, 0x76, 40);
    clock_.Advance(30);
    Drain();
    EXPECT_TRUE(r.seen.empty());
    plat::SetTimer(r.id, 0x76, 40);  // restart: the period begins again
    clock_.Advance(30);
    Drain();
    EXPECT_TRUE(r.seen.empty());
    clock_.Advance(10);
    Drain();
    ASSERT_EQ(r.seen.size(), 1u);  // once, not twice
    EXPECT_EQ(r.seen[0].id, plat::msg::kTimer);
    EXPECT_EQ(r.seen[0].wparam, 0x76u);
    clock_.Advance(40);
    plat::KillTimer(r.id, 0x76);
    Drain();
    EXPECT_EQ(r.seen.size(), 1u);
}

TEST_F(LoopTest, NextTimerWaitIsTheTimeToTheEarliestTimer) {
    EXPECT_EQ(plat::NextTimerWait(), -1);
    Recorder r;
    plat::SetTimer(r.id, 1, 100);
    plat::SetTimer(r.id, 2, 30);
    EXPECT_EQ(plat::NextTimerWait(), 30);
    clock_.Advance(29);
    EXPECT_EQ(plat::NextTimerWait(), 1);
    clock_.Advance(5);
    EXPECT_EQ(plat::NextTimerWait(), 0);  // overdue
    Drain();                              // timer 2 fires and starts its next period
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(plat::NextTimerWait(), 30);
    plat::KillTimer(r.id, 2);
    EXPECT_EQ(plat::NextTimerWait(), 66);
    plat::KillTimer(r.id, 1);
    EXPECT_EQ(plat::NextTimerWait(), -1);
}

TEST_F(LoopTest, TimerProcedureRunsInsteadOfTheMessage) {
    Recorder r;
    int calls = 0;
    plat::SetTimer(r.id, 101, 1000, [&](plat::WindowId w, std::uint32_t id) {
        EXPECT_EQ(w, r.id);
        EXPECT_EQ(id, 101u);
        ++calls;
    });
    clock_.Advance(1000);
    Drain();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.seen.empty());
}

TEST_F(LoopTest, PostedMessagesComeBeforeTimers) {
    Recorder r;
    plat::SetTimer(r.id, 1, 10);
    clock_.Advance(20);
    plat::PostMessage(r.id, kPing, 1);
    Drain();
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].id, kPing);
    EXPECT_EQ(r.seen[1].id, plat::msg::kTimer);
}

TEST_F(LoopTest, CreateRefusedByTheProcedure) {
    plat::WindowId id = plat::CreateWindow({"X", "x", 0}, [](const Message& m) {
        return m.id == plat::msg::kCreate ? plat::LResult{-1} : plat::LResult{0};
    });
    EXPECT_EQ(id, 0u);
}

TEST_F(LoopTest, FindLocalWindowByClassAndTitle) {
    plat::WindowId a =
        plat::CreateWindow({"VEVUZara", "QNVZone", 0}, [](const Message&) { return 0; });
    plat::WindowId b =
        plat::CreateWindow({"Child", "QNVZone", a}, [](const Message&) { return 0; });
    EXPECT_EQ(plat::FindLocalWindow("VEVUZara", "QNVZone"), a);
    EXPECT_EQ(plat::FindLocalWindow("Child", "QNVZone"), 0u);  // children are not top level
    EXPECT_EQ(plat::FindLocalWindow("VEVUZara", "Other"), 0u);
    plat::DestroyWindow(a);
    EXPECT_FALSE(plat::IsWindow(b));
    EXPECT_EQ(plat::FindLocalWindow("VEVUZara", "QNVZone"), 0u);
}

// The focus moves as the window system's does: the window losing it hears kKillFocus (with the
// window that gets it), the window getting it kSetFocus (with the one that lost it), at once.
TEST_F(LoopTest, FocusChangesAreSentToBothWindows) {
    plat::SetFocusWindow(0);
    Recorder a, b;
    // A frame that hands its focus on to its child, as the table's frame does to its view.
    Recorder frame;
    plat::WindowId view =
        plat::CreateWindow({"View", "", frame.id}, [](const Message&) { return 0; });
    frame.also = [view](const Message& m) {
        if (m.id == plat::msg::kSetFocus) plat::SetFocusWindow(view);
    };
    auto got = [](const Recorder& r) {
        std::vector<std::pair<std::uint32_t, plat::WParam>> out;
        for (auto& m : r.seen)
            out.emplace_back(m.id, m.wparam);
        return out;
    };
    using Seen = std::vector<std::pair<std::uint32_t, plat::WParam>>;

    plat::SetFocusWindow(a.id);
    plat::SetFocusWindow(a.id);  // no change: nothing is said
    plat::SetFocusWindow(b.id);
    EXPECT_EQ(got(a), (Seen{{plat::msg::kSetFocus, 0}, {plat::msg::kKillFocus, b.id}}));
    EXPECT_EQ(got(b), (Seen{{plat::msg::kSetFocus, a.id}}));

    plat::SetFocusWindow(frame.id);
    EXPECT_EQ(plat::GetFocusWindow(), view);
    EXPECT_TRUE(plat::WindowHasFocus(frame.id));
    EXPECT_EQ(got(frame), (Seen{{plat::msg::kSetFocus, b.id}, {plat::msg::kKillFocus, view}}));

    plat::SetFocusWindow(0);
    EXPECT_FALSE(plat::WindowHasFocus(frame.id));
    EXPECT_EQ(got(b).back(), Seen::value_type(plat::msg::kKillFocus, frame.id));
}

// The loop on a clock that jumps where the loop would wait: every wait it asks for is seen.
class SteppingLoop : public ::testing::Test {
protected:
    void SetUp() override { plat::SetClock(&clock_); }
    void TearDown() override {
        plat::SetIdleWaitHandler({});
        Drain();
        plat::SetClock(nullptr);
    }
    // Runs the loop through ms of the clock, what is due at the end included: it stops after
    // the wait that goes past the end.
    void RunFor(std::uint32_t ms) {
        const std::uint32_t end = clock_.NowMs() + ms;
        plat::RunNestedLoop([&] { return static_cast<std::int32_t>(clock_.NowMs() - end) > 0; });
    }
    plat::SteppingClock clock_{1000};
};

TEST_F(SteppingLoop, IdleWorkIsDoneOnTimeWithoutWakingInBetween) {
    // Work every 40 ms, as a frame tick: the handler names the time until its next turn.
    std::vector<std::uint32_t> done;
    std::uint32_t last = 0;
    plat::SetIdleWaitHandler([&](long) {
        const std::uint32_t now = plat::NowMs();
        if (done.empty() || now - last >= 40) done.push_back(last = now);
        return static_cast<long>(40 - (plat::NowMs() - last));
    });
    RunFor(400);
    ASSERT_EQ(done.size(), 11u);
    for (std::size_t i = 1; i < done.size(); ++i)
        EXPECT_EQ(done[i] - done[i - 1], 40u) << i;
    // One wait per turn of work, each to the next turn: no polling.
    EXPECT_EQ(clock_.Waits(), std::vector<int>(11, 40));
}

TEST_F(SteppingLoop, TheEarliestOfTimerAndIdleTimeEndsAWait) {
    Recorder r;
    std::vector<std::uint32_t> fired;
    r.also = [&](const Message& m) {
        if (m.id == plat::msg::kTimer) fired.push_back(plat::NowMs());
    };
    plat::SetTimer(r.id, 1, 30);
    long idle_wait = 50;
    plat::SetIdleWaitHandler([&](long) { return idle_wait; });
    RunFor(60);
    EXPECT_EQ(fired, (std::vector<std::uint32_t>{1030, 1060}));
    EXPECT_EQ(clock_.Waits(), (std::vector<int>{30, 30, 30}));

    // From 1090 with idle work every 20 ms: idle at 1110, the timer at 1120, idle at 1140.
    clock_.ClearWaits();
    idle_wait = 20;
    RunFor(40);
    EXPECT_EQ(clock_.Waits(), (std::vector<int>{20, 10, 20}));

    // A handler that waits for messages leaves the timer (next at 1150) to end the waits.
    clock_.ClearWaits();
    idle_wait = plat::kIdleUntilMessage;
    RunFor(90);
    EXPECT_EQ(clock_.Waits(), (std::vector<int>{10, 30, 30, 30}));
}

TEST_F(SteppingLoop, HandlerThatOnlySaysMoreSleepsFiveMilliseconds) {
    int calls = 0;
    plat::SetIdleHandler([&](long) {
        ++calls;
        return true;
    });
    RunFor(20);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(clock_.Waits(), (std::vector<int>{5, 5, 5, 5, 5}));
}

TEST_F(SteppingLoop, PumpHooksCapTheWait) {
    int pumps = 0;
    int hook = plat::AddPumpHook([&] { ++pumps; }, 10);
    plat::SetIdleWaitHandler([](long) { return 40L; });
    RunFor(40);
    plat::RemovePumpHook(hook);
    EXPECT_EQ(clock_.Waits(), (std::vector<int>{10, 10, 10, 10, 10}));
    EXPECT_GE(pumps, 5);
}

TEST_F(SteppingLoop, ASourceMadeReadyByATimerIsServedBeforeTheNextWait) {
    // The turn after a wait that ran out skips its look at the sources; what a message handler
    // makes ready must still be seen at once, not after the next wait.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Recorder r;
    r.also = [&](const Message& m) {
        if (m.id == plat::msg::kTimer) {
            ASSERT_EQ(write(fds[1], "x", 1), 1);
        }
    };
    std::vector<std::uint32_t> served;
    int source = plat::AddPollSource(fds[0], POLLIN, [&](short) {
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        served.push_back(plat::NowMs());
    });
    plat::SetTimer(r.id, 1, 40);
    plat::SetIdleWaitHandler([](long) { return plat::kIdleUntilMessage; });
    RunFor(120);
    plat::RemovePollSource(source);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(served, (std::vector<std::uint32_t>{1040, 1080, 1120}));
    EXPECT_EQ(clock_.Waits(), (std::vector<int>{40, 40, 40, 40}));
}

// Real time from here on: the loop waits on the system clock.
TEST(Loop, RunsUntilQuitAndCallsIdle) {
    Recorder r;
    int idles = 0;
    plat::SetIdleHandler([&](long) {
        if (++idles == 3) plat::PostQuitMessage(7);
        return true;
    });
    plat::PostMessage(r.id, kPing, 1);
    EXPECT_EQ(plat::RunMessageLoop(), 7);
    plat::SetIdleHandler({});
    EXPECT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(idles, 3);
}

TEST(MessageBox, ModalBoxKeepsTimersRunningAndClosesByCaption) {
    auto old = plat::SetBoxPresenter(std::make_unique<plat::ScriptedBoxPresenter>());
    auto* scripted = new plat::ScriptedBoxPresenter();
    scripted->Queue(0, -1);  // stays open
    plat::SetBoxPresenter(std::unique_ptr<plat::BoxPresenter>(scripted));

    Recorder r;
    int ticks = 0;
    r.also = [&](const Message& m) {
        if (m.id != plat::msg::kTimer) return;
        if (++ticks == 3) {
            plat::WindowId box = plat::FindLocalWindow("", "Caption");
            ASSERT_NE(box, 0u);
            plat::SendMessage(box, plat::msg::kClose, 1);
        }
    };
    plat::SetTimer(r.id, 1, 5);
    int result = plat::MessageBox(r.id, "Leave?", "Caption", plat::box::kYesNo);
    EXPECT_EQ(result, plat::box::kIdNo);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(plat::FindLocalWindow("", "Caption"), 0u);
    plat::SetBoxPresenter(std::move(old));
}

TEST(MessageBox, ScriptedAnswersAndTheBoxLog) {
    char path[] = "/tmp/qnvboxXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    auto scripted = std::make_unique<plat::ScriptedBoxPresenter>(path);
    scripted->QueueFromText("6,1@20");
    auto old = plat::SetBoxPresenter(std::move(scripted));
    EXPECT_EQ(plat::MessageBox(0, "確定離開遊戲！", "OstrelＢＪ館", plat::box::kYesNo),
              plat::box::kIdYes);
    EXPECT_EQ(plat::MessageBox(0, "a\nb", "ERROR", plat::box::kOk), plat::box::kIdOk);
    EXPECT_EQ(plat::MessageBox(0, "x", "y", plat::box::kYesNo | plat::box::kDefButton2),
              plat::box::kIdNo);
    plat::SetBoxPresenter(std::move(old));

    std::FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::remove(path);
    EXPECT_EQ(std::string(buf, n),
              "Ostrel\xEF\xBC\xA2\xEF\xBC\xAA\xE9\xA4\xA8\t\xE7\xA2\xBA\xE5\xAE\x9A\xE9\x9B\xA2\xE9"
              "\x96\x8B"
              "\xE9\x81\x8A\xE6\x88\xB2\xEF\xBC\x81\t6\nERROR\ta\\nb\t1\ny\tx\t7\n");
}

// The box log takes only a regular file: a named pipe no one reads would hold the box's caller,
// and the program with it, in the open for good, and a folder takes no line. The box is
// answered at once all the same, and a trace line names the file and why it took nothing.
TEST(MessageBox, TheBoxLogIsOnlyARegularFile) {
    setenv("QNV_TRACE", "1", 1);
    char folder[] = "/tmp/qnvboxlogXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const struct {
        const char* name;
        const char* why;  // empty: the line is appended
    } cases[] = {{"pipe", "not a regular file"}, {"folder", "Is a directory"}, {"file", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        std::optional<testing_support::PipeWatch> pipe;
        if (std::string(c.name) == "pipe") {
            pipe.emplace(path, testing_support::PipeWatch::Opener::kWriter);
            ASSERT_TRUE(pipe->Made());
        } else if (std::string(c.name) == "folder") {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        auto scripted = std::make_unique<plat::ScriptedBoxPresenter>(path);
        scripted->Queue(plat::box::kIdNo);
        auto old = plat::SetBoxPresenter(std::move(scripted));
        testing::internal::CaptureStderr();
        const std::uint32_t start = plat::NowMs();
        const int result = plat::MessageBox(0, "text", "caption", plat::box::kYesNo);
        const std::uint32_t took_ms = plat::NowMs() - start;
        const std::string trace = testing::internal::GetCapturedStderr();
        plat::SetBoxPresenter(std::move(old));
        EXPECT_EQ(result, plat::box::kIdNo);
        // Not held in the open (the watch lets such an open go after two seconds), and so
        // nothing written: a pipe takes bytes only while a reader holds it.
        EXPECT_LT(took_ms, 1000u);
        if (pipe) {
            EXPECT_FALSE(pipe->Waited());
        }
        if (*c.why) {
            // The switch is read once a process: others that ran first in the same process read
            // it before this test set it.
            if (plat::TraceEnabled()) {
                EXPECT_EQ(trace, "box log: cannot append to " + path + ": " + c.why + "\n");
            }
        } else {
            EXPECT_EQ(plat::ReadWholeFile(path).value_or("(none)"), "caption\ttext\t7\n");
            EXPECT_EQ(trace, "");
        }
    }
    plat::RemoveFolderTree(dir);
}

TEST(MessageBox, DefaultAndClosedResults) {
    using namespace plat::box;
    EXPECT_EQ(plat::DefaultBoxResult(kOk), kIdOk);
    EXPECT_EQ(plat::DefaultBoxResult(kYesNoCancel | kDefButton3), kIdCancel);
    EXPECT_EQ(plat::DefaultBoxResult(kOkCancel | kDefButton3), kIdOk);
    EXPECT_EQ(plat::ClosedBoxResult(kYesNoCancel), kIdCancel);
    EXPECT_EQ(plat::ClosedBoxResult(kYesNo), kIdNo);
    EXPECT_EQ(plat::ClosedBoxResult(kOk), kIdOk);
}

}  // namespace
