/*
 * Checks TimeInfoDlg's clock face and its sliding limit panel. Build writes timeinfo.wad with an
 * optional script edit and dropped entries, then runs Create. In and Out advance the fake clock
 * and make one AnimaLimitIn or AnimaLimitOut call. A slide needs StartLimitIn or StartLimitOut
 * first; its polls then return -1 while it moves and 1 once it is done, and the width and x change
 * at most once per 40 ms. LimitX and Drawn read the panel's screen x and drawn width; Labels and
 * NoLabel report whether both limit labels are shown or both are hidden.
 */
#include "TimeInfoDlg.h"
#include "WidgetTable.h"
#include "layout.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//timeinfo.scp";

class Clock : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("timeinfo.wad", edit, drop);
        clock_dlg_ = std::make_unique<TimeInfoDlg>(&screen_, IDD_TIMEINFO);
        return clock_dlg_->Create(kPath);
    }
    // One slide step after ms more.
    int In(std::uint32_t ms = 40) {
        clock_.Advance(ms);
        // The poll passes only the new time; whether a step happens depends on the time since the
        // last step, not on ms.
        return clock_dlg_->AnimaLimitIn(clock_.NowMs());
    }
    int Out(std::uint32_t ms = 40) {
        clock_.Advance(ms);
        return clock_dlg_->AnimaLimitOut(clock_.NowMs());
    }
    int LimitX() const { return clock_dlg_->m_pLimit->screenX; }
    int Drawn() const { return clock_dlg_->m_pLimit->srcW; }
    bool Labels() const {
        return clock_dlg_->m_pLimitLabel[0]->IsVisible() &&
               clock_dlg_->m_pLimitLabel[1]->IsVisible();
    }
    bool NoLabel() const {
        return !clock_dlg_->m_pLimitLabel[0]->IsVisible() &&
               !clock_dlg_->m_pLimitLabel[1]->IsVisible();
    }

    std::unique_ptr<TimeInfoDlg> clock_dlg_;
};

