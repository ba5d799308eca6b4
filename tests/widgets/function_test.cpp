/*
 * Tests Function, a bar of tool buttons and an auto-play count built from function.scp inside
 * function.wad. The tests cover what Create sets up and which scripts or archives it refuses, and
 * how the reserve/cancel pair and the auto-play pair change. They also cover which buttons each
 * enabling call touches, the count's right alignment, and golden pictures. The fixture's Build
 * rewrites the archive, optionally editing the script or dropping files, then creates a new bar.
 * HitAt asks the panel what a click at a button's centre reaches, which tells apart the buttons of
 * a pair that share one place.
 */
#include "Function.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

// The script path that Create is given; Build writes the archive as function.wad. Dropping
// function.scp from the archive makes Create fail.
constexpr const char* kPath = "resource//function.scp";

class Tools : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("function.wad", edit, drop);
        bar_ = std::make_unique<Function>(&screen_, IDD_FUNCTION);
        return bar_->Create(kPath);
    }
    Button& B(int index) const { return *bar_->m_pButton[index]; }
    // What a click at the middle of a button reaches.
    Element* HitAt(int index) const {
        const Button& b = B(index);
        // Uses screen coordinates; the halves are integer divisions.
        return bar_->panel->HitTest(b.screenX + b.width / 2, b.screenY + b.height / 2);
    }

    std::unique_ptr<Function> bar_;
};

