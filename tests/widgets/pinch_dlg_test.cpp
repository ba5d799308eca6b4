/*
 * Checks the pinch dialog: three spinners for point, count and money, the rule check boxes, and a
 * start button that writes the chosen numbers into the host's pinch record. The fixture supplies a
 * FakeHost with bet limits of 100 and 5000 and fills the record before Build. Build hands the host
 * to the dialog before Create, so the dialog reads its starting values, limits and locks from it.
 * Clicks and presses arrive through OnCtrlEvent, and HoldTick, driven by clock_, repeats a held
 * spinner.
 */
#include "PinchDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource\\pinchdlg.scp";

class Pinch : public WidgetTest {
protected:
    // The bet limits bound the MONEY spinner to at least 100 and at most 5000.
    void SetUp() override {
        WidgetTest::SetUp();
        host_.minBet = 100;
        host_.maxBet = 5000;
    }
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("pinchdlg.wad", edit);
        dialog_ = std::make_unique<PinchDlg>(&screen_, IDD_PINCH);
        // SetHost comes before Create, which reads the record and refuses to load without a host.
        dialog_->SetHost(&host_);
        return dialog_->Create(kPath);
    }
    // Holds a spinner button down from now and polls every 50 ms for ms; the times (from the
    // press) at which the value changed.
    std::vector<int> Hold(int controlId, int spinner, int ms) {
        // Only the press is sent and no release follows, so the spinner stays held through all the
        // polls.
        dialog_->OnCtrlEvent(controlId, kCtrlPress);
        std::vector<int> steps;
        for (int t = 50; t <= ms; t += 50) {
            const int before = dialog_->Value(spinner);
            clock_.Advance(50);
            dialog_->HoldTick(clock_.NowMs());
            // A step is recorded at the poll's time since the press, for example 550 for the point
            // spinner's first step.
            if (dialog_->Value(spinner) != before) steps.push_back(t);
        }
        return steps;
    }
    FakeHost host_;
    std::unique_ptr<PinchDlg> dialog_;
};

TEST_F(Pinch, CreateLoadsTheRecordAndRefusesBrokenScripts) {
    host_.pinch.moneyStart = 5;  // below the table's minimum: clamped and kept
    host_.pinch.options[1] = 1;
    // kLockCount disables the count's up button. kLockRule0 shifted by 2 locks the third rule box,
    // which shows state 2, while options[1] = 1 checks the second box.
    host_.pinch.lockMask = PinchDlg::kLockCount | (PinchDlg::kLockRule0 << 2);
    ASSERT_TRUE(Build());
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_POINT), 17);
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_COUNT), 5);
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_MONEY), 100);
    EXPECT_EQ(host_.pinch.moneyStart, 100);
    EXPECT_EQ(dialog_->m_pUpBtn[PinchDlg::SPIN_COUNT]->GetState(), Button::kDisabled);
    EXPECT_EQ(dialog_->m_pUpBtn[PinchDlg::SPIN_POINT]->GetState(), Button::kNormal);
    EXPECT_EQ(dialog_->m_pRule[0]->GetState(), 0);
    EXPECT_EQ(dialog_->m_pRule[1]->GetState(), 1);
    EXPECT_EQ(dialog_->m_pRule[2]->GetState(), 2);  // locked
    EXPECT_STREQ(FindWidget(IDD_PINCH)->failText, "load pinch dialog fail!!");

    // One case is made for each removed key, plus three rewritten values: the shadow picture names
    // files that do not exist, the second extra rule box has a height of 0, and POINT_UP has only
    // three numbers. Every case must make Create fail.
    const std::vector<ScriptEdit> cases =
        BrokenScripts({"GROUP",
                       "SHADOW_IMG",
                       "BACK_PIC",
                       "BACK_IMG",
                       "UP_PIC",
                       "DOWN_PIC",
                       "RIGHT_PIC",
                       "LEFT_PIC",
                       "POINT_UP",
                       "POINT_DOWN",
                       "COUNT_UP",
                       "COUNT_DOWN",
                       "MONEY_UP",
                       "MONEY_DOWN",
                       "START_PIC",
                       "START_BTN",
                       "CANCEL_PIC",
                       "CANCEL_BTN",
                       "CHKBOX_PIC",
                       "OTHERRULE_CHKBOX1",
                       "OTHERRULE_CHKBOX2",
                       "OTHERRULE_CHKBOX3",
                       "SMALLNUM_PIC",
                       "POINT_NUM",
                       "COUNT_NUM",
                       "MONEY_NUM"},
                      {{"SHADOW_IMG", "resource/nowhere.bmp resource/nowherea.bmp"},
                       {"OTHERRULE_CHKBOX2", "354 330 22 0"},
                       {"POINT_UP", "506 184 30"}});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;

    // Without a host there are no limits to keep.
    PinchDlg orphan(&screen_, IDD_PINCH);
    WriteArchive("pinchdlg.wad");
    EXPECT_FALSE(orphan.Create(kPath));
}

