#include "chip_testing.h"
#include "layout.h"

namespace {

using namespace widget_testing;
using Units = std::vector<int>;

TEST_F(ChipTest, CreateBuildsEveryStackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 1);
    EXPECT_STREQ(FindWidget(IDD_CHIP)->failText, "load chip dialog fail!!");
    EXPECT_EQ(chips_->m_MoneyUnit,
              (std::vector<std::int32_t>{1, 5, 10, 50, 100, 500, 1000, 5000, 10000}));
    // Everything empty and hidden after Create.
    for (int i = 0; i < ChipDlg::kStacks; ++i) {
        for (const auto* stack : {&chips_->m_Player[i], &chips_->m_Insur[i]})
            for (const auto& c : stack->chip)
                EXPECT_FALSE(c->IsVisible());
        EXPECT_FALSE(chips_->m_Banker[i].chip[14]->IsVisible());
        EXPECT_FALSE(chips_->m_Player[i].amountBox->IsVisible());
        EXPECT_FALSE(chips_->m_Banker[i].plate->IsVisible());
    }
    // Chip k of a stack lies k chip offsets above chip 0, each at its place in the layout.
    auto at = [](mkres::Spot s, int dx = 0, int dy = 0) { return Point{s.x + dx, s.y + dy}; };
    EXPECT_EQ(At(Player(0, 0).chip[0].Get()), at(mkres::PlayerStack(0, 0)));
    EXPECT_EQ(At(Player(0, 0).chip[3].Get()), at(mkres::PlayerStack(0, 0), 0, -15));
    EXPECT_EQ(At(Player(0, 1).chip[0].Get()), at(mkres::PlayerStack(0, 1)));
    EXPECT_EQ(At(Banker(3, 1).chip[0].Get()), at(mkres::BankerStack(3, 1)));
    EXPECT_EQ(At(Insur(1, 0).chip[0].Get()), at(mkres::kInsuranceChip[1]));
    // The amount boxes: a split's at its line, a bet's moved by (dx, dy); the insurance's and
    // the banker's ten pixels into their plates.
    EXPECT_EQ(At(Player(0, 1).amountBox.Get()), at(mkres::PlayerStack(0, 1), 4, 29));
    EXPECT_EQ(At(Player(0, 0).amountBox.Get()), at(mkres::PlayerStack(0, 0), -14 + 4, 29));
    EXPECT_EQ(At(Insur(2, 1).amountBox.Get()), at(mkres::kInsuranceChip[2], 10, 24));
    EXPECT_EQ(At(Banker(1, 0).amountBox.Get()), at(mkres::BankerStack(1, 0), 10, 24));
    EXPECT_EQ(Player(2, 0).amountBox->spacing, -6);
    EXPECT_EQ(Player(2, 0).amountBox->align, 0);

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "CHIP_PIC", "MONEY_UNIT", "CHIP_OFFSET", "DOUBLE_OFFSET",
                            "GROUP_OFFSET", "GROUP_CHIPSET1", "GROUP_CHIPSET2", "BANKER_CHIPSET",
                            "INSUR_CHIPSET", "NUM_PIC", "CHIP_NUM", "MONEY_PIC", "MONEY_IMG",
                            "INSUR_NUM", "INSURM_IMG", "BANKER_NUM", "BANKER_IMG"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    // A unit of 0 would split an amount forever; units must rise.
    const struct {
        int line;
        const char* value;
    } units[] = {{0, "0"}, {3, "-50"}, {4, "10"}, {8, "5000"}, {2, "x"}};
    for (const auto& u : units)
        cases.push_back({std::string("unit ") + u.value, [u](std::string s) {
                             return WithListLine(s, "MONEY_UNIT", u.line, u.value);
                         }});
    // Every list is one line a seat (two for the banker and insurance): four seats, no more.
    const struct {
        const char* key;
        const char* value;
    } counts[] = {{"GROUP_CHIPSET1", "0 0 30 14 5"},   {"GROUP_CHIPSET2", "0 0 30 14 3"},
                  {"BANKER_CHIPSET", "0 0 30 14 40"},  {"INSUR_CHIPSET", "0 0 30 14 -1"},
                  {"CHIP_NUM", "5 0 0 44 14 -62 0"},   {"MONEY_IMG", "1000000 0 0 50 16 -62 0"},
                  {"BANKER_NUM", "2 0 0 44 14 10 24"}, {"INSURM_IMG", "4 0 0 50 16 34"}};
    for (const auto& c : counts)
        cases.push_back({std::string(c.key) + " = " + c.value,
                         [c](std::string s) { return WithValue(s, c.key, c.value); }});
    cases.push_back({"a chip picture that is not there", [](std::string s) {
                         return WithListLine(s, "CHIP_PIC", 8,
                                             "resource/none.bmp resource/chip_stack8a.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
}

TEST_F(ChipTest, AmountsSplitIntoTheLargestChipsFirst) {
    ASSERT_TRUE(Build());
    const struct {
        int amount;
        Units player;  // what the stack shows, bottom first
    } cases[] = {
        {1260, {1000, 100, 100, 50, 10}},
        {99, {50, 10, 10, 10, 10, 5, 1, 1, 1, 1}},
        // Eleven chips: the ten largest show.
        {199, {100, 50, 10, 10, 10, 10, 5, 1, 1, 1}},
        {25000, {10000, 10000, 5000}},
        {0, {}},
        {-40, {}},
    };
    for (const auto& c : cases) {
        chips_->SetMoney(2, 0, c.amount);
        chips_->RefreshChip(2);
        EXPECT_EQ(Shown(Player(2, 0)), c.player) << c.amount;
        EXPECT_EQ(Player(2, 0).amountBox->IsVisible(), c.amount > 0) << c.amount;
        EXPECT_EQ(Player(2, 0).plate->IsVisible(), c.amount > 0) << c.amount;
        EXPECT_EQ(Player(2, 0).amountBox->value, std::max(c.amount, 0)) << c.amount;
    }
    // A banker's payout shows up to fifteen chips, an insurance ten.
    chips_->SetBankerMoney(1, 1, 19);
    chips_->RefreshBankerChip(1, 1);
    EXPECT_EQ(Shown(Banker(1, 1)).size(), 6u);
    chips_->SetBankerMoney(1, 1, 49);
    chips_->RefreshBankerChip(-1, -1);
    EXPECT_EQ(Shown(Banker(1, 1)), (Units{10, 10, 10, 10, 5, 1, 1, 1, 1}));
    chips_->SetBankerMoney(1, 1, 4444);  // sixteen chips
    chips_->RefreshBankerChip(1, -1);
    EXPECT_EQ(Shown(Banker(1, 1)).size(), 15u);
    chips_->SetInsurMoney(3, 0, 4444);
    chips_->RefreshInsurChip(3);
    EXPECT_EQ(Shown(Insur(3, 0)).size(), 10u);
    // The bet's plate lies under its first chip, 14 pixels left; a split's right under it.
    chips_->SetMoney(0, 0, 5);
    chips_->SetMoney(0, 1, 5);
    chips_->RefreshChip(0);
    const mkres::Spot bet = mkres::PlayerStack(0, 0), split = mkres::PlayerStack(0, 1);
    EXPECT_EQ(At(Player(0, 0).plate.Get()), (Point{bet.x - 14, bet.y + 28}));
    EXPECT_EQ(At(Player(0, 1).plate.Get()), (Point{split.x, split.y + 28}));
}

TEST_F(ChipTest, SettersIgnoreSeatsAndGroupsOutOfRange) {
    ASSERT_TRUE(Build());
    const struct { int seat, group; } bad[] = {{4, 0}, {0, 2}, {-1, 0}, {0, -1}, {1000, 1000}};
    for (const auto& b : bad) {
        chips_->SetMoney(b.seat, b.group, 100);
        chips_->AddMoney(b.seat, b.group, 100);
        chips_->SetBankerMoney(b.seat, b.group, 100);
        chips_->SetInsurMoney(b.seat, b.group, 100);
        chips_->CopyBetToSplit(b.seat);
        chips_->RefreshChip(b.seat);
        chips_->RefreshBankerChip(b.seat, b.group);
        chips_->RefreshInsurChip(b.seat);
    }
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group) {
            EXPECT_EQ(chips_->m_Money[seat][group], 0);
            EXPECT_EQ(chips_->m_BankerMoney[seat][group], 0);
            EXPECT_EQ(chips_->m_InsurMoney[seat][group], 0);
        }

    chips_->CopyBetToSplit(1);  // nothing bet: group 1 keeps its amount
    EXPECT_EQ(chips_->m_Money[1][1], 0);
    chips_->SetMoney(1, 1, 7);
    chips_->CopyBetToSplit(1);
    EXPECT_EQ(chips_->m_Money[1][1], 7);
    chips_->SetMoney(1, 0, 300);
    chips_->CopyBetToSplit(1);
    EXPECT_EQ(chips_->m_Money[1][1], 300);
    chips_->AddMoney(1, 0, 2147483647);  // held at the top, not wrapped
    EXPECT_EQ(chips_->m_Money[1][0], 2147483647);
    chips_->ResetAll();
    EXPECT_EQ(chips_->m_Money[1][1], 0);
}

TEST_F(ChipTest, PathsRunFromTheStacks) {
    ASSERT_TRUE(Build());
    // A bet to the banker's place in 11 steps truncated toward zero, the last point exact.
    const Point p = At(Player(0, 0).chip[0].Get());
    EXPECT_EQ(p, (Point{470, 418}));
    for (int k = 0; k <= 10; ++k)  // -90 / 11 and -268 / 11
        EXPECT_EQ(chips_->PlayerPathPoint(0, k), (Point{470 - 8 * k, 418 - 24 * k})) << k;
    EXPECT_EQ(chips_->PlayerPathPoint(0, 11), (Point{380, 150}));
    // Insurance: from below the bet to the insurance place in 7 steps.
    const Point s{p.x, p.y + 24}, q = At(Insur(0, 0).chip[0].Get());
    const int dx = (q.x - s.x) / 6, dy = (q.y - s.y) / 6;
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(chips_->InsurPathPoint(0, k), (Point{s.x + k * dx, s.y + k * dy})) << k;
    EXPECT_EQ(chips_->InsurPathPoint(0, 7), q);
    // The banker's payout: from its stack to below the player's.
    EXPECT_EQ(chips_->BankerPathPoint(7, 0), At(Banker(3, 1).chip[0].Get()));
    const Point split = At(Player(3, 1).chip[0].Get());
    EXPECT_EQ(chips_->BankerPathPoint(7, 7), (Point{split.x, split.y + 24}));
}

TEST_F(ChipTest, GoldenPictures) {
    ASSERT_TRUE(Build());
    chips_->Show();
    const int bets[4][2] = {{1260, 0}, {55, 0}, {99, 600}, {5000, 0}};
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group)
            chips_->SetMoney(seat, group, bets[seat][group]);
    chips_->RefreshChip(-1);
    EXPECT_EQ(CompareGolden("chips_bets", screen_), "");
    chips_->SetInsurMoney(1, 0, 25);
    chips_->SetInsurMoney(3, 0, 2500);
    chips_->RefreshInsurChip();
    chips_->SetBankerMoney(0, 0, 1890);
    chips_->SetBankerMoney(2, 1, 15);
    chips_->RefreshBankerChip(-1, -1);
    EXPECT_EQ(CompareGolden("chips_insurance_payout", screen_), "");
}

}  // namespace
