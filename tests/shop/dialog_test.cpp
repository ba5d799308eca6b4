// The shop dialog: what dlgshop.ini builds (and which damaged files it refuses), then what each
// sequence of commands shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShopDlg.h"
#include "ToolTip.h"
#include "picture/bmp.h"
#include "picture/pic16.h"
#include "plat/clock.h"
#include "plat/font.h"
#include "plat/input.h"
#include "plat/loop.h"
#include "shop_testing.h"
#include "shoplayout.h"
#include "text_ink.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
namespace layout = mkres::shop;
using shoptest::ReplaceKey;
using shoptest::ValueOf;

// Fixture that gives each test an 800 by 600 screen, a frame window that counts close requests,
// and the unaltered text of dlgshop.ini. Tests build dialogs through Build, which writes a layout
// over that file and makes a fresh CShopDlg, so each build starts from nothing a previous one
// left.
class Dialog : public shoptest::ShopFolder {
protected:
    void SetUp() override {
        ShopFolder::SetUp();
        ASSERT_TRUE(screen_.Create(800, 600));
        // The frame's handler answers every message with 0 and only counts close messages, so
        // closes_ says how many times the dialog asked its owner to close.
        frame_ = plat::CreateWindow({"test", "frame", 0}, [this](const plat::Message& m) {
            if (m.id == plat::msg::kClose) ++closes_;
            return plat::LResult{0};
        });
        // The text is read once and kept, so tests can write altered copies over the file and
        // still rebuild from the original.
        ini_ = shoptest::ReadText(Resource("dlgshop.ini"));
        // An empty read would turn every later build into the empty-file case instead of testing
        // the real layout.
        ASSERT_FALSE(ini_.empty());
    }
    void TearDown() override {
        // The dialog is released first, while the frame it was built with still exists.
        dlg_.reset();
        plat::DestroyWindow(frame_);
        ShopFolder::TearDown();
    }

    // Builds a dialog from the layout text (written over dlgshop.ini).
    bool Build(const std::string& ini) {
        // The dialog reads its layout from disk, not from a string, so the text is written over
        // the resource file before building.
        shoptest::WriteText(Resource("dlgshop.ini"), ini);
        // The old dialog goes before the sprite list is cleared, and the list is empty when the
        // new one builds, so sprites_ holds only the new dialog's sprites (the layout test counts
        // them).
        dlg_.reset();
        sprites_.clear();
        dlg_ = std::make_unique<CShopDlg>(&screen_, IDD_SHOP);
        // On false, BuildError gives the reason, which the tests print next to failed
        // expectations.
        return dlg_->Build(kShopDialogFile, frame_, &tip_, &sprites_);
    }
    // Delivers what was posted to the frame; returns the closes it got.
    int Closes() {
        // Close requests are posted to the frame rather than handled at once, so the queue is
        // drained here before the count is read.
        plat::Message m;
        while (plat::PeekMessage(&m))
            plat::DispatchMessage(m);
        // The count is cumulative over the test, not since the last call, so successive closes
        // read 1, then 2.
        return closes_;
    }
    // A member of caste c with 10 days left, prices as the server stand-in's.
    void Fill(int c) {
        dlg_->EnableChoices();
        // Row 0 is never written: the loop starts at 1, so the no-caste row keeps its "-" cells.
        // Column 0 is the month price and column 1 the season price.
        const char* prices[4][2] = {
            {"-", "-"}, {"1000", "2700"}, {"3000", "8000"}, {"5000", "13000"}};
        for (int row = 1; row < 4; ++row) {
            dlg_->SetCell(prices[row][0], row, 0);
            dlg_->SetCell(prices[row][1], row, 1);
        }
        for (int row = 0; row < 4; ++row)
            dlg_->SetCasteRow(row, row < 2 ? 100 : 80, row < 2 ? "plain" : "sale");
        dlg_->SetRemainInfo(10, 0, 0);
        dlg_->SelectCurrentCaste(c);
        dlg_->SetCurrentCaste(c);
        // The highest caste, 3, gets the caste choice disabled, since there is nothing above it to
        // buy.
        dlg_->EnableCasteChoice(c != 3);
        dlg_->SetDiscountFlag(true);
    }
    // A null element reads as hidden, not as a crash, so missing parts simply fail the visibility
    // checks.
    bool Shown(Element* e) const { return e && e->IsVisible(); }
    // The control must exist: Control(id) is used without a null check.
    bool Enabled(int id) const { return dlg_->Control(id)->enabled != 0; }

    Screen screen_;
    plat::WindowId frame_ = 0;
    int closes_ = 0;
    // The tool tip and sprite list belong to the fixture and are handed to every Build, so they
    // outlive each dialog made in a test.
    ToolTip tip_;
    SpriteList sprites_;
    std::string ini_;
    std::unique_ptr<CShopDlg> dlg_;
};

