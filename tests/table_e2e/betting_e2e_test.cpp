// The hall's demo table under the X server: the stand-in lobby starts the table, the game-server
// stand-in plays its demo script, and during betting the window shows the banker counting down
// over the bet dialog; the pixels read back from the window are the pack's own pictures. Then
// the countdown sends the member's bet and the bets are answered once their chips are shown.
#include <gtest/gtest.h>

#include "layout.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Received;
using table_e2e::Sent;

// Where the layout puts the two widgets on the screen (tools/mkres/src/layout.h).
// The dealer's plate inside its panel, and the bet dialog's base point.
constexpr int kBankerX = mkres::kBankerGroup.x,
              kBankerY = mkres::kBankerGroup.y + mkres::kBankerPlate.y;
constexpr int kBetX = mkres::kBetBase.x, kBetY = mkres::kBetBase.y;

class BettingE2e : public table_e2e::WindowTest {};

TEST_F(BettingE2e, TheBankerCountsDownOverTheBetDialogAndTheBetsGoOut) {
    const Window window = OpenDemoTable(Sent(1, SC_BETTING_START));
    ASSERT_NE(window, 0u) << log_;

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
    std::vector<Pixel> both = banker;
    both.insert(both.end(), bet.begin(), bet.end());
    EXPECT_EQ(Shown(window, both, &miss), both.size()) << miss;

    // At zero the member's bet goes out; each bet is answered once its chips stand.
    EXPECT_TRUE(AwaitServer(Received(1, CS_BETTING, "0 4 0"))) << log_;
    EXPECT_TRUE(AwaitServer(Received(1, CS_BETTING_ANIMA, "1"))) << log_;
    EXPECT_TRUE(AwaitServer(Received(1, CS_BETTING_ANIMA, "2"))) << log_;
    // The round goes to its end (the dealt cards lie a while first).
    EXPECT_TRUE(AwaitServer(Received(1, CS_WINLOSE_DONE))) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
