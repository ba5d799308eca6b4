// The table seated at the house's table, ended in each way a desktop can end it: its X server
// goes, the game server goes, the lobby goes, it is sent SIGTERM, its window is closed while a
// dialog or a box is open, or it is sent SIGTERM while it loads, in betting, in the deal and over
// an open box. Each time it ends with its message or quietly,
// and never with a crash: nothing on its standard error says so (under the sanitizers, nothing
// they report; without them, nothing the C library's checks print). The table and its lobby: a
// lobby slow to answer holds up neither the table nor its member, only the table's own lobby
// decides whether it is gone, and the table's requests go to that lobby alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "LobbyLink.h"
#include "house_window_test.h"
#include "plat/clock.h"
#include "plat/lobbylink.h"

// Last: Xlib's macros would clash with the headers above.
#include "window_pixel.h"

namespace {

using table_e2e::ReadFile;
using table_e2e::Sent;
using testing_support::ChildProcess;

enum class Ending {
    XServer,
    GameServer,
    Lobby,
    Terminate,
    TerminateLoading,
    TerminateBetting,
    TerminateDeal,
    TerminateOverBox,
    CloseOverDialog,
    CloseOverBox
};

struct Case {
    const char* name;
    Ending ending;
    // The status the lobby logs for the table ("ended pid=N status=S"), or -1 when the lobby
    // is gone before the table.
    int status;
    const char* said;  // a line the table's standard error must hold, or ""
};

const Case kCases[] = {
    {"XServerGoes", Ending::XServer, 1, "the connection to the X server"},
    {"GameServerGoes", Ending::GameServer, 0, "frame: close (CloseEvent())"},
    {"LobbyGoes", Ending::Lobby, -1, "frame: close (lobby gone)"},
    {"Terminated", Ending::Terminate, 128 + SIGTERM, ""},
    {"TerminatedWhileLoading", Ending::TerminateLoading, 128 + SIGTERM, ""},
    {"TerminatedInBetting", Ending::TerminateBetting, 128 + SIGTERM, ""},
    {"TerminatedInTheDeal", Ending::TerminateDeal, 128 + SIGTERM, ""},
    {"TerminatedOverABox", Ending::TerminateOverBox, 128 + SIGTERM, ""},
    {"WindowClosedOverTheSettings", Ending::CloseOverDialog, 0, "frame: close boxes (close)"},
    {"WindowClosedOverABox", Ending::CloseOverBox, 0, "frame: close boxes (close)"},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// What a crash or a sanitizer leaves on standard error.
constexpr const char* kCrashSigns[] = {"ERROR: AddressSanitizer",
                                       "ERROR: LeakSanitizer",
                                       "runtime error:",
                                       "double free",
                                       "corrupted",
                                       "Segmentation fault",
                                       "Aborted"};

using table_e2e::kHangMs;

// What the table's lobby check says in its trace, once for each check (every five seconds).
constexpr const char* kCheckAsking = "lobby check: asking";
constexpr const char* kCheckUnanswered = "lobby check: no answer yet (there)";
constexpr const char* kCheckThere = "lobby check: there";
constexpr const char* kCheckGone = "lobby check: gone";

// How often the text holds words, from offset on.
std::size_t Count(const std::string& text, const std::string& words, std::size_t offset = 0) {
    std::size_t n = 0;
    for (std::size_t at = text.find(words, offset); at != std::string::npos;
         at = text.find(words, at + words.size()))
        ++n;
    return n;
}

// The table seated at the house's table, with an X server of its own when asked.
class SeatedTable : public table_e2e::HouseWindowTest {
protected:
    void TearDown() override {
        HouseWindowTest::TearDown();
        if (ownX_) {
            ownX_.reset();
            if (testDisplay_) setenv("DISPLAY", testDisplay_->c_str(), 1);
        }
    }

    // An X server of this test's own, which it may end; DISPLAY names it from now on.
    bool StartOwnX() {
        testDisplay_ = std::getenv("DISPLAY");
        ownX_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        auto number = ownX_->ReadLine(kHangMs);
        if (!number) return false;
        setenv("DISPLAY", (":" + *number).c_str(), 1);
        return true;
    }

    // The house with no other players (or one, who bets and so brings the deal), the lobby and
    // the table seated, once the table has taken its seat from the seat list (which enables its
    // tool bar). A short betting time brings the deal sooner.
    bool Seat(const char* bots = "0", const char* actionTime = "20") {
        if (!StartServer({"--house", "--bots", bots, "--action-time", actionTime})) return false;
        StartLobby();
        return AwaitServer("SEAT 10001") && TraceSays("seats: own type 4");
    }

    // Whether the table's trace comes to hold this.
    bool TraceSays(const std::string& words) {
        const std::uint32_t start = plat::NowMs();
        while (ReadFile(root_ / "trace.txt").find(words) == std::string::npos) {
            if (plat::NowMs() - start >= kHangMs) return false;
            plat::SleepMs(50);
        }
        return true;
    }

    // The table's process once the lobby has started it (nullopt when it did not within
    // timeout_ms).
    std::optional<testing_support::StartedProcess> AwaitTable(std::uint32_t timeout_ms) {
        const std::uint32_t start = plat::NowMs();
        std::optional<testing_support::StartedProcess> table;
        while (!(table = Table()) && plat::NowMs() - start < timeout_ms)
            plat::SleepMs(10);
        return table;
    }

    // Whether the table process comes to an end.
    bool Ended(const testing_support::StartedProcess& table) {
        const std::uint32_t start = plat::NowMs();
        while (plat::NowMs() - start < kHangMs) {
            if (!table.Running()) return true;
            plat::SleepMs(100);
        }
        return false;
    }

    // Whether the table's trace comes to hold words n times from offset on.
    bool TraceCounts(const std::string& words, std::size_t n, std::size_t offset = 0) {
        return testing_support::Within(
            kHangMs, [&] { return Count(ReadFile(root_ / "trace.txt"), words, offset) >= n; });
    }

    // The lobby the start command has become (the test's own child).
    std::optional<testing_support::StartedProcess> TheLobby() {
        return testing_support::StartedProcess::ChildOf(getpid(), lobby_->pid(), zone_ / "lobby");
    }

    // The chat box takes the keyboard: the window focused, the box clicked.
    void OpenChat(Window w) {
        const std::string id = std::to_string(w);
        ASSERT_TRUE(testing_support::Shell("xdotool windowfocus --sync " + id));
        Click(w, mkres::kChatGroup.x + mkres::kChatEdit.x + mkres::kChatEdit.w / 2,
              mkres::kChatGroup.y + mkres::kChatEdit.y + mkres::kChatEdit.h / 2);
        plat::SleepMs(300);
    }

    // A chat line typed and sent reaches the house.
    void Chat(const std::string& line) {
        ASSERT_TRUE(testing_support::Shell("xdotool type --delay 60 " + line));
        ASSERT_TRUE(testing_support::Shell("xdotool key --delay 60 Return"));
        ASSERT_TRUE(AwaitServer(table_e2e::Accepted(1, CS_CHAT, line))) << log_;
    }

    std::unique_ptr<ChildProcess> ownX_;
    std::optional<std::string> testDisplay_;
};

class Endings : public SeatedTable, public ::testing::WithParamInterface<Case> {};

TEST_P(Endings, TheTableEndsWithItsMessageOrQuietly) {
    const Case& c = GetParam();
    if (c.ending == Ending::XServer) {
        ASSERT_TRUE(StartOwnX());
    }
    if (c.ending == Ending::TerminateLoading) {
        // SIGTERM while the table starts: its widgets load in the first second.
        ASSERT_TRUE(StartServer({"--house", "--bots", "0", "--action-time", "20"}));
        StartLobby();
        const auto table = AwaitTable(kHangMs);
        ASSERT_TRUE(table) << log_;
        plat::SleepMs(150);
        ASSERT_TRUE(table->Signal(SIGTERM));
        ASSERT_TRUE(Ended(*table));
        const std::string trace = ReadFile(root_ / "trace.txt");
        for (const char* sign : kCrashSigns)
            EXPECT_EQ(trace.find(sign), std::string::npos) << sign << "\n" << trace;
        return;
    }
    // Boxes stay open until the table closes them.
    const bool boxStays = c.ending == Ending::CloseOverBox || c.ending == Ending::TerminateOverBox;
    if (boxStays) setenv("QNV_BOX_ANSWERS", "open", 1);
    const bool seated = c.ending == Ending::TerminateDeal ? Seat("1", "4") : Seat();
    unsetenv("QNV_BOX_ANSWERS");
    ASSERT_TRUE(seated) << log_;
    const auto table = Table();
    ASSERT_TRUE(table);

    switch (c.ending) {
        case Ending::XServer:
            ownX_.reset();
            break;
        case Ending::GameServer:
            server_->Kill();
            break;
        case Ending::Lobby:
            lobby_->Kill();
            break;
        case Ending::Terminate:
            ASSERT_TRUE(table->Signal(SIGTERM));
            break;
        case Ending::TerminateLoading:
            break;
        case Ending::TerminateBetting:
            ASSERT_TRUE(AwaitServer(Sent(1, SC_BETTING_START))) << log_;
            plat::SleepMs(300);
            ASSERT_TRUE(table->Signal(SIGTERM));
            break;
        case Ending::TerminateDeal:
            // The bot's bet ends the betting time; the cards are on their way.
            ASSERT_TRUE(AwaitServer(Sent(1, SC_DEALCARD))) << log_;
            plat::SleepMs(200);
            ASSERT_TRUE(table->Signal(SIGTERM));
            break;
        case Ending::TerminateOverBox:
            // The game server's end opens the disconnection box, which stays open.
            server_->Kill();
            ASSERT_TRUE(TraceSays("frame: close boxes (CloseEvent())"));
            ASSERT_TRUE(table->Signal(SIGTERM));
            break;
        case Ending::CloseOverDialog: {
            // The settings button: the lower row's second place of the tool bar; closed once the
            // dialog shows.
            const Window w = TableWindow();
            ASSERT_NE(w, 0u);
            ASSERT_TRUE(testing_support::Shell("xdotool mousemove --window " + std::to_string(w) +
                                               " 668 578 sleep 0.3 click 1"));
            const std::vector<table_e2e::Pixel> marker = SettingMarker(0, 0);
            std::string miss;
            ASSERT_EQ(Shown(w, marker, &miss), marker.size()) << miss;
            testing_support::RequestClose(display_, w);
            break;
        }
        case Ending::CloseOverBox: {
            // The game server's end opens the disconnection box, which stays open.
            const Window w = TableWindow();
            ASSERT_NE(w, 0u);
            server_->Kill();
            ASSERT_TRUE(TraceSays("frame: close boxes (CloseEvent())"));
            testing_support::RequestClose(display_, w);
            break;
        }
    }

    ASSERT_TRUE(Ended(*table));
    const std::string trace = ReadFile(root_ / "trace.txt");
    for (const char* sign : kCrashSigns)
        EXPECT_EQ(trace.find(sign), std::string::npos) << sign << "\n" << trace;
    EXPECT_NE(trace.find(c.said), std::string::npos) << trace;
    if (c.status >= 0) {
        // The lobby saw the table end.
        const std::uint32_t start = plat::NowMs();
        std::string lobbyLog;
        while (!testing_support::EndedIn(lobbyLog = ReadFile(zone_ / "lobby.log"), table->pid()) &&
               plat::NowMs() - start < kHangMs)
            plat::SleepMs(100);
        EXPECT_NE(lobbyLog.find("ended pid=" + std::to_string(table->pid()) +
                                " status=" + std::to_string(c.status)),
                  std::string::npos)
            << lobbyLog << trace;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Endings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A lobby that does not answer for a while (stopped here, as a starved or swapped-out one on a
// busy machine) is not gone, and its table goes on as at rest: through several of the table's
// checks of it (every five seconds), each a question the lobby leaves unanswered, the member's
// chat lines typed at the table reach the house; once the lobby runs again it answers, and the
// table stays seated. A lobby gone for good ends it (LobbyGoes above).
TEST_F(SeatedTable, ALobbyThatIsSlowToAnswerKeepsItsTable) {
    ASSERT_TRUE(Seat()) << log_;
    const auto table = Table();
    ASSERT_TRUE(table);
    const Window w = TableWindow();
    ASSERT_NE(w, 0u);
    OpenChat(w);
    const auto lobby = TheLobby();
    ASSERT_TRUE(lobby);
    const std::size_t before = ReadFile(root_ / "trace.txt").size();
    ASSERT_TRUE(lobby->Signal(SIGSTOP));
    for (std::size_t check = 1; check <= 3; ++check) {
        ASSERT_TRUE(TraceCounts(kCheckUnanswered, check, before)) << "check " << check;
        Chat("stopped" + std::to_string(check));
    }
    ASSERT_TRUE(lobby->Signal(SIGCONT));
    // The question left unanswered is answered now; no second one was stacked on the lobby.
    ASSERT_TRUE(TraceCounts(kCheckThere, 1, ReadFile(root_ / "trace.txt").rfind(kCheckUnanswered)));
    EXPECT_TRUE(table->Running());
    DrainServer();
    EXPECT_EQ(log_.find("CLOSED 1"), std::string::npos) << log_;
    const std::string trace = ReadFile(root_ / "trace.txt");
    EXPECT_EQ(trace.find("frame: close"), std::string::npos) << trace;
}

// The table asks its own lobby only: another lobby of the member in the same link folder,
// stopped, neither holds the table's frame nor keeps the table when its own lobby ends (killed
// here, and not yet collected). The table closes at its first check after.
TEST_F(SeatedTable, ATableWhoseLobbyEndsClosesWhateverAnotherStoppedLobbyDoes) {
    ASSERT_TRUE(Seat()) << log_;
    const auto table = Table();
    ASSERT_TRUE(table);
    testing_support::ChildProcess other({(zone_ / "lobby").string(), "--start", "none", "--log",
                                         (root_ / "other-lobby.log").string()},
                                        zone_.string());
    const auto ready = other.ReadLine();
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)");
    ASSERT_EQ(kill(other.pid(), SIGSTOP), 0);
    // A check with the other lobby stopped: the table's own lobby answers it.
    ASSERT_TRUE(TraceCounts(kCheckThere, 1, ReadFile(root_ / "trace.txt").size()));

    const auto lobby = TheLobby();
    ASSERT_TRUE(lobby);
    const std::size_t killed = ReadFile(root_ / "trace.txt").size();
    ASSERT_TRUE(lobby->Signal(SIGKILL));
    const bool closed = TraceCounts("frame: close (lobby gone)", 1, killed);
    if (!closed) table->Signal(SIGKILL);  // it would outlive the test
    ASSERT_TRUE(closed);
    EXPECT_TRUE(Ended(*table));
    // Within one check: the first check asked after the lobby ended finds it gone (a check
    // asked before may still have been answered).
    const std::string after = ReadFile(root_ / "trace.txt").substr(killed);
    const std::size_t asked = after.find(kCheckAsking);
    ASSERT_NE(asked, std::string::npos) << after;
    const std::size_t answer = after.find("lobby check: ", asked + 1);
    ASSERT_NE(answer, std::string::npos) << after;
    EXPECT_EQ(after.compare(answer, std::strlen(kCheckGone), kCheckGone), 0) << after;
    // ... and closes the table before it checks again.
    EXPECT_LT(after.find("frame: close (lobby gone)", answer),
              after.find("lobby check: ", answer + 1))
        << after;
    ASSERT_EQ(kill(other.pid(), SIGCONT), 0);
}

// The requests a table's process made to the lobby whose log this is, by their number (the
// copy-data record's data word), in order.
std::vector<int> RequestsFrom(const std::string& lobbyLog, pid_t process) {
    const std::string from = "recv process=" + std::to_string(process) + " ";
    std::vector<int> requests;
    std::istringstream lines(lobbyLog);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(from);
        const std::size_t data = line.find(" data=", at);
        if (at != std::string::npos && data != std::string::npos)
            requests.push_back(std::atoi(line.c_str() + data + 6));
    }
    return requests;
}

// The table asks the lobby that started it and no other, also while that lobby is stopped. A
// second lobby of the member runs in the same link folder (as the shop's would), started first.
// The house is held (stopped) until the table's start-up is over and its own lobby is stopped:
// the join's answer then brings the request the table makes at the seat. That request neither
// lands in the other lobby nor holds the seated table: the table's login reaches the house while
// its lobby is still stopped, well within the link's send wait (which it would otherwise have
// waited out), and the lobby takes the request once it runs again. Every request of the table's
// start-up is in its own lobby's log, none in the other's.
TEST_F(SeatedTable, TheTableAsksItsOwnLobbyOnlyAlsoWhileItIsStopped) {
    const std::filesystem::path otherLog = root_ / "other-lobby.log";
    logs_.AddFile("other lobby's log", otherLog, 40);
    testing_support::ChildProcess other(
        {(zone_ / "lobby").string(), "--start", "none", "--log", otherLog.string()},
        zone_.string());
    const auto ready = other.ReadLine();
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)");
    ASSERT_TRUE(StartServer({"--house", "--bots", "0", "--action-time", "20"}));
    ASSERT_EQ(kill(server_->pid(), SIGSTOP), 0);
    std::optional<testing_support::StartedProcess> lobby;
    // Whatever the test's end, nothing it stopped stays stopped.
    struct Continued {
        pid_t server;
        std::optional<testing_support::StartedProcess>& lobby;
        ~Continued() {
            kill(server, SIGCONT);
            if (lobby) lobby->Signal(SIGCONT);
        }
    } continued{server_->pid(), lobby};
    StartLobby();
    ASSERT_TRUE(TraceSays("start-up complete")) << log_;
    const auto table = Table();
    ASSERT_TRUE(table);
    lobby = TheLobby();
    ASSERT_TRUE(lobby);
    ASSERT_TRUE(lobby->Signal(SIGSTOP));
    ASSERT_TRUE(testing_support::Within(
        kHangMs, [&] { return testing_support::AllThreadsStopped(lobby->pid()); }, 10));

    ASSERT_EQ(kill(server_->pid(), SIGCONT), 0);
    ASSERT_TRUE(AwaitServer("JOIN ")) << log_;
    const long long joined = testing_support::MonotonicMs();
    ASSERT_TRUE(AwaitServer("SEAT 10001")) << log_;
    EXPECT_LT(testing_support::MonotonicMs() - joined, plat::kLinkTimeoutMs / 2)
        << "the stopped lobby held the table at the seat";
    EXPECT_TRUE(testing_support::AllThreadsStopped(lobby->pid()));
    ASSERT_EQ(RequestsFrom(ReadFile(otherLog), table->pid()), std::vector<int>{})
        << ReadFile(otherLog);

    ASSERT_TRUE(lobby->Signal(SIGCONT));
    std::vector<int> own;
    ASSERT_TRUE(testing_support::Within(kHangMs, [&] {
        own = RequestsFrom(ReadFile(zone_ / "lobby.log"), table->pid());
        return std::count(own.begin(), own.end(), REQUEST_GAMESTATE) == 2;
    })) << ReadFile(zone_ / "lobby.log");
    for (const std::uint32_t request : {REQUEST_ROOMPOS, REQUEST_PARAMETER, REQUEST_ENCODEIDNICK,
                                        REQUEST_BUDDYLIST, REQUEST_ROGUELIST})
        EXPECT_EQ(std::count(own.begin(), own.end(), request), 1) << request;
    EXPECT_EQ(std::count(own.begin(), own.end(), REQUEST_EMOTIONTEXT), 14);
    EXPECT_NE(ReadFile(zone_ / "lobby.log").find("game state 1"), std::string::npos);
    EXPECT_EQ(RequestsFrom(ReadFile(otherLog), table->pid()), std::vector<int>{})
        << ReadFile(otherLog);
    EXPECT_TRUE(table->Running());
}

}  // namespace