TEST_F(Pinch, SpinnersKeepTheirRanges) {
    host_.pinch.pointStart = 20;
    host_.pinch.countStart = 8;
    host_.pinch.moneyStart = 4900;
    ASSERT_TRUE(Build());
    dialog_->SetPlayerMoney(100000);
    // Point stops at 21 going up and at 12 going down. Count runs from 0 to 9 and wraps both ways.
    // Money moves in steps of 100 between 100 and 5000.
    const struct {
        int control;
        int spinner;
        int want;
    } clicks[] = {
        {IDC_PINCH_POINT_UP, PinchDlg::SPIN_POINT, 21},
        {IDC_PINCH_POINT_UP, PinchDlg::SPIN_POINT, 21},
        {IDC_PINCH_COUNT_UP, PinchDlg::SPIN_COUNT, 9},
        {IDC_PINCH_COUNT_UP, PinchDlg::SPIN_COUNT, 0},
        {IDC_PINCH_COUNT_DOWN, PinchDlg::SPIN_COUNT, 9},
        {IDC_PINCH_MONEY_UP, PinchDlg::SPIN_MONEY, 5000},
        {IDC_PINCH_MONEY_UP, PinchDlg::SPIN_MONEY, 5000},
        {IDC_PINCH_MONEY_DOWN, PinchDlg::SPIN_MONEY, 4900},
    };
    for (const auto& c : clicks) {
        dialog_->OnCtrlEvent(c.control, kCtrlClick);
        EXPECT_EQ(dialog_->Value(c.spinner), c.want) << c.control;
    }
    for (int i = 0; i < 30; ++i)
        dialog_->OnCtrlEvent(IDC_PINCH_POINT_DOWN, kCtrlClick);
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_POINT), 12);
    for (int i = 0; i < 60; ++i)
        dialog_->OnCtrlEvent(IDC_PINCH_MONEY_DOWN, kCtrlClick);
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_MONEY), 100);
    // MONEY never steps past the member's money at the seat.
    dialog_->SetPlayerMoney(250);
    // With 250 at the seat, money climbs from 100 to 200 and stops, since a further 100 would pass
    // 250.
    for (int i = 0; i < 5; ++i)
        dialog_->OnCtrlEvent(IDC_PINCH_MONEY_UP, kCtrlClick);
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_MONEY), 200);
}

TEST_F(Pinch, AHeldSpinnerRepeatsFasterTheLongerItIsHeld) {
    host_.pinch.pointMax = 1000;
    ASSERT_TRUE(Build());
    // The first step comes at 550 ms, once half a second has passed. Steps then come every 350 ms
    // until 3000, and after that at every 50 ms poll.
    EXPECT_EQ(
        Hold(IDC_PINCH_POINT_UP, PinchDlg::SPIN_POINT, 3200),
        (std::vector<int>{550, 900, 1250, 1600, 1950, 2300, 2650, 3000, 3050, 3100, 3150, 3200}));
    EXPECT_EQ(dialog_->HeldSpinner(), PinchDlg::SPIN_POINT);
    // Leaving the button ends the hold.
    dialog_->OnCtrlEvent(IDC_PINCH_POINT_UP, kCtrlLeave);
    EXPECT_EQ(dialog_->HeldSpinner(), -1);
    // With the hold ended, a poll 500 ms later leaves the value as it was.
    const int value = dialog_->Value(PinchDlg::SPIN_POINT);
    clock_.Advance(500);
    dialog_->HoldTick(clock_.NowMs());
    EXPECT_EQ(dialog_->Value(PinchDlg::SPIN_POINT), value);
}

