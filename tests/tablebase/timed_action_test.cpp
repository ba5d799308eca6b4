#include "TimedAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/clock.h"

namespace {

// A frame stand-in whose members record their calls and do what the test asks of them.
struct Frame {
    TimedActionList<Frame> list;
    std::vector<std::string> calls;
    std::function<std::uint16_t(const char*, std::uint32_t)> script;

    std::uint16_t Call(const char* name, std::uint32_t now, std::uint16_t arg) {
        calls.push_back(std::string(name) + "@" + std::to_string(now) + "/" + std::to_string(arg));
        return script ? script(name, now) : TIMEDACTION_RUNNING;
    }
    std::uint16_t A(std::uint32_t now, std::uint16_t arg) { return Call("A", now, arg); }
    std::uint16_t B(std::uint32_t now, std::uint16_t arg) { return Call("B", now, arg); }
    std::uint16_t C(std::uint32_t now, std::uint16_t arg) { return Call("C", now, arg); }
};

class TimedActionTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SetClock(&clock_); }
    void TearDown() override { plat::SetClock(nullptr); }
    plat::FakeClock clock_{1000};
    Frame f;
};

using Calls = std::vector<std::string>;

TEST_F(TimedActionTest, RegistrationRunsOnceAndIsNotRepeated) {
    f.list.Add(&f, &Frame::A, 100, 3);
    EXPECT_EQ(f.calls, Calls{"A@1000/3"});
    clock_.Set(1050);
    f.list.Add(&f, &Frame::A, 10, 7);  // already there: nothing changes, nothing runs
    EXPECT_EQ(f.calls, Calls{"A@1000/3"});
    ASSERT_EQ(f.list.Count(), 1u);
    EXPECT_EQ(f.list.At(0)->interval, 100);
    EXPECT_EQ(f.list.At(0)->argument, 3);
    f.list.Add(&f, nullptr, 10, 3);
    EXPECT_EQ(f.list.Count(), 1u);
}

TEST_F(TimedActionTest, TickWaitsForTheIntervalAcrossTheClockWrap) {
    clock_.Set(0xFFFFFFF0u);
    f.list.Add(&f, &Frame::A, 40, 3);
    f.list.Run(0x10);  // 32 ms later
    f.list.Run(0x18);  // 40 ms later
    EXPECT_EQ(f.calls, (Calls{"A@4294967280/3", "A@24/3"}));
}

TEST_F(TimedActionTest, FinishedActionLeavesAtTheNextPassWithoutRunning) {
    f.script = [](const char* name, std::uint32_t now) -> std::uint16_t {
        if (std::string(name) == "A") return TIMEDACTION_FINISHED;
        return now >= 1200 ? TIMEDACTION_FINISHED : TIMEDACTION_RUNNING;
    };
    f.list.Add(&f, &Frame::A, 0, 3);  // finishes at registration
    f.list.Add(&f, &Frame::B, 0, 3);
    f.list.Run(1100);
    f.list.Run(1200);  // B finishes here
    f.list.Run(1300);  // and leaves here
    EXPECT_EQ(f.calls, (Calls{"A@1000/3", "B@1000/3", "B@1100/3", "B@1200/3"}));
    EXPECT_EQ(f.list.Count(), 0u);
}

TEST_F(TimedActionTest, FinishedButNotYetRemovedActionCanStartAgain) {
    f.script = [](const char*, std::uint32_t now) -> std::uint16_t {
        return now == 1100 ? TIMEDACTION_FINISHED : TIMEDACTION_RUNNING;
    };
    f.list.Add(&f, &Frame::A, 0, 3);
    f.list.Run(1100);  // A finished, still listed
    clock_.Set(1150);
    f.list.Add(&f, &Frame::A, 0, 3);  // a new run must not be swallowed
    f.list.Run(1200);
    EXPECT_EQ(f.calls, (Calls{"A@1000/3", "A@1100/3", "A@1150/3", "A@1200/3"}));
    EXPECT_EQ(f.list.Count(), 1u);
}