TEST_F(Dialog, BuildsTheGeneratedLayout) {
    // BuildError is streamed so a failed build says why.
    ASSERT_TRUE(Build(ini_)) << dlg_->BuildError();
    // Every control, where the layout puts it, and its first visibility.
    struct Control {
        int id;
        layout::Box box;
        bool visible;
    };
    // Only the first and third caste buttons are listed; all of them, like the confirm and message
    // buttons, start hidden until their panel opens.
    const Control controls[] = {
        {IDC_LEAVE, layout::kLeave, true},
        {IDC_BUY, layout::kBuy, true},
        {IDC_CASTE_CHOICE, layout::kCasteChoice, true},
        {IDC_CASTE_FIRST, layout::kCasteButton[0], false},
        {IDC_CASTE_FIRST + 2, layout::kCasteButton[2], false},
        {IDC_PERIOD_CHOICE, layout::kPeriodChoice, true},
        {IDC_MONTH, layout::kMonthButton, false},
        {IDC_SEASON, layout::kSeasonButton, false},
        {IDC_CONFIRM_YES, layout::kConfirmYes, false},
        {IDC_CONFIRM_NO, layout::kConfirmNo, false},
        {IDC_MESSAGE_OK, layout::kMessageOk, false},
        {IDC_EXPLAIN_OPEN, layout::kExplainOpen, true},
        {IDC_EXPLAIN_CLOSE, layout::kExplainClose, false},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        Element* e = dlg_->Control(c.id);
        ASSERT_NE(e, nullptr);
        // A control's screen position equals the layout box only while the dialog's origin is (0,
        // 0), as in the generated file.
        EXPECT_EQ(e->screenX, c.box.x);
        EXPECT_EQ(e->screenY, c.box.y);
        EXPECT_EQ(e->IsVisible(), c.visible);
    }
    // Usable only once the server's caste table has come.
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_FALSE(Enabled(id)) << id;
    // Leave stays usable from the start, so the dialog can be left before any server data arrives.
    EXPECT_TRUE(Enabled(IDC_LEAVE));
    // The month is shown, the rest of the choices hidden.
    EXPECT_TRUE(Shown(dlg_->MonthLabel()));
    EXPECT_FALSE(Shown(dlg_->SeasonLabel()));
    EXPECT_FALSE(Shown(dlg_->PeriodPanel()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Shown(dlg_->PanelPicture(i)));
        EXPECT_FALSE(Shown(dlg_->CasteLabel(i)));
    }
    EXPECT_FALSE(Shown(dlg_->ConfirmPicture()));
    EXPECT_FALSE(Shown(dlg_->ExplainPicture()));
    // The explanation picture is enabled while still hidden; showing it later needs no separate
    // enabling.
    EXPECT_EQ(dlg_->ExplainPicture()->enabled, 1);
    // The item table: columns 101 apart, rows 22, 56 and 71 below each other, right-aligned.
    const int rows[4] = {0, 22, 78, 149};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            Label* cell = dlg_->Cell(row, col);
            // Each of the 12 cells sits 101 pixels right per column, e.g. column 2 starts at
            // kFirstCell.x + 202.
            EXPECT_EQ(cell->rect.left, layout::kFirstCell.x + 101 * col);
            EXPECT_EQ(cell->rect.top, layout::kFirstCell.y + rows[row]);
            EXPECT_EQ(cell->align, 1);
            // Every cell starts as "-" until SetCell writes a price.
            EXPECT_EQ(dlg_->CellText(row, col), "-");
        }
    // Caste names come from the words of shopitem.txt, as ItemFileWords shows.
    EXPECT_EQ(dlg_->CasteName(0), "無職位");
    EXPECT_EQ(dlg_->CasteName(3), "金卡會員");
    // The cost texts: blank, the second (375, -43) from the first, the third (-195, 42) from it.
    EXPECT_EQ(dlg_->Cost(0)->rect.left, layout::kCost.x);
    EXPECT_EQ(dlg_->Cost(1)->rect.left, layout::kCost.x + 375);
    EXPECT_EQ(dlg_->Cost(1)->rect.top, layout::kCost.y - 43);
    // The third text's offset is the sum of both steps: 375 - 195 = 180 across and -43 + 42 = -1
    // down.
    EXPECT_EQ(dlg_->Cost(2)->rect.left, layout::kCost.x + 180);
    EXPECT_EQ(dlg_->Cost(2)->rect.top, layout::kCost.y - 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg_->CostText(i), " ");
    // Every sprite hangs in the list, clipped to the screen.
    EXPECT_EQ(sprites_.size(), 3u + 3u + 3u + 4u);
    for (Sprite* s : sprites_)
        EXPECT_EQ(s->ClipWidth(), 800);
    // The leave button's tool tip.
    plat::Message over{frame_, plat::msg::kMouseMove, 0,
                       plat::MakePointParam(layout::kLeave.CentreX(), layout::kLeave.CentreY())};
    // A mouse move over the centre of the leave button is relayed as the frame would see it.
    tip_.RelayEvent(over);
    // The time asked about lies a second ahead, so any delay before the tip shows has passed
    // without the test sleeping.
    const std::string* tip = tip_.Showing(plat::NowMs() + 1000);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(*tip, "離開");
}

