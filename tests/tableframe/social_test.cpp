// The social side of the table at the frame, with the widgets built from the build's pack: the
// board shows the table's messages, the member types chat that goes out on Enter, emotions and
// miracles of the member and of the other seats, the tool bar's dialogs and reserve buttons.
#include "AllWidgets.h"
#include "plat/codec.h"
#include "plat/font.h"
#include "plat/input.h"
#include "session_testing.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;

// Text as the window system types it: UTF-8, whatever the execution character set.
std::string_view Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class Social : public SeatedTest {
protected:
    void SetUp() override {
        SeatedTest::SetUp();
        // The lobby's rogue list ignores Bob; these tests talk to him.
        frame_->Players().m_FreeIDToIgnore[1002] = false;
    }
    void Pass(std::uint32_t ms, std::uint32_t step = 40) {
        for (std::uint32_t t = 0; t < ms; t += step) {
            clock_.Advance(step);
            Pump();
        }
    }
    // What the table sent since it was seated, without its keep-alives.
    Strings Sends() const {
        Strings out;
        for (const std::string& m : SentSince())
            if (m != "127") out.push_back(m);
        return out;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& line : frame_->Widgets().m_pChatInfoDlg->List()->lines)
            out.push_back(line.text);
        return out;
    }
    // The last message on the board, its rows joined again (a row it runs on to starts with
    // two blanks).
    std::string LastMessage() const {
        std::string message;
        const std::vector<std::string> lines = Lines();
        for (auto row = lines.rbegin(); row != lines.rend(); ++row) {
            const bool runOn = row->rfind("  ", 0) == 0;
            message.insert(0, runOn ? row->substr(2) : *row);
            if (!runOn) break;
        }
        return message;
    }
    // Typed characters reach the child view as the display sends them.
    void Type(std::string_view utf8) {
        for (std::uint32_t c : plat::TypedCharacters(utf8))
            frame_->ChildViewProc(plat::Message{frame_->ViewWindow(), plat::msg::kChar, c, 0});
    }
    void Click(int controlId) { frame_->OnLButtonUp(controlId); }
    bool Played(const std::string& file, const std::string& placement) const {
        for (std::size_t i = 0; i + 1 < sounds_.calls.size(); ++i)
            if (sounds_.calls[i].ends_with(" " + file) &&
                sounds_.calls[i + 1].starts_with("play") &&
                sounds_.calls[i + 1].ends_with(placement))
                return true;
        return false;
    }
};

TEST_F(Social, TheBoardShowsTheTableAndABubbleOverTheSpeaker) {
    ChatInfoDlg* board = frame_->Widgets().m_pChatInfoDlg.Get();
    PhraseCtrl* phrases = frame_->Widgets().m_pPhraseCtrl.Get();
    ASSERT_TRUE(board && phrases && frame_->Widgets().m_pFunction.Get());
    EXPECT_FALSE(board->hidden);
    const std::size_t before = Lines().size();
    Server("149 1002 大家好");
    ASSERT_EQ(Lines().size(), before + 1);
    EXPECT_EQ(Lines().back(), "[Bob]: 大家好");
    EXPECT_EQ(board->List()->lines.back().colour, ColourFromRgb(0xe1e1e1));
    EXPECT_EQ(board->Alpha(), 255);
    // The list shows its end.
    EXPECT_EQ(board->List()->first, std::max(0, board->List()->LineCount() - board->List()->rows));
    EXPECT_TRUE(phrases->IsShowing(2));
    EXPECT_EQ(phrases->m_pText[2]->text, "大家好 ");
    EXPECT_EQ(phrases->DisplayTime(2), 2500u);
    // The bubble goes, the board fades.
    Pass(3400);
    EXPECT_FALSE(phrases->IsShowing(2));
    EXPECT_EQ(board->FadeState(), ChatInfoDlg::FADE_OUT);

    // An ignored player's line is dots; without the Bubble setting no bubble.
    frame_->Players().m_FreeIDToIgnore[1002] = true;
    frame_->Widgets().m_pSystemSetting->Bubble = 0;
    Server("149 1002 你好");
    EXPECT_EQ(Lines().back(), "[Bob]: .....");
    EXPECT_FALSE(phrases->IsShowing(2));
    // A sender the table does not know is dropped.
    Server("149 7777 誰");
    EXPECT_EQ(Lines().back(), "[Bob]: .....");
    // An anonymous table and a member sent away take no chat at all.
    frame_->Players().m_FreeIDToIgnore[1002] = false;
    for (FrameFlag flag : {FrameFlag(FLAG_ANONYMOUS), FrameFlag(FLAG_LIMITOUT)}) {
        const std::size_t lines = Lines().size();
        frame_->Flags().On(flag);
        Server("149 1002 在嗎");
        frame_->Flags().Off(flag);
        EXPECT_EQ(Lines().size(), lines) << flag.Number();
    }
    Server("149 1002 在嗎");
    EXPECT_EQ(Lines().back(), "[Bob]: 在嗎");
}

