/*
 * Tests the bet dialog: building it from a generated archive and refusing broken scripts, choosing
 * a chip set from the host's minimum bet, placing controls for each seat, and stepping chip
 * flights on the test clock. The Bet fixture writes the archive, builds a fresh dialog on the test
 * screen, attaches the fake host, then calls Create. Fly advances the clock in 50 ms steps and
 * returns the landings of the last step. The positions, visibility, landed seats and golden
 * pictures expected here pin the dialog's behaviour.
 */
#include "BetDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource\\betdlg.wad";

class Bet : public WidgetTest {
protected:
    // Each call rewrites the archive with edit applied to its script and replaces any earlier
    // dialog, so cases never share state. SetHost comes before Create so that Create can pick the
    // chip set from the host's minimum bet.
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("betdlg.wad", edit);
        bet_ = std::make_unique<BetDlg>(&screen_, IDD_BET);
        bet_->SetHost(&host_);
        return bet_->Create(kPath);
    }
    // Flight steps 50 ms apart; the landed seats of the last.
    std::array<std::int32_t, 3> Fly(int steps) {
        std::array<std::int32_t, 3> landed{-1, -1, -1};
        for (int i = 0; i < steps; ++i) {
            // Cleared on every step so that only the last step's landings come back. A slot stays
            // -1 unless its chip landed in that step.
            landed = {-1, -1, -1};
            clock_.Advance(50);
            EXPECT_EQ(bet_->AnimaChipFly(clock_.NowMs(), landed.data()), 0);
        }
        return landed;
    }
    Point At(const Element* e) const { return {e->screenX, e->screenY}; }

    FakeHost host_;
    std::unique_ptr<BetDlg> bet_;
};