TEST_F(Dialog, ADialogOriginMovesPlacesHitsAndTheToolTip) {
    // The panel's origin at (-40, -12), its rectangle where the screen is: every control stands
    // that far from where the layout's numbers put it.
    constexpr int dx = -40, dy = -12;
    // The unmoved build is only needed to learn where cell (2, 1) lies, since no layout constant
    // names it.
    ASSERT_TRUE(Build(ini_));
    Fill(1);
    const Element* cell = dlg_->Cell(2, 1);
    const Point cellAt{cell->screenX, cell->screenY};
    // The dlg line reads as origin (-40, -12) with a rectangle from (40, 12) to (840, 612)
    // relative to it: -40 + 40 = 0 and -40 + 840 = 800, so the rectangle lies exactly on the
    // screen.
    ASSERT_TRUE(Build(ReplaceKey(ini_, "dlg", "-40 -12 40 12 840 612"))) << dlg_->BuildError();
    // A fresh build starts empty, so the table is filled again before the highlight and cells are
    // checked.
    Fill(1);
    struct Control {
        int id;
        layout::Box box;
    };
    const Control controls[] = {{IDC_LEAVE, layout::kLeave},
                                {IDC_BUY, layout::kBuy},
                                {IDC_CASTE_CHOICE, layout::kCasteChoice},
                                {IDC_PERIOD_CHOICE, layout::kPeriodChoice},
                                {IDC_EXPLAIN_OPEN, layout::kExplainOpen}};
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        Element* e = dlg_->Control(c.id);
        EXPECT_EQ(e->screenX, c.box.x + dx);
        EXPECT_EQ(e->screenY, c.box.y + dy);
        const int x = c.box.CentreX() + dx, y = c.box.CentreY() + dy;
        // The moved centre must be inside the dialog and hit the control itself.
        ASSERT_TRUE(dlg_->PtIn(x, y));
        EXPECT_EQ(dlg_->HitTest(x, y), e);
        // Where the numbers alone would put it, the control is not hit.
        EXPECT_NE(dlg_->HitTest(c.box.x + c.box.w - 2, c.box.y + c.box.h - 2), e);
    }
    // The highlight and the item table follow the origin too.
    EXPECT_EQ(dlg_->Highlight(1)->screenX, 18 + dx);
    EXPECT_EQ(dlg_->Highlight(1)->screenY, 201 + dy);
    EXPECT_EQ(dlg_->Cell(2, 1)->screenX, cellAt.x + dx);
    EXPECT_EQ(dlg_->Cell(2, 1)->screenY, cellAt.y + dy);
    // The leave button's tool tip covers the moved button, not the place without the origin.
    auto tipAt = [&](int x, int y) {
        tip_.RelayEvent(
            plat::Message{frame_, plat::msg::kMouseMove, 0, plat::MakePointParam(x, y)});
        return tip_.Showing(plat::NowMs() + 1000) != nullptr;
    };
    // One pixel inside the moved button's top-left corner shows the tip.
    EXPECT_TRUE(tipAt(layout::kLeave.x + dx + 1, layout::kLeave.y + dy + 1));
    // The unmoved bottom-right corner lies 40 pixels right of and 12 below the moved button's
    // edge, so no tip appears there.
    EXPECT_FALSE(
        tipAt(layout::kLeave.x + layout::kLeave.w - 1, layout::kLeave.y + layout::kLeave.h - 1));
    // A point near the screen's bottom-left corner gives no tip either.
    EXPECT_FALSE(tipAt(5, 590));
}