TEST_F(Tools, CreateBuildsTheBarAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_STREQ(FindWidget(IDD_FUNCTION)->failText, "load funtiondlg fail!!");
    // Rendering tests therefore add the panel to the screen themselves before drawing.
    EXPECT_EQ(screen_.Count(), 0);  // the frame lists the panel at the end of loading
    // Only the two second buttons of the pairs, reserve cancel and pinch close, start hidden, and
    // only they start in the normal state; every other button starts visible but disabled.
    const struct {
        int index, id;
        bool visible;
        int state;
    } buttons[] = {
        {Function::BTN_RESERVE, 517, true, Button::kDisabled},
        {Function::BTN_RESERVE_CANCEL, 518, false, Button::kNormal},
        {Function::BTN_RULE, 512, true, Button::kDisabled},
        {Function::BTN_MIRACLE, 515, true, Button::kDisabled},
        {Function::BTN_EMOTION, 514, true, Button::kDisabled},
        {Function::BTN_SYSTEM, 513, true, Button::kDisabled},
        {Function::BTN_PINCH_OPEN, 510, true, Button::kDisabled},
        {Function::BTN_PINCH_CLOSE, 511, false, Button::kNormal},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(B(b.index).id, b.id);
        EXPECT_EQ(B(b.index).IsVisible(), b.visible) << b.id;
        EXPECT_EQ(B(b.index).GetState(), b.state) << b.id;
    }
    // The count starts hidden, right-aligned (align 1) with a spacing of -2. The alignment test
    // below shows this as each digit taking two pixels less than its cell.
    EXPECT_FALSE(bar_->m_pCount->IsVisible());
    EXPECT_EQ(bar_->m_pCount->align, 1);
    EXPECT_EQ(bar_->m_pCount->spacing, -2);

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key :
         {"GROUP", "RESERVE_BTN", "RESERVE_CANCEL_BTN", "RULE_BTN", "MIRACLE_BTN", "EMOTION_BTN",
          "SYSTEM_BTN", "PINCH_OPEN", "PINCH_CLOSE", "PINCH_NUMPIC", "PINCH_NUM"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    // Cuts RULE_BTN's value at its last space, dropping the final picture name.
    cases.push_back({"a button without its alpha", [](std::string s) {
                         const std::string v = ValueOf(s, "RULE_BTN");
                         return WithValue(s, "RULE_BTN", v.substr(0, v.rfind(' ')));
                     }});
    // The fields here give a button 48 wide and 0 high.
    cases.push_back({"a button of no height", [](std::string s) {
                         return WithValue(s, "SYSTEM_BTN",
                                          "0 1 48 0 resource/fn_system.bmp "
                                          "resource/fn_systema.bmp");
                     }});
    // A picture name of 128 'd' characters after its folder.
    cases.push_back({"a name too long", [](std::string s) {
                         return WithValue(s, "PINCH_NUMPIC",
                                          "resource/" + std::string(128, 'd') + " x.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // The archive lacks one picture the script names.
    EXPECT_FALSE(Build({}, {"fn_digitsa.bmp"})) << "a picture missing";
    EXPECT_FALSE(Build({}, {"function.scp"})) << "no script in the archive";
}

TEST_F(Tools, TheReservePairChangesOnlyWhatEachOperationNames) {
    // Each row: the operations in order, then reserve and cancel: visible, enabled.
    using Op = void (Function::*)();
    struct Case {
        const char* name;
        std::vector<Op> ops;
        bool reserveShown, reserveEnabled, cancelShown, cancelEnabled;
    };
    // The cases show that enabling reaches both buttons of the pair whichever is shown, while
    // showing one button never enables it. Reading across, cancel starts enabled though hidden.
    const Case cases[] = {
        {"after Create", {}, true, false, false, true},
        {"cancel shown while disabled",
         {&Function::DisableReserve, &Function::ShowReserveCancel},
         false,
         false,
         true,
         false},
        {"then enabled",
         {&Function::DisableReserve, &Function::ShowReserveCancel, &Function::EnableReserve},
         false,
         true,
         true,
         true},
        {"enabling in the reserve state enables the hidden cancel too",
         {&Function::DisableReserve, &Function::EnableReserve},
         true,
         true,
         false,
         true},
        {"showing does not enable", {&Function::ShowReserve}, true, false, false, true},
        {"back to reserve",
         {&Function::ShowReserveCancel, &Function::ShowReserve},
         true,
         false,
         false,
         true},
    };
    // Every case starts from a fresh Build, so the operations of one case never carry into the
    // next.
    for (const Case& c : cases) {
        ASSERT_TRUE(Build());
        for (Op op : c.ops)
            (bar_.get()->*op)();
        const Button& reserve = B(Function::BTN_RESERVE);
        const Button& cancel = B(Function::BTN_RESERVE_CANCEL);
        EXPECT_EQ(reserve.IsVisible(), c.reserveShown) << c.name;
        // enabled is compared as nonzero, not against a particular value.
        EXPECT_EQ(reserve.enabled != 0, c.reserveEnabled) << c.name;
        EXPECT_EQ(cancel.IsVisible(), c.cancelShown) << c.name;
        EXPECT_EQ(cancel.enabled != 0, c.cancelEnabled) << c.name;
    }
    // The pair shares one place: only the shown, enabled one takes the click.
    ASSERT_TRUE(Build());
    // All three checks click the reserve button's centre. The cancel takes the click once it is
    // shown, and nothing does once the pair is disabled.
    bar_->EnableReserve();
    EXPECT_EQ(HitAt(Function::BTN_RESERVE), &B(Function::BTN_RESERVE));
    bar_->ShowReserveCancel();
    EXPECT_EQ(HitAt(Function::BTN_RESERVE), &B(Function::BTN_RESERVE_CANCEL));
    bar_->DisableReserve();
    EXPECT_EQ(HitAt(Function::BTN_RESERVE), nullptr);
}

TEST_F(Tools, TheFrameSwitchesTheAutoPlayPairTheCountAndTheToolButtons) {
    ASSERT_TRUE(Build());
    // Auto-play on: the open button hides, the close button and the count show.
    bar_->SetAutoPlayButton(false, bar_->IsAutoPlayEnabled());
    bar_->SetAutoPlayOnButton(true, true);
    bar_->SetAutoPlayCount(12);
    bar_->ShowAutoPlayCount(true);
    EXPECT_FALSE(B(Function::BTN_PINCH_OPEN).IsVisible());
    EXPECT_FALSE(bar_->IsAutoPlayEnabled());
    EXPECT_TRUE(B(Function::BTN_PINCH_CLOSE).IsVisible());
    EXPECT_TRUE(bar_->IsAutoPlayOnEnabled());
    // The close button takes clicks at the open button's place.
    EXPECT_EQ(HitAt(Function::BTN_PINCH_OPEN), &B(Function::BTN_PINCH_CLOSE));
    EXPECT_TRUE(bar_->m_pCount->IsVisible());
    EXPECT_EQ(bar_->m_pCount->value, 12);
    // Off again, the count kept but hidden.
    bar_->SetAutoPlayButton(true, true);
    bar_->SetAutoPlayOnButton(false, bar_->IsAutoPlayOnEnabled());
    bar_->ShowAutoPlayCount(false);
    // The open button was shown and enabled again on the previous line, so it takes the click
    // back.
    EXPECT_EQ(HitAt(Function::BTN_PINCH_OPEN), &B(Function::BTN_PINCH_OPEN));
    EXPECT_FALSE(bar_->m_pCount->IsVisible());

    // Seated: the four tool buttons, and auto-play and reserve only when asked.
    bar_->EnableToolButtons(false, false);
    bar_->EnableToolButtons(true, false);
    for (int i :
         {Function::BTN_RULE, Function::BTN_SYSTEM, Function::BTN_EMOTION, Function::BTN_MIRACLE})
        EXPECT_EQ(B(i).GetState(), Button::kNormal) << i;
    for (int i : {Function::BTN_PINCH_OPEN, Function::BTN_RESERVE})
        EXPECT_EQ(B(i).GetState(), Button::kDisabled) << i;
    bar_->EnableToolButtons(true, true);
    EXPECT_EQ(B(Function::BTN_RESERVE).GetState(), Button::kNormal);
    // The four alone leave auto-play and reserve as they are, usable or grey.
    for (bool lastTwo : {true, false}) {
        // EnableFourTools touches only the four tools. Pinch open and reserve keep whatever state
        // the previous call gave them, for both values of lastTwo.
        bar_->EnableToolButtons(false, lastTwo);
        bar_->EnableFourTools(true);
        EXPECT_EQ(B(Function::BTN_MIRACLE).GetState(), Button::kNormal);
        for (int i : {Function::BTN_PINCH_OPEN, Function::BTN_RESERVE})
            EXPECT_EQ(B(i).GetState(), lastTwo ? Button::kNormal : Button::kDisabled) << i;
    }
    bar_->EnableToolButtons(true, true);
    // Enabling never shows the cancel button.
    EXPECT_EQ(B(Function::BTN_RESERVE_CANCEL).IsVisible(), false);
    // Indexes outside the buttons, BTN_COUNT and -1, give null rather than a button.
    EXPECT_EQ(bar_->GetButton(Function::BTN_COUNT), nullptr);
    EXPECT_EQ(bar_->GetButton(-1), nullptr);
}

TEST_F(Tools, TheCountStandsRightAlignedWithItsDigitsTwoPixelsCloser) {
    ASSERT_TRUE(Build());
    NumberBox& count = *bar_->m_pCount;
    // startOffset is the box width less the width the digits take. For example, one digit gives w
    // - (cell - 2) and two digits give w - 2 * (cell - 2).
    const int w = count.rect.Width(), cell = count.cellWidth;
    count.SetNumber(7);
    EXPECT_EQ(count.digits, "7");
    EXPECT_EQ(count.startOffset, w - (cell - 2));
    count.SetNumber(12);
    EXPECT_EQ(count.digits, "12");
    EXPECT_EQ(count.startOffset, w - 2 * (cell - 2));
    // A count wider than its box reaches to the left, and is drawn within the screen.
    count.SetNumber(2147483647);
    count.Show();
    bar_->Show();
    screen_.AddEntry(bar_->panel.Get(), CHILD_PANEL);
    screen_.Render();
}

TEST_F(Tools, GoldenPictures) {
    ASSERT_TRUE(Build());
    screen_.AddEntry(bar_->panel.Get(), CHILD_PANEL);
    bar_->Show();
    EXPECT_EQ(CompareGolden("tools_loaded", screen_), "");
    // Seated, reserved (the cancel button shown), then auto-play on with its count.
    bar_->EnableToolButtons(true, true);
    bar_->ShowReserveCancel();
    bar_->EnableReserve();
    EXPECT_EQ(CompareGolden("tools_seated_reserved", screen_), "");
    // Back to the reserve button, then the auto-play pair switched over with a count of 25.
    bar_->ShowReserve();
    bar_->DisableReserve();
    bar_->SetAutoPlayButton(false, false);
    bar_->SetAutoPlayOnButton(true, true);
    bar_->SetAutoPlayCount(25);
    bar_->ShowAutoPlayCount(true);
    EXPECT_EQ(CompareGolden("tools_autoplay", screen_), "");
}

}  // namespace
