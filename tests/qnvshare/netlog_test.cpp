/*
 * Tests the network log and the timing and number helpers it sits beside. NetLog turns a time and
 * a text into a line of a bracketed local stamp followed directly by the text, writing it to the
 * file and echoing it to an output stream; SetStreams must come before writing so that the echo
 * and the complaints can be captured. The NetTimer tests drive intervals, deadlines and re-arming
 * with explicit TimeVal values rather than the real clock. The remaining cases cover mapping a
 * 32-bit tick count to a time of day across its wrap, decimal text and half-even rounding.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "netlog.h"
#include "nettimer.h"

namespace {

using qnvshare::NetLog;
using qnvshare::NetTimer;
using qnvshare::TimeVal;

// Builds the time_t for a wall-clock moment in the local zone; tm_isdst of -1 leaves the
// daylight-saving choice to mktime, so the stamp printed back is the same hour and minute given
// here in any season.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A folder used by one test only, named after the process id and the current test, so parallel
// runs and other tests don't share files; it is removed at both ends of the test.
class TempFolder {
public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("qnvshare_log_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears any leftovers from an earlier run that ended before its destructor ran.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(NetLog, LineIsStampLevelAndTextWithNothingBetween) {
    TempFolder folder;
    const std::string path = folder.File("net.log");
    NetLog log(path);
    std::ostringstream out, err;
    log.SetStreams(&out, &err);
    // LOG_INFO supplies the level prefix with its leading space, so the line reads stamp, " INFO:
    // ", text.
    const std::string text = std::string(qnvshare::LOG_INFO) + "Connected to 10.0.0.5:8080...";
    log.Write(LocalTime(2023, 12, 3, 15, 45, 0), text);
    const std::string line = "[20231203 154500] INFO: Connected to 10.0.0.5:8080...\n";
    EXPECT_EQ(out.str(), line);
    EXPECT_EQ(ReadFile(path), line);
    EXPECT_EQ(err.str(), "");
    EXPECT_STREQ(log.GetStamp(), "[20231203 154500]");
    // The integer form writes the number in decimal.
    log.Write(LocalTime(2024, 1, 9, 8, 5, 7), std::int64_t{-42});
    EXPECT_EQ(ReadFile(path), line + "[20240109 080507]-42\n");
}

// A log given no file name echoes every line and writes the "Can't open log()!" complaint once for
// each Write.
TEST(NetLog, NamelessLogEchoesAndComplainsForEveryLine) {
    NetLog log;
    std::ostringstream out, err;
    log.SetStreams(&out, &err);
    EXPECT_FALSE(log.IsOpen());
    log.Write(LocalTime(2023, 12, 3, 15, 45, 0), " WARN: one");
    log.Write(LocalTime(2023, 12, 3, 15, 45, 1), " WARN: two");
    EXPECT_EQ(out.str(), "[20231203 154500] WARN: one\n[20231203 154501] WARN: two\n");
    EXPECT_EQ(err.str(), "Can't open log()!\nCan't open log()!\n");
}

TEST(NetLog, OpenAppendsAndEchoCanBeOff) {
    TempFolder folder;
    const std::string path = folder.File("net.log");
    std::ofstream(path) << "old line\n";
    NetLog log;
    std::ostringstream out, err;
    log.SetStreams(&out, &err);
    // The second argument switches the echo off, so the stream stays empty while the file gets the
    // line appended after the existing one.
    ASSERT_TRUE(log.Open(path, false));
    log.Write(LocalTime(2023, 12, 3, 15, 45, 0), " STAT: new");
    EXPECT_EQ(ReadFile(path), "old line\n[20231203 154500] STAT: new\n");
    EXPECT_EQ(out.str(), "");
    // An empty name keeps the previous one.
    log.Close();
    ASSERT_TRUE(log.Open("", true));
    log.Write(LocalTime(2023, 12, 3, 15, 45, 2), " STAT: again");
    EXPECT_EQ(ReadFile(path),
              "old line\n[20231203 154500] STAT: new\n[20231203 154502] STAT: again\n");
}

TEST(NetLog, OpenFailureComplainsAndLinesStillEcho) {
    TempFolder folder;
    const std::string path = folder.File("missing/net.log");
    NetLog log;
    std::ostringstream out, err;
    log.SetStreams(&out, &err);
    // The opening complaint ends in two newlines; a later Write adds a second, per-line complaint
    // that names the path.
    EXPECT_FALSE(log.Open(path, true));
    EXPECT_EQ(err.str(), "Can't open " + path + " log\n\n");
    log.Write(LocalTime(2023, 12, 3, 15, 45, 0), " INFO: x");
    EXPECT_EQ(out.str(), "[20231203 154500] INFO: x\n");
    EXPECT_EQ(err.str(), "Can't open " + path + " log\n\nCan't open log(" + path + ")!\n");
}

TEST(NetTimer, IntervalIsSecondsAndMicroseconds) {
    NetTimer timer(1500);
    EXPECT_EQ(timer.GetInterval().sec, 1);
    EXPECT_EQ(timer.GetInterval().usec, 500000);
    timer.RestartFrom(TimeVal{10, 700000});
    EXPECT_EQ(timer.GetDeadline().sec, 12);
    EXPECT_EQ(timer.GetDeadline().usec, 200000);
    timer.SetInterval(999);
    timer.RestartFrom(TimeVal{3, 999999});
    EXPECT_EQ(timer.GetDeadline().sec, 4);
    EXPECT_EQ(timer.GetDeadline().usec, 998999);
}

// A timer made with 0 starts disabled, and Expired stays false at any time until Enable(true).
TEST(NetTimer, ExpiresOnlyStrictlyAfterTheDeadline) {
    NetTimer timer(0);
    const TimeVal t{100, 500};
    EXPECT_FALSE(timer.Expired(TimeVal{200, 0}, false)) << "disabled timers never expire";
    timer.Enable(true);
    timer.RestartFrom(t);
    EXPECT_FALSE(timer.Expired(t, false));
    EXPECT_TRUE(timer.Expired(TimeVal{100, 1500}, false));
    // With false as the second argument Expired leaves the start alone, so asking again with the
    // same time still reports expiry.
    EXPECT_TRUE(timer.Expired(TimeVal{100, 1500}, false)) << "no re-arm asked";

    timer.SetInterval(2000);
    timer.RestartFrom(t);
    // The deadline is 102.000500 s; being exactly there is not expiry, one microsecond later is.
    EXPECT_FALSE(timer.Expired(TimeVal{102, 500}, true));
    EXPECT_TRUE(timer.Expired(TimeVal{102, 501}, true));
    // Re-armed from the time it was asked with.
    EXPECT_EQ(timer.GetStart().sec, 102);
    EXPECT_EQ(timer.GetStart().usec, 501);
    EXPECT_FALSE(timer.Expired(TimeVal{103, 0}, true));
    // Since the re-arm at 102.000501 s, 2.25 s have passed by 104.250501 s. ElapsedSeconds at 104
    // s gives 2, although only 1.999499 s have elapsed.
    EXPECT_DOUBLE_EQ(timer.Elapsed(TimeVal{104, 250501}), 2.25);
    EXPECT_EQ(timer.ElapsedSeconds(TimeVal{104, 0}), 2);
}

TEST(NetTimer, TimeOfDayMovesWithTheTicksAcrossTheirWrap) {
    // Tick 0xFFFFFE00 is fixed at 1000 s, and ticks count milliseconds. 0x1E8 is 488 ticks past
    // the wrap, and 512 ticks come before the wrap, so it is 1000 ticks later: 1001 s. Adding 1500
    // more ticks gives 1002.5 s.
    const qnvshare::TickTimeOfDay clock(1000, 0xFFFFFE00u);
    struct Case {
        std::uint32_t ticks;
        std::int64_t sec;
        std::int32_t usec;
    };
    for (Case c : {Case{0xFFFFFE00u, 1000, 0}, Case{0xFFFFFE00u + 999, 1000, 999000},
                   Case{0x000001E8u, 1001, 0}, Case{0x000001E8u + 1500, 1002, 500000}}) {
        SCOPED_TRACE(c.ticks);
        const TimeVal t = clock.At(c.ticks);
        EXPECT_EQ(t.sec, c.sec);
        EXPECT_EQ(t.usec, c.usec);
    }
    EXPECT_TRUE(qnvshare::TimeLess(TimeVal{5, 999999}, TimeVal{6, 0}));
    EXPECT_FALSE(qnvshare::TimeLess(TimeVal{6, 0}, TimeVal{6, 0}));
}

TEST(NumberTexts, DecimalTextsAndHalfEvenRounding) {
    EXPECT_EQ(qnvshare::ToString(8080), "8080");
    EXPECT_EQ(qnvshare::ToString(std::uint16_t{65535}), "65535");
    EXPECT_EQ(qnvshare::ToString(-5LL), "-5");
    EXPECT_EQ(qnvshare::ToString(std::uint8_t{7}), "7");
    EXPECT_EQ(qnvshare::ToString(2.5), "2.5");
    struct Case {
        double x, rounded;
    };
    // Halves go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2); other fractions go to the
    // nearer integer.
    for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{2.6, 3}, Case{-2.5, -2}, Case{-3.5, -4},
                   Case{-2.6, -3}, Case{0.4, 0}, Case{7, 7}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(qnvshare::RoundHalfEven(c.x), c.rounded);
    }
    // Rounding 1.25 to one decimal place keeps the even digit, giving 1.2 rather than 1.3.
    EXPECT_DOUBLE_EQ(qnvshare::RoundTo(1.25, 1), 1.2);
    EXPECT_DOUBLE_EQ(qnvshare::RoundTo(2.5, 0), 2.0);
}

}  // namespace