TEST_F(Dialog, DamagedLayoutsAreRefused) {
    // The original values are kept so each case can alter one line from them.
    const std::string confirm = ValueOf(ini_, "imgconfirm");
    const std::string buy = ValueOf(ini_, "btnupgrade");
    const std::string panels = ValueOf(ini_, "SprCasteChoicePanel");
    const std::string highlights = ValueOf(ini_, "lblHighlight");
    struct Case {
        const char* what;
        std::string ini;
        bool builds;
    };
    // Trailing extra integers are tolerated, while a line missing its last number or holding a
    // word there is refused. The count cases replace only the first character, taking it to be a
    // one-digit count.
    std::vector<Case> cases = {
        {"a sixth integer on a button line", ReplaceKey(ini_, "btnupgrade", (buy + " 9").c_str()),
         true},
        {"seven integers on a picture line",
         ReplaceKey(ini_, "imgconfirm", (confirm + " 1 2 3").c_str()), true},
        {"a short button line",
         ReplaceKey(ini_, "btnupgrade", buy.substr(0, buy.rfind(' ')).c_str()), false},
        {"a word where a number goes",
         ReplaceKey(ini_, "btnupgrade", (buy.substr(0, buy.rfind(' ')) + " x").c_str()), false},
        {"two caste panels",
         ReplaceKey(ini_, "SprCasteChoicePanel", ("2" + panels.substr(1)).c_str()), false},
        {"three highlights", ReplaceKey(ini_, "lblHighlight", ("3" + highlights.substr(1)).c_str()),
         false},
        {"a count beyond the limit",
         ReplaceKey(ini_, "SprCasteChoicePanel", ("17" + panels.substr(1)).c_str()), false},
        {"an absurd font", ReplaceKey(ini_, "lblCost", "- 0 100000 1 1 10 10 1 1 1 0 0 255"),
         false},
        {"an absurd size", ReplaceKey(ini_, "lblCost", "- 0 16 1 1 100000 10 1 1 1 0 0 255"),
         false},
        {"a colour beyond 255", ReplaceKey(ini_, "lblCost", "- 0 16 1 1 10 10 1 1 256 0 0 255"),
         false},
        {"an empty file", "", false},
        // The dialog must lie wholly on the screen, or nothing of it can be reached.
        {"a dialog moved off the screen", ReplaceKey(ini_, "dlg", "4000 0 0 0 800 600"), false},
        {"a dialog above the screen", ReplaceKey(ini_, "dlg", "0 -4096 0 0 800 600"), false},
        {"a dialog one pixel too wide", ReplaceKey(ini_, "dlg", "0 0 0 0 801 600"), false},
        {"a dialog left of its origin off the screen",
         ReplaceKey(ini_, "dlg", "10 0 -11 0 790 600"), false},
        {"an empty dialog", ReplaceKey(ini_, "dlg", "0 0 100 100 100 300"), false},
        {"a dialog moved within the screen", ReplaceKey(ini_, "dlg", "-40 -12 40 12 840 612"),
         true},
    };
    // Every key is needed.
    for (const char* key : {"dlg",
                            "btnleave",
                            "btnupgrade",
                            "btnCasteChocice",
                            "SprCasteChoicePanel",
                            "ImgCasteLabelArray",
                            "btnCasteChoiceArray",
                            "btnRateChocice",
                            "ImgRatechoicePanel",
                            "ImgRateMonthLabel",
                            "ImgRateSeasonLabel",
                            "btnRateMonthChoice",
                            "btnRateSeasonChoice",
                            "lblupgrade",
                            "lblupgrade2",
                            "lblupgrade3",
                            "lblbosssignupperiod",
                            "lblbossusingperiod",
                            "lblBuyItem",
                            "lblHighlight",
                            "imgconfirm",
                            "btnconfirmyes",
                            "btnconfirmno",
                            "lblconfirmbuy",
                            "btnbuyok",
                            "lblCost",
                            "explain_open",
                            "explain_back",
                            "explain_close"})
        cases.push_back({key, ReplaceKey(ini_, key, nullptr), false});
    // Each Build rewrites the file, so no case sees another's damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Build(c.ini), c.builds) << dlg_->BuildError();
    }
}

TEST_F(Dialog, MissingFiles) {
    struct Case {
        const char* file;
        bool builds;
    };
    const Case cases[] = {
        // The caste buttons fall back on their picture alone (then hit on the whole rectangle);
        // the confirm box has no such fallback.
        {"caste_button1_a.bmp", true},
        {"confirm_a.bmp", false},
        {"buy.bmp", false},
        {"shopitem.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each file is moved aside for one build and moved back after, so later cases and tests
        // see the full folder.
        const fs::path file = Resource(c.file);
        const fs::path kept = file.string() + ".kept";
        fs::rename(file, kept);
        EXPECT_EQ(Build(ini_), c.builds) << dlg_->BuildError();
        if (c.builds && std::string(c.file) == "caste_button1_a.bmp") {
            // preciseHit 0 means the button is hit on its whole rectangle.
            EXPECT_EQ(dlg_->Control(IDC_CASTE_FIRST)->preciseHit, 0);
        }
        // The checks above use EXPECT, which does not return early, so the file is always moved
        // back.
        fs::rename(kept, file);
    }
    // The dialog's own Build is called directly because the fixture's Build would write the layout
    // file back first.
    fs::remove(Resource("dlgshop.ini"));
    EXPECT_FALSE(dlg_->Build(kShopDialogFile, frame_, &tip_, &sprites_));
}

TEST_F(Dialog, ItemFileWords) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a\nb\nc\nd\ne f\n", {"a", "b", "c", "d"}},
        {"a b  c\td e f", {"a", "b", "c", "d"}},  // one line reads the same
        {"a b", {"a", "b", "", ""}},              // missing words are empty
        {"", {"", "", "", ""}},
        // A word is at most 19 bytes, cut on a whole character; the rest of it is passed over.
        {"abcdefghijklmnopqrstuvwxyz b c d", {"abcdefghijklmnopqrs", "b", "c", "d"}},
        {"aaaaaaaaaaaaaaaaaa會 b c d", {"aaaaaaaaaaaaaaaaaa", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        shoptest::WriteText(Resource("shopitem.txt"), c.text);
        ASSERT_TRUE(Build(ini_)) << dlg_->BuildError();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dlg_->CasteName(i), c.names[i]) << i;
    }
}