TEST_F(TimedActionTest, MembersChangeTheListDuringAPass) {
    // A removes itself and B; C, added by A, runs at registration and in the same pass.
    f.script = [this](const char* name, std::uint32_t now) -> std::uint16_t {
        if (std::string(name) == "A" && now == 1100) {
            f.list.Remove(&Frame::A);
            f.list.Remove(&Frame::B);
            clock_.Set(1090);
            f.list.Add(&f, &Frame::C, 0, 5);
        }
        return TIMEDACTION_RUNNING;
    };
    f.list.Add(&f, &Frame::A, 0, 3);
    f.list.Add(&f, &Frame::B, 0, 3);
    f.list.Run(1100);
    EXPECT_EQ(f.calls, (Calls{"A@1000/3", "B@1000/3", "A@1100/3", "C@1090/5", "C@1100/5"}));
    ASSERT_EQ(f.list.Count(), 1u);
    EXPECT_TRUE(f.list.Contains(&Frame::C));
    EXPECT_FALSE(f.list.Contains(&Frame::A));
}

TEST_F(TimedActionTest, NoPassInsideAPassOrARegistrationRun) {
    // A member that lets the loop run (a modal box) must not get a second pass underneath it.
    f.script = [this](const char* name, std::uint32_t now) -> std::uint16_t {
        if (std::string(name) == "A") f.list.Run(now + 500);
        return TIMEDACTION_RUNNING;
    };
    f.list.Add(&f, &Frame::B, 0, 3);
    f.list.Add(&f, &Frame::A, 0, 3);  // its registration run tries a pass
    f.list.Run(1100);                 // and so does its tick
    EXPECT_EQ(f.calls, (Calls{"B@1000/3", "A@1000/3", "B@1100/3", "A@1100/3"}));
}

TEST_F(TimedActionTest, ClearDuringAPassStopsTheRest) {
    f.list.Add(&f, &Frame::B, 0, 3);
    f.list.Add(&f, &Frame::A, 0, 3);
    f.script = [this](const char* name, std::uint32_t) -> std::uint16_t {
        if (std::string(name) == "B") f.list.Clear();  // the frame closing under a tick
        return TIMEDACTION_RUNNING;
    };
    f.list.Run(1100);
    EXPECT_EQ(f.calls, (Calls{"B@1000/3", "A@1000/3", "B@1100/3"}));
    EXPECT_EQ(f.list.Count(), 0u);
}

TEST_F(TimedActionTest, WaitIsTheTimeToTheEarliestDueRecord) {
    EXPECT_EQ(f.list.WaitMs(1000), -1);  // nothing registered
    f.script = [](const char* name, std::uint32_t now) -> std::uint16_t {
        return std::string(name) == "C" && now >= 1100 ? TIMEDACTION_FINISHED : TIMEDACTION_RUNNING;
    };
    f.list.Add(&f, &Frame::A, 100, 0);  // due at 1100
    f.list.Add(&f, &Frame::B, 40, 0);   // due at 1040
    EXPECT_EQ(f.list.WaitMs(1000), 40);
    EXPECT_EQ(f.list.WaitMs(1039), 1);
    EXPECT_EQ(f.list.WaitMs(1040), 0);
    EXPECT_EQ(f.list.WaitMs(1500), 0);  // overdue
    f.list.Remove(&Frame::B);
    EXPECT_EQ(f.list.WaitMs(1000), 100);
    // A record that finished still needs the pass that takes it out.
    clock_.Set(1050);
    f.list.Add(&f, &Frame::C, 500, 0);
    f.list.Run(1100);  // A runs; C is not due
    EXPECT_EQ(f.list.WaitMs(1100), 100);
    clock_.Set(1100);
    f.list.Remove(&Frame::C);
    f.list.Add(&f, &Frame::C, 500, 0);  // finishes at once
    EXPECT_EQ(f.list.WaitMs(1100), 0);
    f.list.Run(1100);
    EXPECT_EQ(f.list.Count(), 1u);
    EXPECT_EQ(f.list.WaitMs(1100), 100);
}

TEST_F(TimedActionTest, WaitCountsAcrossTheClockWrap) {
    clock_.Set(0xFFFFFFF0u);
    f.list.Add(&f, &Frame::A, 40, 0);
    EXPECT_EQ(f.list.WaitMs(0x10), 8);  // 32 ms later
    EXPECT_EQ(f.list.WaitMs(0x18), 0);
}

}  // namespace
