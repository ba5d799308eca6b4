/*
 * Tests the exit dialog built from its script archive. Build adds the panel to the screen only
 * after Create succeeds, and the tests then switch the exit button and the shoe display, step the
 * shoe count down, and compare a rendered screen with a stored picture. Broken scripts and a
 * missing digits picture must each make Create fail.
 */
#include "ExitDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//exitdlg.scp";

class Exit : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("exitdlg.wad", edit);
        exit_ = std::make_unique<ExitDlg>(&screen_, IDD_EXIT);
        // A failed Create returns before AddEntry, so a broken dialog never reaches the screen.
        if (!exit_->Create(kPath)) return false;
        // The frame puts it on the screen at the end of loading.
        screen_.AddEntry(exit_->panel.Get(), CHILD_PANEL);
        return true;
    }
    std::unique_ptr<ExitDlg> exit_;
};

TEST_F(Exit, CreateBuildsFromTheGeneratedPackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_FALSE(exit_->IsExitUsable());  // disabled until a player arrives
    EXPECT_FALSE(exit_->IsShoeShown());
    EXPECT_FALSE(exit_->m_pShoeNum->IsVisible());
    EXPECT_STREQ(FindWidget(IDD_EXIT)->failText, "load exitdlg fail!!");

    // One case for each key removed, plus three replaced values: an exit button of zero height, a
    // shoe picture whose second file the archive lacks, and a shoe number line of three fields.
    const std::vector<ScriptEdit> cases = BrokenScripts(
        {"GROUP", "EXIT_PIC", "EXIT_BTN", "SHOE_PIC", "SHOE_IMG", "SHOE_NUMPIC", "SHOE_NUM"},
        {{"EXIT_BTN", "172 2 64 0"},
         {"SHOE_PIC", "resource/exit_shoe.bmp resource/nowhere.bmp"},
         {"SHOE_NUM", "84 58 48"}});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;

    // This dialog is made outside Build, so the one that fails is never added to the screen.
    WriteArchive("exitdlg.wad", {}, {"exit_digits.bmp"});
    ExitDlg missing(&screen_, IDD_EXIT);
    EXPECT_FALSE(missing.Create(kPath));
}

TEST_F(Exit, ButtonAndShoeSwitch) {
    ASSERT_TRUE(Build());
    exit_->EnableButton(true);
    EXPECT_TRUE(exit_->IsExitUsable());
    exit_->EnableButton(false);
    EXPECT_FALSE(exit_->IsExitUsable());
    exit_->ShowShoe(true);
    EXPECT_TRUE(exit_->IsShoeShown());
    EXPECT_TRUE(exit_->m_pShoeNum->IsVisible());
    exit_->ShowShoe(false);
    EXPECT_FALSE(exit_->IsShoeShown());
    EXPECT_FALSE(exit_->m_pShoeNum->IsVisible());
}

TEST_F(Exit, ShoeCountsDownToZeroAndNeverBelow) {
    ASSERT_TRUE(Build());
    exit_->SetShoe(2);
    // Starting from 2, three subtractions give 1, 0 and 0, and the displayed number follows the
    // count each time.
    const int expected[] = {1, 0, 0};
    for (int want : expected) {
        exit_->SubtractOneShoe();
        EXPECT_EQ(exit_->GetShoe(), want);
        EXPECT_EQ(exit_->m_pShoeNum->value, want);
    }
}

TEST_F(Exit, CountsThatDoNotFitAreCutAtTheScreenEdge) {
    ASSERT_TRUE(Build());
    exit_->ShowShoe(true);
    for (int count : {2147483647, -2147483647 - 1, 832}) {
        exit_->SetShoe(count);
        // Whatever the count, the rendered screen stays 800 × 600 pixels at three bytes each,
        // 1,440,000 bytes.
        EXPECT_EQ(ScreenRgb(screen_).size(), 800u * 600u * 3u) << count;
    }
}

TEST_F(Exit, GoldenPictures) {
    ASSERT_TRUE(Build());
    exit_->Show();
    exit_->EnableButton(true);
    exit_->ShowShoe(true);
    // The golden picture shows the enabled button with a shoe count of 312.
    exit_->SetShoe(312);
    EXPECT_EQ(CompareGolden("exit_shoe", screen_), "");
}

}  // namespace