// A named part of the dialog, for the table below.
enum Part {
    kPanel0,
    kPanel1,
    kPanel2,
    kLabel0,
    kLabel1,
    kLabel2,
    kCaste0,
    kCaste1,
    kCaste2,
    kPeriodPanelPart,
    kMonthButtonPart,
    kSeasonButtonPart,
    kMonthLabelPart,
    kSeasonLabelPart,
    kConfirmPart,
    kYes,
    kNo,
    kOk,
    kMessagePart,
    kExplainPart,
    kExplainClosePart,
};

// Each case rebuilds and refills the dialog, sends its commands as clicks, then checks every
// part's visibility both ways, the chosen caste and period, and the first cost text.
TEST_F(Dialog, CommandSequences) {
    struct Case {
        const char* what;
        int caste;  // the member's caste
        std::vector<int> commands;
        std::set<Part> shown;  // of the parts above, exactly these are shown
        // The period is 0 for a month and 1 for a season.
        int chosenCaste, chosenPeriod;
        const char* cost;
    };
    // Expected costs trace the filled prices: caste 1 by season is 2700 at rate 100; caste 3 by
    // month is 5000 at 80, 4000, and caste 2 by season is 8000 at 80, 6400, yet a member of caste
    // 1 sees both 322 lower.
    const Case cases[] = {
        {"the table as it comes", 1, {}, {kLabel0, kMonthLabelPart}, 1, 0, "1000"},
        {"caste choice opens",
         1,
         {IDC_CASTE_CHOICE},
         {kPanel0, kCaste0, kCaste1, kCaste2, kLabel0, kMonthLabelPart},
         1,
         0,
         "1000"},
        {"and closes",
         1,
         {IDC_CASTE_CHOICE, IDC_CASTE_CHOICE},
         {kLabel0, kMonthLabelPart},
         1,
         0,
         "1000"},
        {"a member of caste 2 sees castes 2 and 3",
         2,
         {IDC_CASTE_CHOICE},
         {kPanel1, kCaste1, kCaste2, kLabel1, kMonthLabelPart},
         2,
         0,
         "2400"},
        {"caste 3 chosen",
         1,
         {IDC_CASTE_CHOICE, IDC_CASTE_FIRST + 2},
         {kLabel2, kMonthLabelPart},
         3,
         0,
         "3678"},
        {"caste 2 chosen",
         0,
         {IDC_CASTE_CHOICE, IDC_CASTE_FIRST + 1},
         {kLabel1, kMonthLabelPart},
         2,
         0,
         "2400"},
        {"period choice opens",
         1,
         {IDC_PERIOD_CHOICE},
         {kLabel0, kPeriodPanelPart, kMonthButtonPart, kSeasonButtonPart, kMonthLabelPart},
         1,
         0,
         "1000"},
        {"and closes",
         1,
         {IDC_PERIOD_CHOICE, IDC_PERIOD_CHOICE},
         {kLabel0, kMonthLabelPart},
         1,
         0,
         "1000"},
        {"a season", 1, {IDC_PERIOD_CHOICE, IDC_SEASON}, {kLabel0, kSeasonLabelPart}, 1, 1, "2700"},
        {"a season, then a month",
         1,
         {IDC_PERIOD_CHOICE, IDC_SEASON, IDC_PERIOD_CHOICE, IDC_MONTH},
         {kLabel0, kMonthLabelPart},
         1,
         0,
         "1000"},
        {"caste 2 for a season",
         1,
         {IDC_CASTE_CHOICE, IDC_CASTE_FIRST + 1, IDC_PERIOD_CHOICE, IDC_SEASON},
         {kLabel1, kSeasonLabelPart},
         2,
         1,
         "6078"},
        {"buy asks",
         1,
         {IDC_BUY},
         {kLabel0, kMonthLabelPart, kConfirmPart, kYes, kNo, kMessagePart},
         1,
         0,
         "1000"},
        {"no answers it", 1, {IDC_BUY, IDC_CONFIRM_NO}, {kLabel0, kMonthLabelPart}, 1, 0, "1000"},
        {"yes answers it", 1, {IDC_BUY, IDC_CONFIRM_YES}, {kLabel0, kMonthLabelPart}, 1, 0, "1000"},
        {"the explanation",
         1,
         {IDC_EXPLAIN_OPEN},
         {kLabel0, kMonthLabelPart, kExplainPart, kExplainClosePart},
         1,
         0,
         "1000"},
        {"closed again",
         1,
         {IDC_EXPLAIN_OPEN, IDC_EXPLAIN_CLOSE},
         {kLabel0, kMonthLabelPart},
         1,
         0,
         "1000"},
        {"a click on nothing", 1, {0, 12345}, {kLabel0, kMonthLabelPart}, 1, 0, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh build per case keeps no open panel or choice from the previous one.
        ASSERT_TRUE(Build(ini_));
        Fill(c.caste);
        for (int id : c.commands)
            dlg_->OnCommand(id, kCtrlClick);
        Element* parts[] = {dlg_->PanelPicture(0),
                            dlg_->PanelPicture(1),
                            dlg_->PanelPicture(2),
                            dlg_->CasteLabel(0),
                            dlg_->CasteLabel(1),
                            dlg_->CasteLabel(2),
                            dlg_->Control(IDC_CASTE_FIRST),
                            dlg_->Control(IDC_CASTE_FIRST + 1),
                            dlg_->Control(IDC_CASTE_FIRST + 2),
                            dlg_->PeriodPanel(),
                            dlg_->Control(IDC_MONTH),
                            dlg_->Control(IDC_SEASON),
                            dlg_->MonthLabel(),
                            dlg_->SeasonLabel(),
                            dlg_->ConfirmPicture(),
                            dlg_->Control(IDC_CONFIRM_YES),
                            dlg_->Control(IDC_CONFIRM_NO),
                            dlg_->Control(IDC_MESSAGE_OK),
                            dlg_->MessageTextBox(),
                            dlg_->ExplainPicture(),
                            dlg_->Control(IDC_EXPLAIN_CLOSE)};
        for (int p = kPanel0; p <= kExplainClosePart; ++p)
            EXPECT_EQ(Shown(parts[p]), c.shown.count(static_cast<Part>(p)) == 1) << "part " << p;
        EXPECT_EQ(dlg_->ChosenCaste(), c.chosenCaste);
        EXPECT_EQ(dlg_->ChosenPeriod(), c.chosenPeriod);
        EXPECT_EQ(dlg_->CostText(0), c.cost);
        // Hover and leave events change nothing.
        dlg_->OnCommand(IDC_BUY, kCtrlOver);
        dlg_->OnCommand(IDC_BUY, kCtrlLeave);
        EXPECT_EQ(Shown(dlg_->ConfirmPicture()), c.shown.count(kConfirmPart) == 1);
    }
}

TEST_F(Dialog, ConfirmTextAndTheExplanationDisablesChoices) {
    ASSERT_TRUE(Build(ini_));
    Fill(1);
    dlg_->DoCommand(IDC_BUY);
    EXPECT_EQ(dlg_->MessageText(), "您確定要購買了嗎?");
    dlg_->DoCommand(IDC_CONFIRM_NO);
    dlg_->DoCommand(IDC_EXPLAIN_OPEN);
    // While the explanation is open these four controls cannot be used.
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_FALSE(Enabled(id)) << id;
    dlg_->DoCommand(IDC_EXPLAIN_CLOSE);
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_TRUE(Enabled(id)) << id;

    // A member of the highest caste keeps the caste choice closed after the explanation.
    Fill(3);
    dlg_->DoCommand(IDC_EXPLAIN_OPEN);
    dlg_->DoCommand(IDC_EXPLAIN_CLOSE);
    // Closing the explanation restores the caste choice only as far as EnableCasteChoice allowed
    // it.
    EXPECT_FALSE(Enabled(IDC_CASTE_CHOICE));
    EXPECT_TRUE(Enabled(IDC_BUY));

    // A dialog locked while the explanation was open stays locked after it.
    Fill(1);
    dlg_->DoCommand(IDC_EXPLAIN_OPEN);
    dlg_->ShowMessage("notice");
    dlg_->SetLocked(true);
    // The choices are disabled while the explanation is still open, so closing it must not bring
    // them back.
    dlg_->DisableChoices();
    dlg_->DoCommand(IDC_EXPLAIN_CLOSE);
    for (int id : {IDC_BUY, IDC_CASTE_CHOICE, IDC_PERIOD_CHOICE, IDC_EXPLAIN_OPEN})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(Dialog, LeaveAndTheLockedOkClose) {
    ASSERT_TRUE(Build(ini_));
    Fill(1);
    dlg_->ShowMessage("refused");
    // Without the lock, OK just hides the message and nothing is asked of the frame.
    dlg_->DoCommand(IDC_MESSAGE_OK);
    EXPECT_FALSE(Shown(dlg_->MessageTextBox()));
    EXPECT_EQ(Closes(), 0);

    dlg_->ShowMessage("kicked");
    dlg_->SetLocked(true);
    // With the lock set, OK also posts a close to the frame.
    dlg_->DoCommand(IDC_MESSAGE_OK);
    EXPECT_EQ(Closes(), 1);

    // Leave posts a close of its own, so the cumulative count reaches 2.
    dlg_->DoCommand(IDC_LEAVE);
    EXPECT_EQ(Closes(), 2);
}

TEST_F(Dialog, SelectCurrentCaste) {
    ASSERT_TRUE(Build(ini_));
    // Row y positions of the four highlights, all at x 18 in the unmoved layout.
    const int ys[4] = {149, 201, 248, 320};
    // Row 0, having no caste, chooses caste 1; every other row chooses its own.
    const int chosen[4] = {1, 1, 2, 3};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        dlg_->SelectCurrentCaste(row);
        EXPECT_EQ(dlg_->ChosenCaste(), chosen[row]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown(dlg_->Highlight(i)), i == row);
        EXPECT_EQ(dlg_->Highlight(row)->screenX, 18);
        EXPECT_EQ(dlg_->Highlight(row)->screenY, ys[row]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown(dlg_->CasteLabel(i)), i == chosen[row] - 1);
    }
}

// The current caste's highlight holds the caste's whole name, for every caste: each pixel of
// the name on the background (read back by drawing the name the shop read from its item file in
// the name's face) and each pixel beside it lie under the highlight's translucent fill, clear of
// its frame (the picture's opaque part) and of its edges.
TEST_F(Dialog, TheCurrentCastesHighlightHoldsItsWholeName) {
    // Each caste's name is found on the background by its ink, then every pixel of it and its
    // eight neighbours must lie under the highlight's partly transparent fill.
    ASSERT_TRUE(Build(ini_));
    BmpReader background;
    ASSERT_TRUE(background.Open(Resource("dlgshop_bg.bmp").c_str()));
    const int w = background.Width(), h = background.Height();
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * h);
    ASSERT_TRUE(background.ReadRect32(0, 0, w, h, rgb.data(), 0));
    // The background's pixels are reduced to ink once and searched for each name in turn.
    const testing_support::Ink light = testing_support::DarkInk(rgb, w, h, false);
    // The names in the face the background is drawn with.
    plat::UseFontBackend(plat::RealFontBackend());

    std::istringstream fields(ValueOf(ini_, "lblHighlight"));
    // The fields of lblHighlight are split on whitespace to reach each highlight's alpha picture.
    std::vector<std::string> highlights{std::istream_iterator<std::string>(fields), {}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        dlg_->SelectCurrentCaste(row);
        const Sprite* highlight = dlg_->Highlight(row);
        ASSERT_TRUE(Shown(dlg_->Highlight(row)));
        // Its alpha picture, as lblHighlight names it.
        ASSERT_GT(highlights.size(), static_cast<std::size_t>(2 + row * 6));
        // The path sits at field 2 + 6 * row, e.g. field 14 for row 2.
        std::string alphaPath = highlights[static_cast<std::size_t>(2 + row * 6)];
        // Backslashes become slashes so the path joins root_ on systems using '/'.
        std::replace(alphaPath.begin(), alphaPath.end(), '\\', '/');
        BmpReader alpha;
        ASSERT_TRUE(alpha.Open((root_ / alphaPath).c_str())) << alphaPath;
        auto underFill = [&](int x, int y) {
            const int ax = x - highlight->screenX, ay = y - highlight->screenY;
            if (ax < 0 || ay < 0 || ax >= alpha.Width() || ay >= alpha.Height()) return false;
            std::uint32_t a = 0;
            alpha.Pixel(ax, ay, nullptr, &a);
            // An alpha strictly between 0 and 128 counts as fill; 0 is clear and 128 or more is
            // the frame. Points off the picture are never under the fill.
            return (a & 0xFF) > 0 && (a & 0xFF) < 128;
        };

        const testing_support::Ink name =
            testing_support::TextInk(dlg_->CasteName(row), layout::kCasteNameFont);
        const std::vector<testing_support::TextPlace> at = testing_support::FindText(light, name);
        // The name must be found exactly once, or the place checked would be ambiguous.
        ASSERT_EQ(at.size(), 1u) << "the background does not show the name once";
        int outside = 0, lowest = -1;
        for (int j = 0; j < name.h; ++j)
            for (int i = 0; i < name.w; ++i) {
                if (!name.At(i, j)) continue;
                const int x = at[0].x + name.dx + i, y = at[0].y + name.dy + j;
                for (int ny = y - 1; ny <= y + 1; ++ny)
                    for (int nx = x - 1; nx <= x + 1; ++nx)
                        if (!underFill(nx, ny)) {
                            ++outside;
                            // The lowest offending row is kept to make the failure message point
                            // at the trouble.
                            lowest = std::max(lowest, ny);
                        }
            }
        EXPECT_EQ(outside, 0) << "pixels of the name or beside it outside the fill, the lowest "
                                 "at y "
                              << lowest;
    }
}

