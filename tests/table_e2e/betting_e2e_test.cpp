// The hall's demo table under the X server: the stand-in lobby starts the table, the game-server
// stand-in plays its demo script, and during betting the window shows the banker counting down
// over the bet dialog; the pixels read back from the window are the pack's own pictures. Then
// the countdown sends the member's bet and the bets are answered once their chips are shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "plat/clock.h"
#include "table_e2e_support.h"
#include "window_pixels.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using testing_support::ChildProcess;
using testing_support::Shell;
using testing_support::TempFolder;

// Where the layout puts the two widgets on the screen (tools/mkres/src/layout.h).
constexpr int kBankerX = 270, kBankerY = 48 + 2;  // the dealer's plate inside its panel
constexpr int kBetX = 289, kBetY = 155;           // the bet dialog's base point

class BettingE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        fs::copy(QNV_ZONE, zone_, fs::copy_options::recursive);
        table_e2e::SetZoneEnvironment(root_);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (lobby_) lobby_->Kill();
        table_e2e::EndTableLeftByLobby(zone_ / "lobby.log");
        if (display_) XCloseDisplay(display_);
    }

    // The server's next line that starts with prefix; its lines are kept in log_.
    bool AwaitServer(const std::string& prefix, std::uint32_t timeout_ms) {
        const std::uint32_t start = plat::NowMs();
        while (plat::NowMs() - start < timeout_ms) {
            auto line = server_->ReadLine(timeout_ms);
            if (!line) return false;
            log_ += *line + "\n";
            if (line->rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    std::size_t Matching(Window w, const std::vector<Pixel>& expected, std::string* miss) {
        return table_e2e::Matching(display_, w, expected, miss);
    }

    TempFolder temp_;
    fs::path root_, zone_;
    std::unique_ptr<ChildProcess> server_, lobby_;
    std::string log_;
    Display* display_ = nullptr;
};

TEST_F(BettingE2e, TheBankerCountsDownOverTheBetDialogAndTheBetsGoOut) {
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", GAMESERVER, "--link-constant", LINK_CONSTANT_FILE, "--script",
        GAMESERVER_SCRIPTS "/demo_table.txt", "--exit-on-stdin-eof", "--timeout", "120"});
    auto port = server_->ReadLine(30000);
    ASSERT_TRUE(port && port->rfind("PORT ", 0) == 0);
    std::ofstream(zone_ / "lobby.ini", std::ios::binary)
        << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
           "ExitWithProgram=1\nLog=lobby.log\n[User]\nServerAddress=127.0.0.1\nServerPort="
        << port->substr(5) << "\nMode=JoinSession\n";
    lobby_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                 (root_ / "trace.txt").string()},
        zone_.string());
    ASSERT_TRUE(AwaitServer("SEND 1 103 238", 90000)) << log_ << ReadFile(root_ / "trace.txt");

    // The window of the table this lobby started (others may be open on the X server).
    const std::string lobbyLog = ReadFile(zone_ / "lobby.log");
    const std::size_t at = lobbyLog.find("started pid=");
    ASSERT_NE(at, std::string::npos) << lobbyLog;
    const std::string pid = std::to_string(std::atoi(lobbyLog.c_str() + at + 12));
    std::string found;
    ASSERT_TRUE(Shell(
        "timeout 30 xdotool search --sync --onlyvisible --pid " + pid + " --name 'v0212'", &found));
    const Window window = std::stoul(found);

    // The dealer of set 0 (the room's record names it) on his plate, and the bet dialog's rim.
    const fs::path resource = zone_ / "vxk40217" / "resource";
    const std::vector<Pixel> banker =
        OpaquePixels(resource / "bankerdlg.wad", "banker0_0.bmp", "banker0a.bmp", 4, 30, 90, 94,
                     kBankerX, kBankerY);
    const std::vector<Pixel> bet = OpaquePixels(resource / "betdlg.wad", "bet_back.bmp",
                                                "bet_backa.bmp", 0, 20, 3, 120, kBetX, kBetY);
    ASSERT_GT(banker.size(), 1000u);
    ASSERT_GT(bet.size(), 100u);
    // The banker slides open within a second; the countdown runs for 15.
    std::string miss;
    const std::uint32_t start = plat::NowMs();
    std::size_t bankerShown = 0, betShown = 0;
    while (plat::NowMs() - start < 10000) {
        miss.clear();
        bankerShown = Matching(window, banker, &miss);
        betShown = Matching(window, bet, &miss);
        if (bankerShown == banker.size() && betShown == bet.size()) break;
        plat::SleepMs(100);
    }
    EXPECT_EQ(bankerShown, banker.size()) << miss;
    EXPECT_EQ(betShown, bet.size()) << miss;

    // At zero the member's bet goes out; each bet is answered once its chips stand.
    EXPECT_TRUE(AwaitServer("RECV 1 103 239 0 4 0", 30000)) << log_;
    EXPECT_TRUE(AwaitServer("RECV 1 103 242 1", 10000)) << log_;
    EXPECT_TRUE(AwaitServer("RECV 1 103 242 2", 10000)) << log_;
    EXPECT_TRUE(AwaitServer("RECV 1 103 121", 30000)) << log_;  // the round went to its end
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
