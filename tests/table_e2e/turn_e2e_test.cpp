// The hall's demo table under the X server, from betting to the member's turn: the limit panel
// slides in with the table's bets, the insurance offer asks the member, and on the member's
// turn the five action buttons stand in their block above the seat's hand, and the countdown's
// bulb below the seat's circle;
// the pixels read back from the window are the pack's own pictures where the layout puts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Received;
using table_e2e::Sent;

std::vector<Pixel> Joined(const std::vector<std::vector<Pixel>>& sets) {
    std::vector<Pixel> all;
    for (const auto& set : sets)
        all.insert(all.end(), set.begin(), set.end());
    return all;
}

class TurnE2e : public table_e2e::WindowTest {};

TEST_F(TurnE2e, TheMemberIsAskedForInsuranceAndOfferedTheActionButtons) {
    const Window window = OpenDemoTable(Sent(1, SC_BETTING_START));
    ASSERT_NE(window, 0u) << log_;
    const fs::path resource = zone_ / "vxk40217" / "resource";
    std::string miss;

    // Betting: the limit panel's captions at the right below the shoe (the bets beside them are
    // text).
    const mkres::Box& limit = mkres::kLimitPanel;
    const std::vector<Pixel> limitPanel = OpaquePixels(
        resource / "timeinfo.wad", "limit.bmp", "limita.bmp", 0, 0, 60, limit.h, limit.x, limit.y);
    ASSERT_GT(limitPanel.size(), 200u);
    EXPECT_EQ(Shown(window, limitPanel, &miss), limitPanel.size()) << miss;

    // The insurance question: the offer's back and its insurance pair.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION_INSUR, "1 32"))) << log_;
    const mkres::Box& group = mkres::kInsurGroup;
    const fs::path insurance = resource / "insurancedlg.wad";
    const std::vector<Pixel> rim = OpaquePixels(insurance, "insur_back.bmp", "insur_backa.bmp", 0,
                                                0, group.w, 6, group.x, group.y);
    const std::vector<Pixel> yes = OpaquePixels(
        insurance, "insur_yes.bmp", "insur_yesa.bmp", 0, 0, mkres::kInsurYes.w, mkres::kInsurYes.h,
        group.x + mkres::kInsurYes.x, group.y + mkres::kInsurYes.y);
    const std::vector<Pixel> no =
        OpaquePixels(insurance, "insur_no.bmp", "insur_noa.bmp", 0, 0, mkres::kInsurNo.w,
                     mkres::kInsurNo.h, group.x + mkres::kInsurNo.x, group.y + mkres::kInsurNo.y);
    ASSERT_GT(rim.size(), 200u);
    ASSERT_GT(yes.size(), 1000u);
    const std::vector<Pixel> offer = Joined({rim, yes, no});
    EXPECT_EQ(Shown(window, offer, &miss), offer.size()) << miss;
    // No answer from the member: the server takes it as a no.
    EXPECT_TRUE(AwaitServer(Received(1, CS_INSUR_RESULT, "1 229"))) << log_;

    // The member's turn at seat 1: the backing of five and every button in its normal frame,
    // three above and two below, and the countdown's bulb on the seat's circle.
    ASSERT_TRUE(AwaitServer(Sent(1, SC_NEXTACTION, "1 0 31"))) << log_;
    const fs::path actions = resource / "autoselect.wad";
    const mkres::Spot block = mkres::kActionBlock;
    std::vector<std::vector<Pixel>> wanted = {OpaquePixels(actions, "as_back5.bmp", "as_back5a.bmp",
                                                           0, 0, mkres::kActionBackW,
                                                           mkres::kActionInset, block.x, block.y)};
    const char* const buttons[] = {"as_hit", "as_double", "as_stand", "as_split", "as_surrender"};
    for (int j = 0; j < 5; ++j) {
        const std::string colour = std::string(buttons[j]) + ".bmp";
        const std::string alpha = std::string(buttons[j]) + "a.bmp";
        const mkres::Spot at = mkres::ActionButtonAt(j, 5);
        wanted.push_back(OpaquePixels(actions, colour.c_str(), alpha.c_str(), 0, 0,
                                      mkres::kActionButton.x, mkres::kActionButton.y,
                                      block.x + at.x, block.y + at.y));
        ASSERT_GT(wanted.back().size(), 1000u) << buttons[j];
    }
    const mkres::Box badge = mkres::CountdownBadge(1);
    wanted.push_back(OpaquePixels(resource / "currentctrl.wad", "countdown_bulb.bmp",
                                  "countdown_bulba.bmp", 0, 0, badge.w, 20, badge.x, badge.y));
    const std::vector<Pixel> turn = Joined(wanted);
    EXPECT_EQ(Shown(window, turn, &miss), turn.size()) << miss;

    // The table's seconds run out; the server stands the member.
    EXPECT_TRUE(AwaitServer(Received(1, CS_STAND_REPLY, "1"))) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
