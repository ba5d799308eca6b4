#include "ChatInfoDlg.h"
#include "WidgetTable.h"
#include "plat/input.h"
#include "ui/input_dispatch.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//chatinfo.scp";

// Text as the window system types it: UTF-8, whatever the execution character set.
std::string_view Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class Chat : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("chatinfo.wad", edit, drop);
        chat_ = std::make_unique<ChatInfoDlg>(&screen_, IDD_CHATINFO);
        return chat_->Create(kPath);
    }
    // One fade step ms after the last; the alpha it leaves.
    int Step(std::uint32_t ms, int* result = nullptr) {
        clock_.Advance(ms);
        const int r = chat_->AnimaFade(clock_.NowMs());
        if (result) *result = r;
        return chat_->Alpha();
    }
    std::vector<int> FadingAlphas() const {
        return {chat_->m_pList->alpha, chat_->m_pUp->alpha, chat_->m_pDown->alpha,
                chat_->m_pBoard->alpha};
    }
    void AddLines(int n) {
        for (int i = 0; i < n; ++i)
            chat_->List()->AddLine(("line " + std::to_string(i)).c_str(), 0xe1e1e1, -1);
    }

    std::unique_ptr<ChatInfoDlg> chat_;
};

TEST_F(Chat, CreateBuildsTheBoardAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_STREQ(FindWidget(IDD_CHATINFO)->failText, "load chatinfo fail!!");
    EXPECT_EQ(chat_->Edit()->id, 600);
    EXPECT_EQ(chat_->m_pUp->id, 601);
    EXPECT_EQ(chat_->m_pDown->id, 602);
    EXPECT_EQ(chat_->m_pBoard->id, 604);
    EXPECT_TRUE(chat_->m_pBoard->enabled);
    EXPECT_FALSE(chat_->m_pBoard->IsPreciseHit());
    EXPECT_TRUE(chat_->Edit()->IsVisible());
    EXPECT_TRUE(chat_->Edit()->GetText().empty());
    EXPECT_GT(chat_->List()->rows, 3);
    // Faded out, the back and the edit box opaque.
    EXPECT_EQ(chat_->FadeState(), ChatInfoDlg::FADE_OUT);
    EXPECT_EQ(FadingAlphas(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(chat_->m_pBack->alpha, 255);
    EXPECT_EQ(chat_->Edit()->alpha, 255);
    // Drawn in the order back, board, up, down, edit box, lines.
    const auto& children = chat_->panel->Children();
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[1].element, chat_->m_pBoard.Get());
    EXPECT_EQ(children[5].element, chat_->List());

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "BACKPIC", "BACKIMG", "BOARD_PIC", "BOARD_IMG", "LISTBOX_UP",
                            "LISTBOX_DOWN", "CHAT_EDITBOX", "CHAT_LISTBOX"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"an edit box of no size",
                     [](std::string s) { return WithValue(s, "CHAT_EDITBOX", "10 129 0 0"); }});
    cases.push_back({"a scroll button without its rectangle", [](std::string s) {
                         return WithValue(s, "LISTBOX_UP",
                                          "resource/chat_up.bmp resource/chat_upa.bmp");
                     }});
    cases.push_back({"a name too long", [](std::string s) {
                         return WithValue(s, "BACKPIC",
                                          "resource/" + std::string(130, 'c') + " x.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    EXPECT_FALSE(Build({}, {"chat_boarda.bmp"})) << "a picture missing";
}

TEST_F(Chat, ANewLineStaysTwoSecondsThenFadesInElevenSteps) {
    ASSERT_TRUE(Build());
    int result = -1;
    EXPECT_EQ(Step(80, &result), 0);
    EXPECT_EQ(result, 2);  // faded out
    chat_->OnNewLine(clock_.NowMs());
    EXPECT_EQ(FadingAlphas(), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Step(1999, &result), 255);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(chat_->FadeState(), ChatInfoDlg::FADE_WAIT);
    // The step at the two-second mark only starts the fade.
    EXPECT_EQ(Step(1), 255);
    EXPECT_EQ(chat_->FadeState(), ChatInfoDlg::FADE_FADING);
    EXPECT_EQ(Step(79), 255);  // steps come at least 80 ms apart
    std::vector<int> alphas;
    for (int i = 0; i < 11; ++i)
        alphas.push_back(Step(i == 0 ? 1 : 80, &result));
    EXPECT_EQ(alphas, (std::vector<int>{230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 0}));
    EXPECT_EQ(chat_->FadeState(), ChatInfoDlg::FADE_OUT);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Step(80, &result), 0);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(FadingAlphas(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(chat_->m_pBack->alpha, 255);
    EXPECT_EQ(chat_->Edit()->alpha, 255);

    // A line during the fade brings the board back at once and waits two seconds again.
    chat_->OnNewLine(clock_.NowMs());
    Step(2000);
    Step(80);
    Step(80);
    EXPECT_EQ(chat_->Alpha(), 205);
    chat_->OnNewLine(clock_.NowMs());
    EXPECT_EQ(chat_->Alpha(), 255);
    EXPECT_EQ(Step(1990), 255);
    // Kept lit (as the frame does while the edit box has the focus), it never fades.
    for (int i = 0; i < 50; ++i) {
        Step(80);
        chat_->OnNewLine(clock_.NowMs());
    }
    EXPECT_EQ(chat_->Alpha(), 255);
    // The clock wraps round between two steps.
    clock_.Set(0xFFFFFF00u);
    chat_->OnNewLine(clock_.NowMs());
    EXPECT_EQ(Step(2100), 255);
    EXPECT_EQ(chat_->FadeState(), ChatInfoDlg::FADE_FADING);
}

TEST_F(Chat, ScrollingKeepsTheFirstLineInTheList) {
    ASSERT_TRUE(Build());
    LineList& list = *chat_->List();
    // An empty list keeps its first row whichever way it scrolls (no line -1 is read).
    chat_->ScrollDown();
    EXPECT_EQ(list.first, 0);
    chat_->ScrollUp();
    EXPECT_EQ(list.first, 0);

    AddLines(10);
    const struct {
        int from;
        bool down;
        int to;
    } cases[] = {{0, false, 0}, {3, false, 2}, {0, true, 1},
                 {8, true, 9},  {9, true, 9},  {20, true, 9}};
    for (const auto& c : cases) {
        list.first = c.from;
        c.down ? chat_->ScrollDown() : chat_->ScrollUp();
        EXPECT_EQ(list.first, c.to) << c.from << (c.down ? " down" : " up");
    }
    // Only a click scrolls.
    list.first = 4;
    for (int event : {kCtrlPress, kCtrlOver, kCtrlLeave, kCtrlEnter})
        chat_->OnCtrlEvent(IDC_CHAT_DOWN, event);
    chat_->OnCtrlEvent(IDC_CHAT_BOARD, kCtrlClick);
    EXPECT_EQ(list.first, 4);
    chat_->OnCtrlEvent(IDC_CHAT_DOWN, kCtrlClick);
    EXPECT_EQ(list.first, 5);
    chat_->OnCtrlEvent(IDC_CHAT_UP, kCtrlClick);
    chat_->OnCtrlEvent(IDC_CHAT_UP, kCtrlClick);
    EXPECT_EQ(list.first, 3);
}

TEST_F(Chat, TypedTextReachesTheEditBoxAsWholeCharacters) {
    ASSERT_TRUE(Build());
    chat_->Show();
    std::vector<DialogRecord> dialogs{{chat_.get(), IDD_CHATINFO}};
    InputDispatch input(dialogs);
    std::vector<std::pair<int, int>> entered;
    input.onEnter = [&](int dialog, int control) { entered.emplace_back(dialog, control); };
    // A click on the edit box gives it the focus (the press makes it the hover, the second
    // press the focus).
    EditBox& edit = *chat_->Edit();
    const int x = edit.screenX + 4, y = edit.screenY + 4;
    input.MouseMove(x, y);
    input.LButtonDown(x, y);
    input.LButtonUp(x, y);
    input.LButtonDown(x, y);
    ASSERT_EQ(input.focus, &edit);
    // What the window system's input method delivers: UTF-8 text, whole characters in CP950;
    // the ones CP950 has no code for are dropped.
    for (std::uint32_t c : plat::TypedCharacters(Utf8(u8"大家好 hi 😀한！")))
        input.Char(static_cast<int>(c), 0);
    EXPECT_EQ(edit.GetText(), "大家好 hi ！");
    input.Char(8, 0);  // backspace takes a whole character
    EXPECT_EQ(edit.GetText(), "大家好 hi ");
    input.Char(13, 0);
    EXPECT_EQ(entered, (std::vector<std::pair<int, int>>{{IDD_CHATINFO, IDC_CHAT_EDIT}}));
    // The box holds 64 bytes: a character that does not fit whole is not taken.
    chat_->ClearInput();
    EXPECT_EQ(edit.GetText(), "");
    for (int i = 0; i < 40; ++i)
        for (std::uint32_t c : plat::TypedCharacters(Utf8(u8"好")))
            input.Char(static_cast<int>(c), 0);
    EXPECT_EQ(edit.GetText().size(), 64u);
    input.Char('a', 0);
    for (std::uint32_t c : plat::TypedCharacters(Utf8(u8"好")))
        input.Char(static_cast<int>(c), 0);
    EXPECT_EQ(edit.GetText().size(), 64u);
    chat_->ClearInput();
    chat_->ClearInput();
    EXPECT_EQ(edit.GetText(), "");
}

TEST_F(Chat, APartlyBuiltBoardSkipsWhatIsMissing) {
    ASSERT_FALSE(Build([](std::string s) { return WithoutKey(s, "CHAT_EDITBOX"); }));
    EXPECT_EQ(chat_->List(), nullptr);
    EXPECT_EQ(chat_->Edit(), nullptr);
    chat_->OnNewLine(clock_.NowMs());
    chat_->ScrollUp();
    chat_->ScrollDown();
    chat_->ClearInput();
    chat_->OnCtrlEvent(IDC_CHAT_DOWN, kCtrlClick);
    Step(2000);
    Step(80);
    EXPECT_EQ(chat_->m_pBoard->alpha, 230);
}

TEST_F(Chat, GoldenPictures) {
    ASSERT_TRUE(Build());
    screen_.AddEntry(chat_->panel.Get(), CHILD_PANEL);
    chat_->Show();
    EXPECT_EQ(CompareGolden("chat_idle", screen_), "");
    LineList& list = *chat_->List();
    list.AddLine("[系統公告]: Bob 加入。", 0xffff, -1);
    list.AddLine("[Bob]: 大家好，祝各位好運！", 0xe1e1e1, -1);
    list.AddLine("[玩家一]: 謝謝，你也是！", 0xe1e1e1, -1);
    list.AddLine("[系統公告]: 本桌遊戲結束(維護)", 0xff, -1);
    list.ScrollToEnd();
    chat_->OnNewLine(clock_.NowMs());
    for (std::uint32_t c : plat::TypedCharacters(Utf8(u8"下一局見")))
        chat_->Edit()->OnChar(static_cast<int>(c), 0);
    EXPECT_EQ(CompareGolden("chat_lines", screen_), "");
}

}  // namespace
