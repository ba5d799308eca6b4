/*
 * Checks the miracle seat control and the miracle menu, each built from a script archive that the
 * fixture writes afresh. Build and BuildMenu write the archive, can rewrite the script text or
 * leave named files out of it, then construct the widget on screen_ and return Create's result, so
 * a broken script shows up as false. The control's tests drive show, busy and hide calls per seat
 * against the fixture's clock_ and Tick. The menu's tests measure its two-column layout and Reset.
 * The golden pictures render both onto the same screen_.
 */
#include "MiracleCtrl.h"
#include "MiracleDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kCtrlPath = "resource//miraclectrl.scp";
constexpr const char* kMenuPath = "resource//miracledlg.scp";

class Miracles : public WidgetTest {
protected:
    // Each call replaces ctrl_ and destroys the previous control, so one fixture can build many
    // times in a loop. edit receives the script text and returns the text to archive, and drop
    // names files left out of the archive.
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("miraclectrl.wad", edit, drop);
        ctrl_ = std::make_unique<MiracleCtrl>(&screen_, IDD_MIRACLECTRL);
        // Create is given the .scp path while the archive is written under the matching .wad name;
        // the recipe tests show a script opened this way being found in its archive.
        return ctrl_->Create(kCtrlPath);
    }
    bool BuildMenu(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("miracledlg.wad", edit);
        menu_ = std::make_unique<MiracleDlg>(&screen_, IDD_MIRACLEDLG);
        return menu_->Create(kMenuPath);
    }
    std::unique_ptr<MiracleCtrl> ctrl_;
    std::unique_ptr<MiracleDlg> menu_;
};