TEST_F(Bet, CreateBuildsTheControlsAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 1);
    EXPECT_STREQ(FindWidget(IDD_BET)->failText, "load bet dialog fail!!");
    // Visible after Create, by control id; the seat spots are hit by their rectangle.
    const struct {
        Element* e;
        int id;
        bool visible;
    } controls[] = {
        {bet_->m_pLeftBtn.Get(), 2801, false},     {bet_->m_pRightBtn.Get(), 2802, false},
        {bet_->m_pSelectBtn[0].Get(), 2803, true}, {bet_->m_pSelectBtn[2].Get(), 2805, true},
        {bet_->m_pClearBtn.Get(), 2806, false},    {bet_->m_pOkBtn.Get(), 2807, true},
        {bet_->m_pResetBtn.Get(), 2808, true},     {bet_->m_pSeatSpot[0].Get(), 2809, true},
        {bet_->m_pSeatSpot[3].Get(), 2812, true},  {bet_->m_pSameBtn.Get(), 2813, true},
        {bet_->m_pFinishBtn.Get(), 2814, true},    {bet_->m_pFlyChip[1].Get(), 0, false},
        {bet_->m_pChip[1].Get(), 0, true},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.e->id, c.id);
        EXPECT_EQ(c.e->IsVisible(), c.visible) << c.id;
    }
    Picture* spot = bet_->m_pSeatSpot[1].Get();
    EXPECT_EQ(spot->image, nullptr);
    EXPECT_TRUE(spot->enabled);
    EXPECT_FALSE(spot->IsPreciseHit());
    // The spot has no image and is not precise-hit, so a point 40 pixels inside its rectangle
    // still hits it.
    EXPECT_EQ(bet_->panel->HitTest(spot->screenX + 40, spot->screenY + 40), spot);

    // Each case changes one piece of the script: a key removed, a field missing, a file absent or
    // a name too long. Create must fail for every one.
    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key :
         {"GROUP", "BACK_PIC", "BACK_IMG", "LEFT_BTN", "RIGHT_BTN", "SELECT_PIC", "SELECT_BTN",
          "CHIP_PIC", "CHIP_IMG", "SEAT2SCREEN", "CLEAR_BTN", "OK_BTN", "RESET_BTN", "SAME_BTN",
          "FINISH_BTN", "SEAT_POS", "EMPTY_IMG"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"a button without its alpha", [](std::string s) {
                         return WithValue(s, "OK_BTN", "0 0 56 26 resource/bet_ok.bmp");
                     }});
    cases.push_back({"a button of no height", [](std::string s) {
                         return WithValue(
                             s, "SAME_BTN",
                             "10 94 98 0 resource/bet_same.bmp resource/bet_samea.bmp");
                     }});
    cases.push_back({"a chip face that is not there", [](std::string s) {
                         return WithListLine(s, "CHIP_PIC", 6,
                                             "resource/none.bmp resource/chip_face6a.bmp");
                     }});
    cases.push_back({"a seat point without its y",
                     [](std::string s) { return WithListLine(s, "SEAT2SCREEN", 3, "40"); }});
    cases.push_back({"a name too long", [](std::string s) {
                         return WithValue(s, "BACK_PIC",
                                          "resource/" + std::string(128, 'b') + " x.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
}

TEST_F(Bet, TheMinimumBetChoosesTheChipSet) {
    const struct {
        int minBet, set;
    } cases[] = {{5, 0},   {6, 1},    {10, 1},   {11, 2}, {50, 2},  {51, 3},     {100, 3},
                 {101, 4}, {5000, 4}, {5001, 0}, {0, 0},  {-10, 0}, {INT_MIN, 0}};
    ASSERT_TRUE(Build());
    for (const auto& c : cases) {
        host_.minBet = c.minBet;
        bet_->SetSeat(2);
        EXPECT_TRUE(bet_->SetChipSetByBaseBet());
        EXPECT_EQ(bet_->ChipSet(), c.set) << c.minBet;
        EXPECT_EQ(bet_->GetSeat(), 0) << c.minBet;
        // The three chip pictures show consecutive images from the set onward, so set 4 uses
        // images 4, 5 and 6.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(bet_->m_pChip[k]->image, bet_->m_pChipImage[c.set + k].Get()) << c.minBet;
    }
    // Without a host the table has no minimum: the first set.
    host_.minBet = 100;
    WriteArchive("betdlg.wad");
    BetDlg alone(&screen_, IDD_BET);
    ASSERT_TRUE(alone.Create(kPath));
    EXPECT_EQ(alone.ChipSet(), 0);
}

TEST_F(Bet, TheDialogLaysItselfOutForTheSeat) {
    ASSERT_TRUE(Build());
    bet_->SetSeat(1);
    // For seat 1 the select buttons and chips are placed at offsets from the back picture. OK,
    // CLEAR and RESET sit in a row 52 pixels apart.
    EXPECT_EQ(At(bet_->m_pBack.Get()), (Point{289, 155}));
    EXPECT_EQ(At(bet_->m_pSelectBtn[1].Get()), (Point{289 + 80, 155 + 28}));
    EXPECT_EQ(At(bet_->m_pChip[2].Get()), (Point{289 + 153, 155 + 33}));
    EXPECT_EQ(At(bet_->m_pOkBtn.Get()), (Point{596, 354}));
    EXPECT_EQ(At(bet_->m_pClearBtn.Get()), (Point{596 + 52, 354}));
    EXPECT_EQ(At(bet_->m_pResetBtn.Get()), (Point{596 + 104, 354}));

    // No seat: the seat-bound elements hide; the seat comes back placed but not shown.
    bet_->SetSeat(-1);
    EXPECT_EQ(bet_->GetSeat(), -1);
    for (Element* e : std::initializer_list<Element*>{
             bet_->m_pBack.Get(), bet_->m_pLeftBtn.Get(), bet_->m_pRightBtn.Get(),
             bet_->m_pSelectBtn[0].Get(), bet_->m_pChip[2].Get(), bet_->m_pClearBtn.Get(),
             bet_->m_pOkBtn.Get(), bet_->m_pResetBtn.Get(), bet_->m_pFlyChip[0].Get()})
        EXPECT_FALSE(e->IsVisible());
    EXPECT_TRUE(bet_->m_pSameBtn->IsVisible());
    EXPECT_TRUE(bet_->m_pSeatSpot[0]->IsVisible());
    bet_->SetSeat(2);
    // Coming back from no seat, seat 2 places OK at its spot but leaves it hidden until
    // ShowSelect.
    EXPECT_EQ(At(bet_->m_pOkBtn.Get()), (Point{224, 468}));
    EXPECT_FALSE(bet_->m_pOkBtn->IsVisible());
    EXPECT_FALSE(bet_->m_pBack->IsVisible());

    bet_->ShowSelect();
    EXPECT_TRUE(bet_->m_pOkBtn->IsVisible() && bet_->m_pClearBtn->IsVisible());
    bet_->HideSelect();
    EXPECT_FALSE(bet_->m_pOkBtn->IsVisible() || bet_->m_pClearBtn->IsVisible());
    // The frame's switches of the buttons.
    bet_->SetFinishButton(false, false);
    EXPECT_FALSE(bet_->m_pFinishBtn->IsVisible());
    EXPECT_EQ(bet_->m_pFinishBtn->GetState(), Button::kDisabled);
    bet_->EnableChips(false);
    EXPECT_FALSE(bet_->m_pSelectBtn[1]->enabled);
    bet_->EnableChips(true);
    EXPECT_EQ(bet_->m_pSelectBtn[1]->GetState(), Button::kNormal);
}

TEST_F(Bet, AChipFliesHalfThreeWholeAndHalfAStepThenLands) {
    // From (300, 200) to (310, 400): whole steps of (2, 50).
    ASSERT_TRUE(Build([](std::string s) {
        // With chip set 3, chip 0's flight runs from (300, 200) to the edited seat point (310,
        // 400). Over four whole steps the delta (10, 200) gives (2, 50), with 10/4 truncated, and
        // the halves are (1, 25).
        return WithListLine(WithListLine(s, "CHIP_IMG", 0, "11 25 52 52"), "SEAT_POS", 0,
                            "310 400");
    }));
    host_.minBet = 100;
    bet_->SetChipSetByBaseBet();
    bet_->StartChipFly(0, clock_.NowMs());
    Picture* fly = bet_->m_pFlyChip[0].Get();
    EXPECT_TRUE(fly->IsVisible());
    // A minimum of 100 chose set 3, so fly chip 0 shows image 3.
    EXPECT_EQ(fly->image, bet_->m_pChipImage[3].Get());
    EXPECT_EQ(At(fly), (Point{300, 200}));
    // A half step, three whole steps, then a half step: x ends at 308, because the truncated 2 is
    // what is added.
    const Point path[] = {{301, 225}, {303, 275}, {305, 325}, {307, 375}, {308, 400}};
    for (Point p : path) {
        EXPECT_EQ(Fly(1), (std::array<std::int32_t, 3>{-1, -1, -1}));
        EXPECT_EQ(At(fly), p);
        EXPECT_TRUE(bet_->IsFlying(0));
    }
    // The sixth step lands it and names the seat.
    EXPECT_EQ(Fly(1), (std::array<std::int32_t, 3>{0, -1, -1}));
    EXPECT_FALSE(fly->IsVisible());
    EXPECT_FALSE(bet_->IsFlying(0));
    // Once landed, further steps report nothing.
    EXPECT_EQ(Fly(1), (std::array<std::int32_t, 3>{-1, -1, -1}));

    // Steps must be more than 40 ms apart.
    bet_->StartChipFly(0, clock_.NowMs());
    std::int32_t landed[3] = {-1, -1, -1};
    clock_.Advance(50);
    bet_->AnimaChipFly(clock_.NowMs(), landed);
    const Point first = At(fly);
    // This step is exactly 40 ms after the last one, too early to move the chip. One more
    // millisecond gives a whole step of (2, 50), since the first step was the half.
    clock_.Advance(40);
    bet_->AnimaChipFly(clock_.NowMs(), landed);
    EXPECT_EQ(At(fly), first);
    clock_.Advance(1);
    bet_->AnimaChipFly(clock_.NowMs(), landed);
    EXPECT_EQ(At(fly), (Point{first.x + 2, first.y + 50}));
}

TEST_F(Bet, FlightsTowardTheLeftTruncateTowardZero) {
    // From (300, 200) to (293, 193): steps of -1 and halves of 0.
    ASSERT_TRUE(Build([](std::string s) {
        // The delta (-7, -7) over four gives -1 per whole step, truncated toward zero. Halving -1
        // gives 0, so the half steps do not move the chip.
        return WithListLine(WithListLine(s, "CHIP_IMG", 1, "11 25 52 52"), "SEAT_POS", 3,
                            "293 193");
    }));
    bet_->SetSeat(3);
    bet_->StartChipFly(1, clock_.NowMs());
    Fly(1);
    // The first, half step leaves the chip at its start.
    EXPECT_EQ(At(bet_->m_pFlyChip[1].Get()), (Point{300, 200}));
    Fly(3);
    EXPECT_EQ(At(bet_->m_pFlyChip[1].Get()), (Point{297, 197}));
    // The closing half step moves nothing, and the landing reports seat 3 in slot 1 because chip 1
    // was flying.
    EXPECT_EQ(Fly(2), (std::array<std::int32_t, 3>{-1, 3, -1}));
    EXPECT_EQ(At(bet_->m_pFlyChip[1].Get()), (Point{297, 197}));
}

TEST_F(Bet, ChipsAndSeatsOutOfRangeFlyNowhere) {
    ASSERT_TRUE(Build());
    // Only chips 0 to 2 have a fly picture, so other indices start no flight.
    for (int chip : {3, -1, 100}) {
        bet_->StartChipFly(chip, clock_.NowMs());
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(bet_->IsFlying(k)) << chip;
    }
    // A seat the dialog has no bet place for.
    for (int seat : {-1, 4}) {
        // Seats -1 and 4 have no bet place, so no flight starts.
        bet_->SetSeat(seat);
        bet_->StartChipFly(0, clock_.NowMs());
        EXPECT_FALSE(bet_->IsFlying(0)) << seat;
    }
    // The seat at landing time is the one reported.
    bet_->SetSeat(2);
    bet_->StartChipFly(2, clock_.NowMs());
    // Five steps take the chip through both half steps, and the sixth lands it. The seat is
    // changed between them to show that the seat current at landing is reported, in slot 2 for
    // chip 2.
    Fly(5);
    bet_->SetSeat(1);
    EXPECT_EQ(Fly(1), (std::array<std::int32_t, 3>{-1, -1, 1}));
}

TEST_F(Bet, GoldenPictures) {
    host_.minBet = 100;
    ASSERT_TRUE(Build());
    bet_->SetSeat(1);
    bet_->Show();
    bet_->HideSelect();
    bet_->SetFinishButton(false, false);
    bet_->EnableConfirm(false);
    // CompareGolden returns an empty string when the screen matches the stored picture.
    EXPECT_EQ(CompareGolden("bet_seat1", screen_), "");
    // A chip on its way to seat 2, the OK and CLEAR buttons below the seat.
    bet_->SetSeat(2);
    bet_->ShowSelect();
    bet_->EnableConfirm(true);
    bet_->StartChipFly(1, clock_.NowMs());
    Fly(3);
    EXPECT_EQ(CompareGolden("bet_flying", screen_), "");
    // A one-player table: every box can bet, FINISH shown but not yet enabled.
    host_.minBet = 5;
    bet_->SetChipSetByBaseBet();
    bet_->SetFinishButton(true, false);
    bet_->EnableRepeat(false);
    EXPECT_EQ(CompareGolden("bet_oneplayer", screen_), "");
}

}  // namespace
