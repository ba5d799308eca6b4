// Numbers a damaged script may hold. Every number of a box or a point lies within the engine's
// coordinate range, so that no widget's sum or step on them overflows; a chat board taller than
// the screen makes only the rows the screen shows; and a widget whose buttons lie off the
// screen, where the member could never reach them, does not load.
#include <iterator>
#include <sstream>

#include "ChatInfoDlg.h"
#include "EmoDlg.h"
#include "EmotionCtrl.h"
#include "ExitDlg.h"
#include "Function.h"
#include "JPDlg2.h"
#include "MiracleDlg.h"
#include "WidgetTable.h"
#include "ui/text_elements.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

// The script with word n of key's value replaced.
std::string WithWord(std::string script, std::string_view key, std::size_t n,
                     std::string_view word) {
    std::istringstream in(ValueOf(script, key));
    std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
    if (n >= words.size()) return script;
    words[n] = word;
    std::string value;
    for (const std::string& w : words)
        value += (value.empty() ? "" : " ") + w;
    return WithValue(std::move(script), key, value);
}

using Edit = std::function<std::string(std::string)>;

Edit Word(const char* key, std::size_t n, std::string value) {
    return [=](std::string s) { return WithWord(s, key, n, value); };
}

// A widget's script as edit leaves it, and whether the widget builds from it.
struct Case {
    const char* archive;
    const char* what;
    Edit edit;
    bool builds;
};

class ScriptNumbers : public WidgetTest {
protected:
    // Builds the widget of archive from its script as edit leaves it.
    bool Build(const std::string& archive, const std::function<std::string(std::string)>& edit) {
        WriteArchive(archive, edit);
        const std::string path = "resource//" + archive;
        if (archive == "exitdlg.wad") return ExitDlg(&screen_, IDD_EXIT).Create(path.c_str());
        if (archive == "function.wad") return Function(&screen_, IDD_FUNCTION).Create(path.c_str());
        if (archive == "jackpotdlg2.wad") return JPDlg2(&screen_, IDD_JACKPOT).Create(path.c_str());
        if (archive == "miracledlg.wad")
            return MiracleDlg(&screen_, IDD_MIRACLEDLG).Create(path.c_str());
        if (archive == "emodlg.wad") {
            EmotionCtrl emotions(&screen_, IDD_EMOTIONCTRL);
            return EmoDlg(&screen_, IDD_EMODLG).Create(path.c_str(), &emotions);
        }
        if (archive == "chatinfo.wad") {
            chat_ = std::make_unique<ChatInfoDlg>(&screen_, IDD_CHATINFO);
            return chat_->Create(path.c_str());
        }
        ADD_FAILURE() << "no widget for " << archive;
        return false;
    }
    void Expect(std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(Build(c.archive, c.edit), c.builds) << c.archive << ": " << c.what;
    }
    std::unique_ptr<ChatInfoDlg> chat_;
};

TEST_F(ScriptNumbers, ABoxOrPointBeyondTheEnginesRangeIsRefused) {
    Expect({
        // A line's offset, to which the line's own shift is added.
        {"jackpotdlg2.wad", "an offset of the highest int",
         [](std::string s) { return WithListLine(s, "OFFSET_4", 0, "2147483647 0"); }, false},
        {"jackpotdlg2.wad", "an offset at the range's end",
         [](std::string s) { return WithListLine(s, "OFFSET_4", 0, "32767 0"); }, true},
        // The grid's steps, times the column and the row.
        {"emodlg.wad", "a column step of the highest int", Word("EXEBTN", 4, "2147483647"), false},
        {"emodlg.wad", "a row step just past the range", Word("EXEBTN", 5, "-32768"), false},
        {"miracledlg.wad", "a row step of the lowest int", Word("EXE_BTN", 1, "-2147483648"),
         false},
        {"miracledlg.wad", "a box width of the lowest int", Word("EXE_BTN", 4, "-2147483648"),
         false},
        {"exitdlg.wad", "a group past the range", Word("GROUP", 0, "40000"), false},
    });
}

TEST_F(ScriptNumbers, AChatBoardTallerThanTheScreenMakesTheScreensRows) {
    ASSERT_TRUE(Build("chatinfo.wad", {}));
    const int rows = chat_->List()->rows;
    const int lineHeight = chat_->List()->lineHeight;
    ASSERT_GT(lineHeight, 0);
    ASSERT_TRUE(Build("chatinfo.wad",
                      [](std::string s) { return WithWord(s, "CHAT_LISTBOX", 3, "32767"); }));
    EXPECT_GT(chat_->List()->rows, rows);
    EXPECT_EQ(chat_->List()->rows, 600 / lineHeight);
    EXPECT_FALSE(Build("chatinfo.wad",
                       [](std::string s) { return WithWord(s, "CHAT_LISTBOX", 3, "100000000"); }));
}

// A button counts as on the screen while any of it is: the group's origin plus its box.
TEST_F(ScriptNumbers, AWidgetWhoseButtonsLieOffTheScreenDoesNotLoad) {
    // The group's x that puts the exit button's left column on the screen's last one.
    const std::string lastColumn =
        std::to_string(799 - std::stoi(ValueOf(ScriptOf("exitdlg.wad"), "EXIT_BTN")));
    Expect({
        {"exitdlg.wad", "the dialog right of the screen", Word("GROUP", 0, "800"), false},
        {"exitdlg.wad", "the dialog below the screen", Word("GROUP", 1, "600"), false},
        {"exitdlg.wad", "the dialog above the screen", Word("GROUP", 1, "-32767"), false},
        {"exitdlg.wad", "the button far right in its group", Word("EXIT_BTN", 0, "30000"), false},
        {"exitdlg.wad", "the button's left column on the screen's last",
         Word("GROUP", 0, lastColumn), true},
        {"exitdlg.wad", "the button's left column right of the screen",
         Word("GROUP", 0, std::to_string(std::stoi(lastColumn) + 1)), false},
        {"function.wad", "the tool bar right of the screen", Word("GROUP", 0, "32767"), false},
        {"function.wad", "the tool bar left of the screen", Word("GROUP", 0, "-1000"), false},
        {"emodlg.wad", "the emotion grid stepping off the screen", Word("EXEBTN", 5, "300"), false},
    });
    EXPECT_TRUE(Build("exitdlg.wad", {}));
    EXPECT_TRUE(Build("function.wad", {}));
}

}  // namespace