TEST_F(Pinch, AHeldCountStepsByOnesThenTensThenHundreds) {
    host_.pinch.countMax = 99999;
    host_.pinch.countStart = 5;
    ASSERT_TRUE(Build());
    std::vector<int> values;
    dialog_->OnCtrlEvent(IDC_PINCH_COUNT_UP, kCtrlPress);
    for (int t = 50; t <= 4200; t += 50) {
        clock_.Advance(50);
        dialog_->HoldTick(clock_.NowMs());
        // Values are sampled at the end of each phase and just after the next phase begins.
        if (t == 1000 || t == 2000 || t == 2100 || t == 4000 || t == 4100 || t == 4200)
            values.push_back(dialog_->Value(PinchDlg::SPIN_COUNT));
    }
    // Ones after the first second (20 steps to 25), tens after the second (to 30, then 40 and
    // on to 420), hundreds after the fourth (to 500, then 600 and 800).
    EXPECT_EQ(values, (std::vector<int>{5, 25, 40, 420, 600, 800}));
}

TEST_F(Pinch, StartCommitsTheNumbersAndRulesFollowTheirBoxes) {
    ASSERT_TRUE(Build());
    dialog_->SetPlayerMoney(100000);
    dialog_->OnCtrlEvent(IDC_PINCH_POINT_DOWN, kCtrlClick);
    dialog_->OnCtrlEvent(IDC_PINCH_MONEY_UP, kCtrlClick);
    EXPECT_EQ(host_.pinch.point, 17);  // nothing committed before START
    dialog_->OnCtrlEvent(IDC_PINCH_START, kCtrlClick);
    // Start commits point 16, the untouched count of 5, and money 200, one step of 100 above the
    // table's minimum.
    EXPECT_EQ(host_.pinch.point, 16);
    EXPECT_EQ(host_.pinch.count, 5);
    EXPECT_EQ(host_.pinch.money, 200);

    // Each rule's option follows its box's state at the click: a checked box stores 1 and an
    // unchecked one stores 0.
    dialog_->m_pRule[0]->SetState(1);
    dialog_->OnCtrlEvent(IDC_PINCH_RULE0, kCtrlClick);
    EXPECT_EQ(host_.pinch.options[0], 1);
    dialog_->m_pRule[0]->SetState(0);
    dialog_->OnCtrlEvent(IDC_PINCH_RULE0, kCtrlClick);
    EXPECT_EQ(host_.pinch.options[0], 0);
}

// A locked rule's box keeps its locked frame when clicked, and the click stores the rule as on.
TEST_F(Pinch, AClickOnALockedRuleStoresItOn) {
    host_.pinch.lockMask = PinchDlg::kLockRule0 << 1;  // rule 2
    ASSERT_TRUE(Build());
    CheckBox& box = *dialog_->m_pRule[1];
    ASSERT_EQ(box.GetState(), 2);
    EXPECT_EQ(host_.pinch.options[1], 0);
    for (int click = 0; click < 2; ++click) {
        // Two rounds of press, release and click give the same result, so the stored value does
        // not toggle.
        box.OnLButtonDown(-1);
        box.OnLButtonUp(-1);
        dialog_->OnCtrlEvent(IDC_PINCH_RULE0 + 1, kCtrlClick);
        EXPECT_EQ(box.GetState(), 2);
        EXPECT_EQ(host_.pinch.options[1], 1);
    }
}

TEST_F(Pinch, GoldenPictures) {
    // Money is locked, and the second rule box is checked by hand for the picture.
    host_.pinch.lockMask = PinchDlg::kLockMoney;
    ASSERT_TRUE(Build());
    dialog_->Show();
    dialog_->m_pRule[1]->SetState(1);
    EXPECT_EQ(CompareGolden("pinch_open", screen_), "");
}

}  // namespace