TEST_F(Miracles, CreateBuildsHiddenSeatPicturesAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    // failText is the message the widget table holds for this id, compared byte for byte.
    EXPECT_STREQ(FindWidget(IDD_MIRACLECTRL)->failText, "miracle ctrl load fail!!");
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_FALSE(ctrl_->IsShowing(seat));
    // Kinds 0 to 6 have sound names; 7, a negative index and a large one all yield null rather
    // than a name.
    EXPECT_STREQ(ctrl_->GetSoundName(0), "sound/miracle0.wav");
    EXPECT_STREQ(ctrl_->GetSoundName(6), "sound/miracle6.wav");
    for (int kind : {7, -1, 65535})
        EXPECT_EQ(ctrl_->GetSoundName(kind), nullptr) << kind;

    // Each case pairs a name for the failure message with an edit of the script text, and every
    // one must make Create fail.
    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "MIRACLE_PIC", "MIRACLE_IMG", "SOUND"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    // "sound/" plus 124 letters makes a 130-character name for kind 3; the recipe tests show that
    // a script word of 128 characters is already refused.
    cases.push_back({"a sound name too long", [](std::string s) {
                         return WithListLine(s, "SOUND", 3, "sound/" + std::string(124, 's'));
                     }});
    cases.push_back({"a kind without its alpha", [](std::string s) {
                         return WithListLine(s, "MIRACLE_PIC", 4, "resource/miracle4.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // The script stays intact, but the archive lacks miracle6.bmp, so loading that kind's picture
    // fails.
    EXPECT_FALSE(Build({}, {"miracle6.bmp"})) << "a picture missing";
}

TEST_F(Miracles, ACastShowsTwoSecondsAndOnlyKindsItKnows) {
    ASSERT_TRUE(Build());
    // Seats the control does not have are always busy, and never marked.
    for (int seat : {4, -1, 65535}) {
        EXPECT_TRUE(ctrl_->IsBusy(seat)) << seat;
        ctrl_->SetBusy(seat);
        // Show on an out-of-range seat must not touch seats 0 to 3, as the loop below checks.
        ctrl_->Show(seat, 0);
    }
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_FALSE(ctrl_->IsBusy(seat) || ctrl_->IsShowing(seat));
    // Kinds 7 and -1 have no picture, so neither call shows seat 2.
    ctrl_->Show(2, 7);
    ctrl_->Show(2, -1);
    EXPECT_FALSE(ctrl_->IsShowing(2));

    const std::uint32_t t = clock_.NowMs();
    ctrl_->Show(2, 3);
    EXPECT_FALSE(ctrl_->IsBusy(2));  // Show leaves the flag to the caller
    ctrl_->SetBusy(2);
    // The seat's picture element must point at the very image loaded for kind 3; the two are
    // compared as pointers.
    EXPECT_EQ(ctrl_->m_pSeat[2]->image, ctrl_->m_pKindImage[3].Get());
    // Shown again: another picture, and its time starts again.
    clock_.Set(t + 1500);
    // This second Show at t+1500 restarts the two seconds, so the limit moves from t+2000 to
    // t+3500. The poll at exactly t+3500 keeps the picture and the busy flag, and one millisecond
    // later both are gone.
    ctrl_->Show(2, 6);
    EXPECT_EQ(ctrl_->m_pSeat[2]->image, ctrl_->m_pKindImage[6].Get());
    EXPECT_FALSE(ctrl_->Tick(t + 3500));
    EXPECT_TRUE(ctrl_->IsShowing(2) && ctrl_->IsBusy(2));
    ctrl_->Tick(t + 3501);
    EXPECT_FALSE(ctrl_->IsShowing(2) || ctrl_->IsBusy(2));

    // A seat marked busy without a picture is freed at the next poll, not busy for good.
    ctrl_->SetBusy(1);
    EXPECT_TRUE(ctrl_->IsBusy(1));
    ctrl_->Tick(t + 3600);
    EXPECT_FALSE(ctrl_->IsBusy(1));
    ctrl_->Show(0, 0);
    ctrl_->Show(1, 1);
    // HideAll returns true here with two seats showing, and it clears both at once without waiting
    // for a Tick.
    EXPECT_TRUE(ctrl_->HideAll());
    EXPECT_FALSE(ctrl_->IsShowing(0) || ctrl_->IsShowing(1));
}

TEST_F(Miracles, TheMenuHoldsSevenNamedItemsInTwoColumns) {
    ASSERT_TRUE(BuildMenu());
    EXPECT_STREQ(FindWidget(IDD_MIRACLEDLG)->failText, "load  miracledlg fail!!");
    EXPECT_EQ(screen_.IndexOf(menu_->panel.Get()), 0);  // listed by its constructor
    EXPECT_EQ(menu_->m_pClose->id, 1208);
    EXPECT_FALSE(menu_->m_pClose->IsPreciseHit());
    // dx and dy are measured, not fixed: dx is the column step from item 0 to item 1 and dy is the
    // row step from item 0 to item 2. Both must be positive.
    const Rect first = menu_->m_pButton[0]->rect;
    const int dx = menu_->m_pButton[1]->rect.left - first.left;
    const int dy = menu_->m_pButton[2]->rect.top - first.top;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    for (int i = 0; i < 7; ++i) {
        const Button& b = *menu_->m_pButton[i];
        EXPECT_EQ(b.id, 1200 + i);
        // Item i sits in column i % 2 and row i / 2. For i = 5 that is column 1 and row 2, so left
        // is first.left + dx and top is first.top + 2 * dy.
        EXPECT_EQ(b.rect.left, first.left + (i % 2) * dx) << i;
        EXPECT_EQ(b.rect.top, first.top + (i / 2) * dy) << i;
        // Every label keeps the same offset from its button as label 0 keeps from button 0.
        EXPECT_EQ(menu_->m_pLabel[i]->rect.left - b.rect.left,
                  menu_->m_pLabel[0]->rect.left - first.left);
        // The name lies over its button and lets the click through.
        const Label& name = *menu_->m_pLabel[i];
        // Two pixels inside the label's screen corner, the panel's hit test must return the
        // button, not the label.
        EXPECT_EQ(menu_->panel->HitTest(name.screenX + 2, name.screenY + 2), &b) << i;
    }
    // Item 6 alone in the fourth row, first column.
    EXPECT_EQ(menu_->m_pButton[6]->rect.left, first.left);
    EXPECT_EQ(menu_->m_pButton[6]->rect.top, first.top + 3 * dy);
    EXPECT_STREQ(menu_->ItemText(0), "玫瑰花");
    // Index 7 is past the seven items and yields an empty string, not null.
    EXPECT_STREQ(menu_->ItemText(7), "");

    // The labels take the names at Reset, which also shows every item button.
    EXPECT_EQ(menu_->m_pLabel[3]->text, " ");
    // Button 4 is hidden first so that Reset can be seen showing it again; Reset also sets the
    // selection back to item 0.
    menu_->m_pButton[4]->Hide();
    EXPECT_TRUE(menu_->Reset());
    EXPECT_EQ(menu_->Selection(), 0);
    EXPECT_EQ(menu_->m_pLabel[3]->text, menu_->ItemText(3));
    EXPECT_TRUE(menu_->m_pButton[4]->IsVisible());

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "BACK_PIC", "BACK_IMG", "CLOSE_BTN", "EXE_PIC", "EXE_BTN",
                            "EXE_LAB", "MIRACLE_STR"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    // The value holds only these four numbers, and the menu must refuse it.
    cases.push_back({"the buttons' rectangle cut short",
                     [](std::string s) { return WithValue(s, "EXE_BTN", "118 40 10 36"); }});
    cases.push_back({"a name too long", [](std::string s) {
                         return WithListLine(s, "MIRACLE_STR", 6, std::string(130, 'n'));
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(BuildMenu(edit)) << name;
}

TEST_F(Miracles, GoldenPictures) {
    ASSERT_TRUE(Build());
    // The control's panel is added to screen_ as a child panel so the render includes it, and it
    // stays there for the menu picture below.
    screen_.AddEntry(ctrl_->panel.Get(), CHILD_PANEL);
    ctrl_->Show();
    // Seats 0 to 3 show kinds 0, 2, 4 and 6.
    for (int seat = 0; seat < 4; ++seat)
        ctrl_->Show(seat, seat * 2);
    EXPECT_EQ(CompareGolden("miracle_seats", screen_), "");
    ctrl_->HideAll();
    // After HideAll, seats 0 to 2 show kinds 1, 3 and 5, and these stay on screen_ beneath the
    // menu in the second picture.
    for (int seat = 0; seat < 3; ++seat)
        ctrl_->Show(seat, seat * 2 + 1);
    ASSERT_TRUE(BuildMenu());
    menu_->Reset();
    menu_->Show();
    // Hovering over button 2 gives one item its mouse-over look in the picture.
    menu_->m_pButton[2]->OnMouseOver();
    EXPECT_EQ(CompareGolden("miracle_menu", screen_), "");
}

}  // namespace