// Which pixels of a picture are lit (not the key), one string of '#' and '.' a row.
std::vector<std::string> Lit(SPic16_* pic) {
    std::vector<std::string> rows;
    // A null picture gives no rows, so comparing two of them still works.
    if (!pic) return rows;
    const int w = PicWidth_(pic), h = PicHeight_(pic);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
    PicExportBGRA32_(pic, 1, bgra.data(), w * 4);
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += bgra[(static_cast<std::size_t>(y) * w + x) * 4 + 3] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The success box as it lays out its text: the caste name stays whole, on the first line when
// it fits there, else on a line of its own. Each case's lines are drawn one under the other in
// the box's font, and the box's picture must show exactly those.
TEST_F(Dialog, TheSuccessBoxKeepsTheCasteNameWhole) {
    // The trailing space is part of the text before the name.
    const std::string sentence = "職位已購買，您目前的新職位是 ";
    struct Case {
        std::string name;
        std::vector<std::string> lines;  // empty: the sentence, then the name on its own line
    };
    std::vector<Case> cases;
    // The castes of the generated item file.
    ASSERT_TRUE(Build(ini_)) << dlg_->BuildError();
    for (int caste = 1; caste <= 3; ++caste)
        cases.push_back({dlg_->CasteName(caste), {}});
    // Names of other lengths: one that fits behind the sentence, a word of letters, and the
    // longest an item file holds.
    cases.push_back({"金", {sentence + "金 "}});
    cases.push_back({"GoldCard", {}});
    cases.push_back({"白金鑽石至尊卡會員", {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lines.empty()) c.lines = {sentence, c.name + " "};
        // The name goes second in the item file, so it becomes caste 1's name, the one
        // ShowBought(1) reports.
        shoptest::WriteText(Resource("shopitem.txt"), "無職位 " + c.name + " b c x y");
        ASSERT_TRUE(Build(ini_)) << dlg_->BuildError();
        dlg_->ShowBought(1);
        EXPECT_EQ(dlg_->MessageText(), sentence + c.name + " ");
        TextBox* box = dlg_->MessageTextBox();
        ASSERT_NE(box, nullptr);
        SPic16_* shown = box->wrapped->Picture();
        ASSERT_NE(shown, nullptr);
        const int w = PicWidth_(shown), h = PicHeight_(shown);
        // The expected lines are drawn on a zeroed 16-bit surface, one font cell height apart.
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(w) * h, 0);
        const plat::Surface16 surface{pixels.data(), w, h, w};
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            plat::DrawTextLine(*box->font, c.lines[i], 0,
                               static_cast<int>(i) * box->font->CellHeight(), 0, surface, 0x7FFF);
        // Key 0 makes every pixel the drawing left untouched read as unlit, like the shown
        // picture's background.
        SPic16_* expected = PicNew16Key_(w, h, 0);
        ASSERT_NE(expected, nullptr);
        std::copy(pixels.begin(), pixels.end(), PicPixels16_(expected));
        // Only which pixels are lit is compared, not their colours.
        EXPECT_EQ(Lit(shown), Lit(expected));
        PicFree_(expected);
    }
}

TEST_F(Dialog, SummaryTexts) {
    ASSERT_TRUE(Build(ini_));
    // The caste number is shown by name and the amount as digits, both padded by a space on each
    // side.
    dlg_->ShowSummary("Alice", 2, 5000000000LL);
    EXPECT_EQ(dlg_->SummaryText(0), "Alice");
    EXPECT_EQ(dlg_->SummaryText(1), " 銀卡會員 ");
    EXPECT_EQ(dlg_->SummaryText(2), " 5000000000 ");
    // Each text is cut to 63 bytes on a whole character.
    const std::string name = std::string(62, 'n') + "名字";
    dlg_->ShowSummary(name, 0, 1);
    EXPECT_EQ(dlg_->SummaryText(0), std::string(62, 'n'));
    // Caste 4 is past the table's last row, and all three texts come back empty.
    dlg_->ShowSummary("Bob", 4, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg_->SummaryText(i), "");
}

}  // namespace
