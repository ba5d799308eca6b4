// The hall's demo table after the shuffle under the X server: the exit button and the shoe
// counter read back from the window, and a click on the exit button closes the table, which
// ends with success as the member sat at it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout.h"
#include "plat/clock.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Received;

// Where the layout puts the exit panel and its parts: the button above the jackpot's marquee
// band, the shoe counter below the shoe.
constexpr int kGroupX = mkres::kExitGroup.x, kGroupY = mkres::kExitGroup.y;
constexpr mkres::Box kButton = mkres::kExitButton, kShoe = mkres::kShoePicture;

class ToolsE2e : public table_e2e::WindowTest {};

TEST_F(ToolsE2e, TheShoeShowsAfterTheShuffleAndTheExitButtonClosesTheTable) {
    ASSERT_TRUE(
        StartServer({"--script", GAMESERVER_SCRIPTS "/demo_table.txt", "--timeout", "120"}));
    StartLobby();
    // The shuffle is answered once its animation has ended.
    ASSERT_TRUE(AwaitServer(Received(1, CS_SHUFFLE_DONE))) << log_;
    const Window window = TableWindow();
    ASSERT_NE(window, 0u);

    const fs::path archive = zone_ / "vxk40217" / "resource" / "exitdlg.wad";
    std::vector<Pixel> expected =
        OpaquePixels(archive, "exit_btn.bmp", "exit_btna.bmp", 0, 0, kButton.w, kButton.h,
                     kGroupX + kButton.x, kGroupY + kButton.y);
    ASSERT_GT(expected.size(), 1000u);
    // The counter's plate left of the number drawn over it.
    const int plain = mkres::kShoeNumber.x - kShoe.x;
    const std::vector<Pixel> shoe =
        OpaquePixels(archive, "exit_shoe.bmp", "exit_shoea.bmp", 0, 0, plain, kShoe.h,
                     kGroupX + kShoe.x, kGroupY + kShoe.y);
    ASSERT_GT(shoe.size(), 200u);
    expected.insert(expected.end(), shoe.begin(), shoe.end());
    std::string miss;
    EXPECT_EQ(Shown(window, expected, &miss), expected.size()) << miss;

    // A click on the button (pressed and released on it) closes the table.
    const std::string id = std::to_string(window);
    const std::string x = std::to_string(kGroupX + kButton.x + kButton.w / 2);
    const std::string y = std::to_string(kGroupY + kButton.y + kButton.h / 2);
    ASSERT_TRUE(testing_support::Shell("xdotool mousemove --window " + id + " " + x + " " + y +
                                       " sleep 0.3 mousedown 1 sleep 0.2 mouseup 1"));
    EXPECT_TRUE(TableEnded());
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
    // The member sat, then left: the table and the lobby that ends with it end with success.
    const auto status = lobby_->Wait(testing_support::kHangMs);
    ASSERT_TRUE(status) << "the lobby runs on";
    EXPECT_EQ(*status, 0) << ReadFile(zone_ / "lobby.log");
}

}  // namespace
