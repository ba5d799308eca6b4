/*
 * Checks SystemDlg, which shows four on/off options of a SystemSetting and writes them back. Build
 * writes settingdlg.wad, applying an optional script edit, and runs Create with the fixture's
 * setting_. Spots reads each item's Selected value in BGM, Table, Picture, Bubble order.
 * Destroying the dialog writes the options once more, so setting_ is declared before dialog_;
 * members are destroyed in reverse order, so the dialog goes first and still has a live setting to
 * write into.
 */
#include "SystemDlg.h"
#include "SystemSetting.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//settingdlg.scp";

class Settings : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("settingdlg.wad", edit);
        dialog_ = std::make_unique<SystemDlg>(&screen_, IDD_SYSTEMDLG);
        return dialog_->Create(kPath, &setting_);
    }
    std::vector<int> Spots() const {
        std::vector<int> out;
        for (auto& item : dialog_->m_pItem)
            out.push_back(item->Selected());
        return out;
    }
    SystemSetting setting_;
    std::unique_ptr<SystemDlg> dialog_;
};

TEST_F(Settings, CreateShowsTheSettingsAndRefusesBrokenScripts) {
    setting_.BGM = 0;
    setting_.Bubble = 0;
    ASSERT_TRUE(Build());
    EXPECT_TRUE(dialog_->panel->IsVisible());
    // Selected reads 0 for an option shown on and 1 for one shown off. BGM and Bubble at 0 give 1,
    // while the untouched Table and Picture give 0.
    EXPECT_EQ(Spots(), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(FindWidget(IDD_SYSTEMDLG)->failText, nullptr);  // no box for this one

    const std::vector<ScriptEdit> cases =
        BrokenScripts({"GROUP", "BACK_PIC", "BACK_IMG", "CLOSE_BTN", "CHK_PIC", "CHK_POS"},
                      {{"CLOSE_BTN", "resource/nowhere.bmp 266 8 26 26"},
                       {"CLOSE_BTN", "resource/setting_close.bmp 266 8 26 0"}});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;
    // An item's line without its second spot.
    EXPECT_FALSE(Build([](std::string s) { return WithListLine(s, "CHK_POS", 3, "168 58"); }));
    // Each item takes its own line.
    ASSERT_TRUE(Build());
    // Item 3 sits 38 pixels below item 2, which shows each item takes its rows from its own
    // CHK_POS line.
    EXPECT_EQ(dialog_->m_pItem[3]->spots[0].y - dialog_->m_pItem[2]->spots[0].y, 38);
}

// The dialog shows an option on only when it is 1.
TEST_F(Settings, OptionValuesOtherThanOneShowOff) {
    setting_.BGM = 2;
    setting_.Table = 255;
    setting_.Picture = 1;
    setting_.Bubble = 0;
    ASSERT_TRUE(Build());
    // Only Picture, at 1, shows on; the values 2 and 255 show off, just as 0 does.
    EXPECT_EQ(Spots(), (std::vector<int>{1, 1, 0, 1}));
}

TEST_F(Settings, AClickKeepsWhatTheItemShows) {
    ASSERT_TRUE(Build());
    const struct {
        int id;
        std::uint8_t SystemSetting::*option;
    } items[] = {{IDC_SETTING_BGM, &SystemSetting::BGM},
                 {IDC_SETTING_TABLE, &SystemSetting::Table},
                 {IDC_SETTING_PICTURE, &SystemSetting::Picture},
                 {IDC_SETTING_BUBBLE, &SystemSetting::Bubble}};
    for (int k = 0; k < 4; ++k) {
        // The group moved its marker to the spot clicked; the dialog keeps what it shows.
        dialog_->m_pItem[k]->Select(SystemDlg::kSpotOff);
        // A click stores the state the item shows, whatever the option held before: off writes 0
        // and on writes 1.
        dialog_->OnCtrlEvent(items[k].id, kCtrlClick);
        EXPECT_EQ(setting_.*items[k].option, 0) << items[k].id;
        dialog_->m_pItem[k]->Select(SystemDlg::kSpotOn);
        dialog_->OnCtrlEvent(items[k].id, kCtrlClick);
        EXPECT_EQ(setting_.*items[k].option, 1) << items[k].id;
    }
    // Closing writes once more.
    dialog_->m_pItem[0]->Select(SystemDlg::kSpotOff);
    // Destroying the dialog writes what item 0 shows, so BGM ends at 0.
    dialog_.reset();
    EXPECT_EQ(setting_.BGM, 0);
}

TEST_F(Settings, ADialogThatFailedWritesNothing) {
    setting_.Table = 0;
    // Without CHK_POS, Create fails, and destroying that dialog must leave BGM at 1 and Table at
    // 0.
    EXPECT_FALSE(Build([](std::string s) { return WithoutKey(s, "CHK_POS"); }));
    dialog_.reset();
    EXPECT_EQ(setting_.BGM, 1);
    EXPECT_EQ(setting_.Table, 0);
}

TEST_F(Settings, GoldenPictures) {
    setting_.Table = 0;
    ASSERT_TRUE(Build());
    // Table at 0 makes its item show off in the stored picture.
    EXPECT_EQ(CompareGolden("settings_table_off", screen_), "");
}

}  // namespace