TEST_F(Clock, CreateBuildsTheClockAndThePanelAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 0);  // the frame lists its panel
    EXPECT_STREQ(FindWidget(IDD_TIMEINFO)->failText, "timeinfo load fail!!");
    // The clock face is built hidden; the limit panel collapsed at the right edge.
    for (const Element* e : std::initializer_list<const Element*>{
             clock_dlg_->m_pClock.Get(), clock_dlg_->m_pGreyClock.Get(),
             clock_dlg_->m_pSeconds.Get(), clock_dlg_->m_pPointer.Get()})
        EXPECT_FALSE(e->IsVisible());
    EXPECT_TRUE(clock_dlg_->m_pLimit->IsVisible());
    EXPECT_EQ(Drawn(), 0);
    // Collapsed means width 0 at x 799, with both labels hidden.
    EXPECT_EQ(LimitX(), 799);
    EXPECT_TRUE(NoLabel());
    // The pointer and the seconds stand at the clock's corner; the second label 29 lower.
    const Element& face = *clock_dlg_->m_pClock;
    EXPECT_EQ(clock_dlg_->m_pPointer->screenX, face.screenX);
    EXPECT_EQ(clock_dlg_->m_pSeconds->screenY, face.screenY);
    EXPECT_EQ(clock_dlg_->m_pPointer->frameCount, 8);
    EXPECT_EQ(clock_dlg_->m_pLimitLabel[1]->screenY, clock_dlg_->m_pLimitLabel[0]->screenY + 29);
    EXPECT_EQ(clock_dlg_->m_pLimitLabel[0]->fontHeight, 12);
    // The seconds are drawn with zero padding.
    EXPECT_EQ(clock_dlg_->m_pSeconds->flags & NumberBox::kPadZeros, NumberBox::kPadZeros);

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "CLOCK_PIC", "CLOCK_IMG", "POINTER_PIC", "POINTER_ANIMA",
                            "CLOCKNUM_PICW", "CLOCKNUM_PICR", "CLOCKNUM_NUM", "GRAYCLOCK_PIC",
                            "GRAYCLOCK_IMG", "LIMIT_IMG", "LIMIT_LAB"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    // Beyond missing keys, bad values must also fail: a grey frame file that is not there, a
    // pointer height larger than its picture, LIMIT_IMG without a file name, and LIMIT_LAB with
    // only three numbers.
    cases.push_back({"a grey frame that is not there", [](std::string s) {
                         return WithListLine(s, "GRAYCLOCK_PIC", 2, "resource/none.bmp x.bmp");
                     }});
    cases.push_back({"a pointer taller than its picture", [](std::string s) {
                         return WithValue(s, "POINTER_ANIMA", "728 78 64 9999");
                     }});
    cases.push_back({"a limit panel without its picture",
                     [](std::string s) { return WithValue(s, "LIMIT_IMG", "658 8 142 62"); }});
    cases.push_back({"labels without a height",
                     [](std::string s) { return WithValue(s, "LIMIT_LAB", "722 17 74"); }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // A script left intact, but with limita.bmp dropped from the archive, must also fail.
    EXPECT_FALSE(Build({}, {"limita.bmp"}));
}

TEST_F(Clock, TheLimitPanelSlidesInTwentyNinePixelsAStep) {
    ASSERT_TRUE(Build());
    clock_dlg_->SetLimit(5000, 100);
    clock_dlg_->StartLimitIn(clock_.NowMs());
    EXPECT_EQ(In(0), -1);  // registered and run at once: too early
    EXPECT_EQ(Drawn(), 0);
    // Each row gives the ms to advance, the poll's result, the expected width and x, and the
    // labels. At 40 ms the width is 29; at 79 ms nothing changes; at 80 ms it is 58, then 87.
    // Advancing 100 ms still gives only one step (116). The fifth step lands on the full 142 at x
    // 657, returns 1 and shows the labels.
    const struct {
        std::uint32_t after;
        int result, width, x;
        bool labels;
    } steps[] = {
        {40, -1, 29, 771, false}, {39, -1, 29, 771, false},  // 39 ms: nothing
        {1, -1, 58, 742, false},  {40, -1, 87, 713, false}, {100, -1, 116, 684, false},
        {40, 1, 142, 657, true},  {0, 1, 142, 657, true},  // in: it stays in
    };
    for (const auto& s : steps) {
        EXPECT_EQ(In(s.after), s.result) << s.width;
        EXPECT_EQ(Drawn(), s.width);
        // LimitWidth reports the same width that is drawn.
        EXPECT_EQ(clock_dlg_->LimitWidth(), s.width);
        EXPECT_EQ(LimitX(), s.x) << s.width;
        EXPECT_EQ(Labels(), s.labels) << s.width;
    }
    EXPECT_TRUE(clock_dlg_->IsLimitIn());
    // The labels show SetLimit's amounts as plain decimal text.
    EXPECT_EQ(clock_dlg_->m_pLimitLabel[0]->text, "5000");
    EXPECT_EQ(clock_dlg_->m_pLimitLabel[1]->text, "100");
    // The panel's screen row is the script's.
    EXPECT_EQ(clock_dlg_->m_pLimit->screenY, mkres::kLimitPanel.y);
}

TEST_F(Clock, TheLimitPanelSlidesOutFromItsFullWidth) {
    ASSERT_TRUE(Build());
    // From collapsed: it starts at full width one column short of the in place.
    clock_dlg_->StartLimitOut(clock_.NowMs());
    // StartLimitOut from collapsed jumps straight to width 142 at x 658, before any poll.
    EXPECT_EQ(Drawn(), 142);
    EXPECT_EQ(LimitX(), 658);
    EXPECT_TRUE(NoLabel());
    // Out shrinks the width by 29 each step. The first step gives 113; after 20 ms nothing
    // changes, and after 20 ms more it is 84, then 55 and 26. The last step clamps to 0 at x 799
    // and returns 1.
    const struct {
        std::uint32_t after;
        int result, width, x;
    } steps[] = {{40, -1, 113, 687}, {20, -1, 113, 687}, {20, -1, 84, 716},
                 {40, -1, 55, 745},  {40, -1, 26, 774},  {40, 1, 0, 799}};
    for (const auto& s : steps) {
        EXPECT_EQ(Out(s.after), s.result) << s.width;
        EXPECT_EQ(Drawn(), s.width);
        EXPECT_EQ(LimitX(), s.x) << s.width;
    }
    EXPECT_TRUE(NoLabel());
    // A slide in started while the panel stood in restarts from nothing, labels hidden.
    clock_dlg_->StartLimitIn(clock_.NowMs());
    for (int i = 0; i < 5; ++i)
        In();
    ASSERT_TRUE(clock_dlg_->IsLimitIn());
    // StartLimitIn on a panel that is already in resets the width to 0 and hides the labels.
    clock_dlg_->StartLimitIn(clock_.NowMs());
    EXPECT_EQ(Drawn(), 0);
    EXPECT_TRUE(NoLabel());
    // Steps across the clock's wrap still wait their 40 ms.
    clock_.Set(0xFFFFFFF0u);
    // The clock starts 16 ms before it wraps. After 30 ms there is still no step, and the step
    // comes after 40 ms in all, even though the clock then reads 0x18.
    clock_dlg_->StartLimitOut(clock_.NowMs());
    EXPECT_EQ(Out(30), -1);
    EXPECT_EQ(Drawn(), 142);
    EXPECT_EQ(Out(10), -1);
    EXPECT_EQ(Drawn(), 113);
}

TEST_F(Clock, LimitsWaitForTheNextSlideAndTheResetHidesThePanel) {
    ASSERT_TRUE(Build());
    clock_dlg_->StartLimitIn(clock_.NowMs());
    for (int i = 0; i < 5; ++i)
        In();
    // A new room record: new amounts, hidden until the panel comes in again.
    clock_dlg_->SetLimit(20000, -3);
    clock_dlg_->HideLimitLabels();
    EXPECT_TRUE(NoLabel());
    EXPECT_FALSE(clock_dlg_->IsLimitIn());
    EXPECT_EQ(clock_dlg_->m_pLimitLabel[0]->text, "20000");
    EXPECT_EQ(clock_dlg_->m_pLimitLabel[1]->text, "-3");
    EXPECT_TRUE(clock_dlg_->m_pLimit->IsVisible());
    // The table reset hides the picture and the labels outright; a slide shows it again.
    clock_dlg_->HideLimitPanel();
    // HideLimitPanel hides the picture itself, and StartLimitIn shows it again.
    EXPECT_FALSE(clock_dlg_->m_pLimit->IsVisible());
    clock_dlg_->StartLimitIn(clock_.NowMs());
    EXPECT_TRUE(clock_dlg_->m_pLimit->IsVisible());
    // HideLimit collapses a panel that was in.
    for (int i = 0; i < 5; ++i)
        In();
    // HideLimit returns true and leaves the panel collapsed: width 0 at x 799, with no labels.
    EXPECT_TRUE(clock_dlg_->HideLimit());
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(LimitX(), 799);
    EXPECT_TRUE(NoLabel());
}

TEST_F(Clock, StartAndStopKeepTheFaceHidden) {
    ASSERT_TRUE(Build());
    clock_dlg_->m_pSeconds->image = clock_dlg_->m_pRedDigits.Get();
    // The test expects 0x2345 back from 0x12345. Start also stamps the current time, switches the
    // seconds back to the white digits and keeps the seconds hidden.
    clock_dlg_->Start(0x12345);
    EXPECT_EQ(clock_dlg_->StartSeconds(), 0x2345);
    EXPECT_EQ(clock_dlg_->StartTime(), clock_.NowMs());
    EXPECT_TRUE(clock_dlg_->m_Started);
    EXPECT_EQ(clock_dlg_->m_pSeconds->image, clock_dlg_->m_pWhiteDigits.Get());
    EXPECT_FALSE(clock_dlg_->m_pSeconds->IsVisible());
    clock_dlg_->m_pClock->Show();
    clock_dlg_->m_pPointer->Show();
    // Stop hides the face and pointer that were shown above; a second Stop changes nothing.
    clock_dlg_->Stop();
    EXPECT_FALSE(clock_dlg_->m_pClock->IsVisible());
    EXPECT_FALSE(clock_dlg_->m_pPointer->IsVisible());
    clock_dlg_->Stop();  // again: nothing to hide
    EXPECT_FALSE(clock_dlg_->m_pClock->IsVisible());
}

TEST_F(Clock, AHalfBuiltDialogTakesEveryCallSafely) {
    // Built up to the limit picture, which is missing.
    EXPECT_FALSE(Build([](std::string s) { return WithoutKey(s, "LIMIT_IMG"); }));
    // Create stopped at the missing LIMIT_IMG. Every call below, and a render of the panel, must
    // still run on this half-built dialog, with both animations returning -1 and HideLimit
    // returning true.
    TimeInfoDlg& d = *clock_dlg_;
    d.Start(5);
    d.SetLimit(1, 2);
    d.StartLimitIn(0);
    EXPECT_EQ(d.AnimaLimitIn(40), -1);
    d.StartLimitOut(100);
    EXPECT_EQ(d.AnimaLimitOut(140), -1);
    d.HideLimitLabels();
    d.HideLimitPanel();
    EXPECT_TRUE(d.HideLimit());
    EXPECT_FALSE(d.IsLimitIn());
    d.Stop();
    screen_.AddEntry(d.panel.Get(), CHILD_PANEL);
    screen_.Render();
}

TEST_F(Clock, GoldenPictures) {
    ASSERT_TRUE(Build());
    // Two In steps give width 58 for limit_sliding; three more reach the full 142 for limit_in.
    clock_dlg_->Show();
    screen_.AddEntry(clock_dlg_->panel.Get(), CHILD_PANEL);
    clock_dlg_->SetLimit(5000, 100);
    clock_dlg_->StartLimitIn(clock_.NowMs());
    In();
    In();
    EXPECT_EQ(CompareGolden("limit_sliding", screen_), "");
    for (int i = 0; i < 3; ++i)
        In();
    EXPECT_EQ(CompareGolden("limit_in", screen_), "");
}

}  // namespace