TEST_F(Social, TheLongestChatAServerCanSendFitsTheBoard) {
    // A frame holds at most 4083 bytes: "149 1002 " and the rest of two-byte characters.
    std::string text;
    while (text.size() + 2 <= 4083 - 9)
        text += "長";
    Server("149 1002 " + text);
    LineList& list = *frame_->Widgets().m_pChatInfoDlg->List();
    plat::Font& font = *list.font;
    const int width = list.rect.Width();
    std::string joined;
    std::size_t shown = 0;
    for (const std::string& line : Lines()) {
        if (!line.starts_with("[Bob]") && !line.starts_with("  ")) continue;
        EXPECT_LE(plat::MeasureText(font, line, 0).cx, width) << line;
        const std::string_view body = std::string_view(line).substr(line.starts_with("  ") ? 2 : 7);
        EXPECT_EQ(body.size() % 2, 0u);  // no character cut in two
        joined += body;
        ++shown;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(shown, 20u);
    EXPECT_LE(list.LineCount(), static_cast<int>(LineList::kMaxLines));
    // The bubble keeps what its box holds, cut after a whole character.
    std::string kept = frame_->Widgets().m_pPhraseCtrl->m_pText[2]->text;
    std::erase(kept, ' ');
    EXPECT_EQ(kept, text.substr(0, 510));
    frame_->Widgets().m_pScreen->Render();

    // The board's wrapping itself: the font's widths, continuation lines with two blanks.
    const auto narrow = [](std::string_view s) { return static_cast<int>(s.size()) * 5; };
    EXPECT_EQ(WrapBoardText("abcdef", 20, narrow), (Strings{"abc", "  d", "  e", "  f"}));
    EXPECT_EQ(WrapBoardText("ab\xA4\x40\xA4", 100, narrow), (Strings{"ab\xA4\x40\xA4"}));
    // A wide character alone is kept whole even where it does not fit.
    EXPECT_EQ(WrapBoardText("\xA4\x40\xA4\x40", 10, narrow), (Strings{"\xA4\x40", "  \xA4\x40"}));
}

TEST_F(Social, TypedChineseGoesOutOnEnterAsTheChatRequest) {
    EditBox* edit = frame_->Widgets().m_pChatInfoDlg->Edit();
    ASSERT_NE(edit, nullptr);
    // Enter first gives the edit box the focus (the keyboard poll), then typing fills it.
    frame_->FocusChatBox();
    ASSERT_EQ(frame_->Input().focus, edit);
    Type(Utf8(u8"你好，今天手氣不錯😀"));
    EXPECT_EQ(edit->GetText(), "你好，今天手氣不錯");
    Type("\r");
    EXPECT_EQ(Sends(), (Strings{"113 你好，今天手氣不錯"}));
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(frame_->Input().focus, edit);  // still typing
    // An empty box sends nothing and writes nothing.
    const std::size_t lines = Lines().size();
    Type("\r");
    EXPECT_EQ(Sends().size(), 1u);
    EXPECT_EQ(Lines().size(), lines);
    // While the board has the focus it stays lit.
    Pass(3000);
    frame_->Widgets().m_pChatInfoDlg->OnNewLine(clock_.NowMs());
    Pass(3000);
    EXPECT_EQ(frame_->Widgets().m_pChatInfoDlg->Alpha(), 255);

    // The table closes the chat: a notice, nothing sent, the box emptied.
    Server("131 0 100 5000 20 T R 4 0 0 0 4 0 0");
    Type(Utf8(u8"哈囉"));
    Type("\r");
    EXPECT_EQ(Sends().size(), 1u);
    EXPECT_EQ(LastMessage(), "[系統公告]: 對話功能不開放。");
    EXPECT_EQ(edit->GetText(), "");
}

TEST_F(Social, TheMembersEmotionsFromThePickerAndTheKeys) {
    // The fourteen texts were asked of the lobby once the bubbles were built.
    Strings asked;
    for (const std::string& r : lobby_->requests)
        if (r.starts_with("30 ")) asked.push_back(r.substr(3));
    EXPECT_EQ(asked,
              (Strings{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    EmotionCtrl& emotions = *frame_->Widgets().m_pEmotionCtrl;
    emotions.SetEmotionText(3, "生氣了！");

    Click(IDC_EMOTION);
    EmoDlg* picker = frame_->Widgets().m_pEmoDlg.Get();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(frame_->Dialogs().back().dialog, picker);
    EXPECT_EQ(picker->m_pLabel[3]->text, "生氣了！");
    Click(IDC_EMO_FIRST + 3);
    EXPECT_EQ(Sends(), (Strings{"178 10001 3 生氣了！"}));
    EXPECT_TRUE(emotions.IsShowing(1));
    EXPECT_TRUE(emotions.IsBusy(1));
    EXPECT_EQ(emotions.m_pEmotion[1]->image, emotions.m_pEmotionImage[3].Get());
    EXPECT_TRUE(Played("sound//pk_emotion.wav", "pan=5000 vol=0"));  // seat 1, at the right
    // The bubbles are raised above the other widgets but stay under the open picker, whose
    // buttons they would hide; so they do when a betting time puts the widgets in order again.
    const Screen& screen = *frame_->Widgets().m_pScreen;
    const auto drawn = [&](const DialogBase& d) { return screen.IndexOf(d.panel.Get()); };
    EXPECT_EQ(drawn(emotions), screen.Count() - 2);
    EXPECT_EQ(drawn(*picker), screen.Count() - 1);
    EXPECT_EQ(frame_->FindDialog(&emotions) + 1, frame_->FindDialog(picker));
    Server("238");
    EXPECT_LT(drawn(emotions), drawn(*picker));
    EXPECT_LT(drawn(*frame_->Widgets().m_pPhraseCtrl), drawn(*picker));
    EXPECT_GT(drawn(emotions), drawn(*frame_->Widgets().m_pInfoDialog[1]));
    EXPECT_GT(drawn(*frame_->Widgets().m_pPhraseCtrl), drawn(*frame_->Widgets().m_pInfoDialog[1]));
    // Busy: dropped; free again after its time.
    Click(IDC_EMO_FIRST + 4);
    EXPECT_EQ(Sends().size(), 1u);
    Pass(2800);
    EXPECT_FALSE(emotions.IsBusy(1));
    // Ctrl+0 is emotion 9; without Ctrl nothing.
    frame_->OnEmotionKey('0', false);
    EXPECT_EQ(Sends().size(), 1u);
    frame_->OnEmotionKey('0', true);
    EXPECT_EQ(Sends().back(), "178 10001 9 ");
    // The picker closes with its close button and with the tool button.
    Click(IDC_EMO_CLOSE);
    EXPECT_EQ(frame_->Widgets().m_pEmoDlg.Get(), nullptr);
    Click(IDC_EMOTION);
    ASSERT_NE(frame_->Widgets().m_pEmoDlg.Get(), nullptr);
    Click(IDC_EMOTION);
    EXPECT_EQ(frame_->Widgets().m_pEmoDlg.Get(), nullptr);
    EXPECT_EQ(frame_->FindDialog(picker), -1);

    // The table closes emotions: a notice, nothing sent.
    Pass(2800);
    Server("131 0 100 5000 20 T R 32 0 0 0 4 0 0");
    Click(IDC_EMO_FIRST);
    EXPECT_EQ(Sends().size(), 2u);
    EXPECT_EQ(LastMessage(), "[系統公告]: 心情泡泡功能不開放。");
}

TEST_F(Social, EmotionsOfOtherSeatsShowOncePerBubble) {
    EmotionCtrl& emotions = *frame_->Widgets().m_pEmotionCtrl;
    Server("179 1002 5 來玩吧");
    EXPECT_TRUE(emotions.IsShowing(2));
    EXPECT_EQ(emotions.m_pText[2]->text, "來玩吧 ");
    EXPECT_TRUE(Played("sound//pk_emotion.wav", "pan=0 vol=-500"));
    Server("179 1002 6 又一個");
    EXPECT_EQ(emotions.m_pText[2]->text, "來玩吧 ");  // the seat is busy: dropped
    EXPECT_TRUE(Sends().empty());
    // Out of range and strangers: nothing.
    Pass(2800);
    for (const char* m : {"179 1002 14 x", "179 1002 -1 x", "179 7777 1 x"})
        Server(m);
    EXPECT_FALSE(emotions.IsShowing(2));
    // An ignored player's emotion shows nothing.
    frame_->Players().m_FreeIDToIgnore[1002] = true;
    Server("179 1002 1 哈");
    EXPECT_FALSE(emotions.IsShowing(2));
}

// Bob's chat and emotion bubbles and his miracle stand over his seat; when the seat empties, or
// passes to another player in one seat list, they go with him and his panel. The member's own
// bubbles stay.
TEST_F(Social, ASeatsBubblesGoWithThePlayerWhoLeavesIt) {
    PhraseCtrl& phrases = *frame_->Widgets().m_pPhraseCtrl;
    EmotionCtrl& emotions = *frame_->Widgets().m_pEmotionCtrl;
    MiracleCtrl& miracles = *frame_->Widgets().m_pMiracleCtrl;
    InfoDialog& bobs = *frame_->Widgets().m_pInfoDialog[2];
    const struct {
        const char* how;
        const char* seats;
    } leavings[] = {
        {"the seat empties", "205 0 0 4 0 0 1 10001 0 0 0 0"},
        {"another player takes it", "205 0 0 4 0 0 1 10001 1 2001 0 0"},
    };
    for (const auto& l : leavings) {
        SCOPED_TRACE(l.how);
        Server("205 0 0 4 0 0 1 10001 1 1002 0 0");
        Server("149 1002 我先走了");
        Server("179 1002 13 再見！");
        Server("175 1002 3");
        Click(IDC_EMO_FIRST);  // the member's own emotion at seat 1
        ASSERT_TRUE(phrases.IsShowing(2) && emotions.IsShowing(2) && emotions.IsShowing(1));
        ASSERT_TRUE(miracles.IsShowing(2) && miracles.IsBusy(2));
        Server(l.seats);
        EXPECT_FALSE(miracles.IsShowing(2));
        EXPECT_FALSE(miracles.IsBusy(2));
        EXPECT_FALSE(phrases.IsShowing(2));
        EXPECT_FALSE(phrases.m_pText[2]->IsVisible());
        EXPECT_FALSE(emotions.IsShowing(2));
        EXPECT_FALSE(emotions.m_pText[2]->IsVisible());
        EXPECT_FALSE(emotions.IsBusy(2));
        EXPECT_NE(bobs.m_FreeID, 1002);
        EXPECT_TRUE(emotions.IsShowing(1));
        Pass(2800);  // the member's bubble runs out before the next round
    }
}

TEST_F(Social, MiraclesFromTheMenuAndFromOtherSeats) {
    MiracleCtrl& miracles = *frame_->Widgets().m_pMiracleCtrl;
    Click(IDC_MIRACLE);
    MiracleDlg* menu = frame_->Widgets().m_pMiracleDlg.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_pLabel[0]->text, "玫瑰花");
    EXPECT_EQ(frame_->Dialogs().back().dialog, menu);
    Click(IDC_MIRACLE_FIRST + 2);
    EXPECT_EQ(Sends(), (Strings{"174 10001 2"}));
    EXPECT_TRUE(miracles.IsShowing(1) && miracles.IsBusy(1));
    EXPECT_TRUE(Played("sound/miracle2.wav", "pan=5000 vol=0"));
    Click(IDC_MIRACLE_FIRST + 3);  // busy
    Click(IDC_MIRACLE_FIRST + 7);  // no such kind
    EXPECT_EQ(Sends().size(), 1u);
    Pass(2200);
    EXPECT_FALSE(miracles.IsShowing(1) || miracles.IsBusy(1));
    Click(IDC_MIRACLE_FIRST + 7);
    EXPECT_EQ(Sends().size(), 1u);
    Click(IDC_MIRACLE_CLOSE);
    EXPECT_EQ(frame_->Widgets().m_pMiracleDlg.Get(), nullptr);

    Server("175 1002 4");
    EXPECT_TRUE(miracles.IsShowing(2));
    EXPECT_EQ(miracles.m_pSeat[2]->image, miracles.m_pKindImage[4].Get());
    Pass(2200);
    Server("175 1002 9");  // no such kind: nothing, and the seat stays free
    EXPECT_FALSE(miracles.IsShowing(2) || miracles.IsBusy(2));

    // The table closes miracles.
    Server("131 0 100 5000 20 T R 8 0 0 0 4 0 0");
    Click(IDC_MIRACLE_FIRST);
    EXPECT_EQ(Sends().size(), 1u);
    EXPECT_EQ(LastMessage(), "[系統公告]: 特效功能不開放。");
}

TEST_F(Social, OneOfTheToolBarsDialogsIsOpenAtATime) {
    Click(IDC_EMOTION);
    EXPECT_NE(frame_->Widgets().m_pEmoDlg.Get(), nullptr);
    Click(IDC_MIRACLE);
    EXPECT_EQ(frame_->Widgets().m_pEmoDlg.Get(), nullptr);
    EXPECT_NE(frame_->Widgets().m_pMiracleDlg.Get(), nullptr);
    Click(IDC_SYSTEM);  // the settings dialog is not built yet: it closes the others all the same
    EXPECT_EQ(frame_->Widgets().m_pMiracleDlg.Get(), nullptr);
    Click(IDC_EMOTION);
    EXPECT_NE(frame_->Widgets().m_pEmoDlg.Get(), nullptr);
    EXPECT_TRUE(boxes_.boxes.empty());
    // A click on the picker's button reaches the frame through the window.
    EmoDlg& picker = *frame_->Widgets().m_pEmoDlg;
    const Button& b = *picker.m_pButton[0];
    const plat::LParam at = plat::MakePointParam(b.screenX + 5, b.screenY + 5);
    for (std::uint32_t m : {plat::msg::kMouseMove, plat::msg::kLButtonDown, plat::msg::kLButtonUp})
        frame_->ChildViewProc(plat::Message{frame_->ViewWindow(), m, 0, at});
    EXPECT_EQ(Sends(), (Strings{"178 10001 0 "}));
}

TEST_F(Social, TheReserveButtonsAndTheSeatMarks) {
    Function& tools = *frame_->Widgets().m_pFunction;
    EffectCtrl& effects = *frame_->Widgets().m_pEffectCtrl;
    Button& reserve = *tools.m_pButton[Function::BTN_RESERVE];
    EXPECT_EQ(reserve.GetState(), Button::kNormal);  // seated, no bet
    Click(IDC_RESERVE);
    EXPECT_EQ(Sends(), (Strings{"255 1"}));
    EXPECT_EQ(reserve.GetState(), Button::kDisabled);
    EXPECT_FALSE(tools.IsAutoPlayEnabled());
    // The server reserves the seat: the cancel button, and the mark with five minutes.
    Server("256 1 10001 1 0 1");
    EXPECT_TRUE(tools.m_pButton[Function::BTN_RESERVE_CANCEL]->IsVisible());
    EXPECT_TRUE(effects.m_pReserve[1]->IsVisible());
    EXPECT_TRUE(effects.m_pMin[1]->IsVisible());
    EXPECT_EQ(effects.m_pNumber[1]->value, 5);
    Pass(1200);
    EXPECT_EQ(effects.m_pNumber[1]->value, 4);
    Click(IDC_RESERVE_CANCEL);
    EXPECT_EQ(Sends(), (Strings{"255 1", "255 0"}));
    Server("256 0 10001 1 0 1");
    EXPECT_FALSE(effects.m_pReserve[1]->IsVisible());
    EXPECT_TRUE(tools.m_pButton[Function::BTN_RESERVE]->IsVisible());

    // Auto-play on: the tool bar's pair and count, the seat's mark; the reserve buttons only reset.
    Server("166 1 10001 7 1 0");
    EXPECT_TRUE(tools.m_pButton[Function::BTN_PINCH_CLOSE]->IsVisible());
    EXPECT_TRUE(tools.m_pCount->IsVisible());
    EXPECT_EQ(tools.m_pCount->value, 7);
    EXPECT_TRUE(effects.m_pEffect[1]->IsVisible());
    Server("167 1 10001 6");
    EXPECT_EQ(tools.m_pCount->value, 6);
    Click(IDC_RESERVE);
    EXPECT_EQ(Sends().size(), 2u);
    Server("166 1 10001 0 0 0");
    EXPECT_FALSE(tools.m_pCount->IsVisible());
    EXPECT_FALSE(effects.m_pEffect[1]->IsVisible());
    EXPECT_TRUE(tools.IsAutoPlayEnabled());
}

}  // namespace
