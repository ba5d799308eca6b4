#include "EmoDlg.h"
#include "EmotionCtrl.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kCtrlPath = "resource//emoctrl.scp";
constexpr const char* kPickerPath = "resource//emodlg.scp";

// The fourteen texts the stand-in lobby gives.
const char* const kTexts[] = {"你好！", "哈哈哈", "嗚嗚…",  "生氣了！", "嚇一跳",
                              "酷喔！", "愛你喔", "想睡了", "不好意思", "無言…",
                              "加油！", "扮鬼臉", "冒冷汗", "再見！"};

class Emotions : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("emoctrl.wad", edit, drop);
        ctrl_ = std::make_unique<EmotionCtrl>(&screen_, IDD_EMOTIONCTRL);
        return ctrl_->Create(kCtrlPath);
    }
    bool BuildPicker(EmotionCtrl* emotions,
                     const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("emodlg.wad", edit);
        picker_ = std::make_unique<EmoDlg>(&screen_, IDD_EMODLG);
        return picker_->Create(kPickerPath, emotions);
    }
    // What a seat's bubble shows: nothing ("-") or the text of its box (the box ends each of
    // its lines with a blank).
    std::string Shown(int seat) const {
        if (!ctrl_->IsShowing(seat)) return "-";
        return ctrl_->m_pText[seat]->text;
    }

    std::unique_ptr<EmotionCtrl> ctrl_;
    std::unique_ptr<EmoDlg> picker_;
};

TEST_F(Emotions, CreateBuildsTheBubblesAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_STREQ(FindWidget(IDD_EMOTIONCTRL)->failText, "emotion ctrl load fail!!");
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(ctrl_->m_pBubble[seat]->IsVisible());
        EXPECT_FALSE(ctrl_->m_pEmotion[seat]->IsVisible());
        EXPECT_TRUE(ctrl_->m_pText[seat]->IsVisible());
        EXPECT_EQ(ctrl_->m_pEmotion[seat]->image, nullptr);
    }
    // The mark's one frame, at its place on the screen.
    const FrameSprite& mark = *ctrl_->m_pSprite;
    EXPECT_TRUE(mark.IsVisible());
    EXPECT_EQ(mark.frame, 0);
    EXPECT_EQ(mark.frameHeight, 93);
    EXPECT_EQ(mark.screenX, mark.screenRect.left);

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "BUBBLEPIC", "BUBBLEIMG", "EMOTIONPIC", "EMOTIONIMG",
                            "CHAT_LABEL", "CTRLANIMAPIC", "CTRLANIMASPR"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"an emotion picture that is not there", [](std::string s) {
                         return WithListLine(s, "EMOTIONPIC", 13, "resource/none.bmp");
                     }});
    cases.push_back({"a seat without its rectangle",
                     [](std::string s) { return WithListLine(s, "BUBBLEIMG", 3, "0 236"); }});
    cases.push_back({"a mark of no size",
                     [](std::string s) { return WithValue(s, "CTRLANIMASPR", "434 507 0 0"); }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    EXPECT_FALSE(Build({}, {"emo_face5.bmp"})) << "a picture missing";
}

TEST_F(Emotions, ShowTakesTheGivenTextTheKeptOneOrNone) {
    ASSERT_TRUE(Build());
    const struct {
        const char* name;
        int seat, emotion;
        const char* text;  // null: the emotion's own
        std::string shown[4];
    } cases[] = {
        {"no text kept", 2, 5, nullptr, {"-", "-", "", "-"}},
        {"a text given", 2, 5, "來吧", {"-", "-", "來吧 ", "-"}},
        {"seat 4", 4, 0, nullptr, {"-", "-", "-", "-"}},
        {"seat -1", -1, 0, nullptr, {"-", "-", "-", "-"}},
        {"emotion 14", 0, 14, nullptr, {"-", "-", "-", "-"}},
        {"emotion 65535 (an ignored player)", 0, 0xffff, nullptr, {"-", "-", "-", "-"}},
        {"emotion -1", 0, -1, "x", {"-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Build());
        ctrl_->Show(c.seat, c.emotion, c.text);
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(Shown(seat), c.shown[seat]) << c.name << ", seat " << seat;
        if (c.shown[2] != "-") {
            EXPECT_EQ(ctrl_->m_pEmotion[2]->image, ctrl_->m_pEmotionImage[5].Get()) << c.name;
            EXPECT_TRUE(ctrl_->m_pEmotion[2]->IsVisible()) << c.name;
        }
    }
    // The lobby's texts: 0..13 kept, others ignored.
    ctrl_->SetEmotionText(5, "笑一個");
    ctrl_->SetEmotionText(-1, "x");
    ctrl_->SetEmotionText(14, "x");
    ctrl_->SetEmotionText(3, nullptr);
    EXPECT_STREQ(ctrl_->GetEmotionText(5), "笑一個");
    EXPECT_STREQ(ctrl_->GetEmotionText(3), "");
    EXPECT_STREQ(ctrl_->GetEmotionText(14), "");
    EXPECT_STREQ(ctrl_->GetEmotionText(-1), "");
    ctrl_->Show(1, 5, nullptr);
    EXPECT_EQ(Shown(1), "笑一個 ");
    // The bubble takes no clicks: nothing in it is enabled.
    ctrl_->Show();
    const Picture& bubble = *ctrl_->m_pBubble[1];
    EXPECT_EQ(ctrl_->panel->HitTest(bubble.screenX + 20, bubble.screenY + 20), nullptr);
}

TEST_F(Emotions, ABubbleLastsTwoAndAHalfSecondsAndKeepsItsSeatBusy) {
    ASSERT_TRUE(Build());
    EXPECT_FALSE(ctrl_->SetBusy(1));  // hidden: not marked
    EXPECT_FALSE(ctrl_->IsBusy(1));
    for (int seat : {4, -1, 65535})
        EXPECT_FALSE(ctrl_->SetBusy(seat) || ctrl_->IsBusy(seat)) << seat;
    const std::uint32_t t = clock_.NowMs();
    ctrl_->Show(1, 0, "嗨");
    EXPECT_FALSE(ctrl_->IsBusy(1));  // Show leaves the flag alone
    EXPECT_TRUE(ctrl_->SetBusy(1));
    EXPECT_TRUE(ctrl_->IsBusy(1));
    EXPECT_FALSE(ctrl_->Tick(t + 2500));
    EXPECT_TRUE(ctrl_->IsShowing(1));
    EXPECT_TRUE(ctrl_->IsBusy(1));
    ctrl_->Tick(t + 2501);
    EXPECT_FALSE(ctrl_->IsShowing(1));
    EXPECT_FALSE(ctrl_->m_pEmotion[1]->IsVisible());
    EXPECT_FALSE(ctrl_->m_pText[1]->IsVisible());
    EXPECT_FALSE(ctrl_->IsBusy(1));

    // Shown again while it shows: a new picture and text, and the time starts again.
    ctrl_->Show(3, 0, "一");
    clock_.Advance(2000);
    ctrl_->Show(3, 7, "二");
    ctrl_->Tick(t + 4400);
    EXPECT_EQ(Shown(3), "二 ");
    EXPECT_EQ(ctrl_->m_pEmotion[3]->image, ctrl_->m_pEmotionImage[7].Get());
    ctrl_->Tick(t + 4501);
    EXPECT_EQ(Shown(3), "-");

    // A busy seat whose bubble went away some other way is freed at the next poll.
    ctrl_->Show(0, 1, nullptr);
    ctrl_->SetBusy(0);
    ctrl_->m_pBubble[0]->Hide();
    ctrl_->Tick(clock_.NowMs());
    EXPECT_FALSE(ctrl_->IsBusy(0));

    // Times are unsigned differences: a clock that wraps round keeps the bubble its time.
    const std::uint32_t late = 0xFFFFFF00u;
    clock_.Set(late);
    ctrl_->Show(2, 2, nullptr);
    ctrl_->Tick(late + 2500u);  // past the wrap
    EXPECT_TRUE(ctrl_->IsShowing(2));
    ctrl_->Tick(late + 2501u);
    EXPECT_FALSE(ctrl_->IsShowing(2));
}

// A seat that empties takes its bubble away at once and is free for the next player's; the
// other seats keep theirs.
TEST_F(Emotions, ASeatsBubbleHidesAtOnce) {
    ASSERT_TRUE(Build());
    for (int seat : {0, 3}) {
        ctrl_->Show(seat, 4, "嗨");
        ctrl_->SetBusy(seat);
    }
    ctrl_->HideBubble(3);
    EXPECT_FALSE(ctrl_->IsShowing(3));
    EXPECT_FALSE(ctrl_->m_pEmotion[3]->IsVisible());
    EXPECT_FALSE(ctrl_->m_pText[3]->IsVisible());
    EXPECT_FALSE(ctrl_->IsBusy(3));
    for (int seat : {4, -1, 65535})
        ctrl_->HideBubble(seat);
    EXPECT_TRUE(ctrl_->IsShowing(0) && ctrl_->IsBusy(0));
    EXPECT_TRUE(ctrl_->m_pText[0]->IsVisible());
}

TEST_F(Emotions, TextsFromOtherPlayersAreCutOnAWholeCharacter) {
    ASSERT_TRUE(Build());
    // The longest text a message can bring, of two-byte characters after an odd start.
    const std::string text = "a" + [] {
        std::string s;
        for (int i = 0; i < 2040; ++i)
            s += "好";
        return s;
    }();
    ctrl_->Show(0, 0, text.c_str());
    std::string kept = ctrl_->m_pText[0]->text;
    std::erase(kept, ' ');
    EXPECT_EQ(kept.size(), 511u);  // "a" and 255 characters: the 256th would not fit whole
    EXPECT_EQ(kept, text.substr(0, 511));
    ctrl_->Show();
    screen_.AddEntry(ctrl_->panel.Get(), CHILD_PANEL);
    screen_.Render();
}

TEST_F(Emotions, ThePickerHoldsFourteenButtonsInThreeColumns) {
    ASSERT_TRUE(Build());
    EXPECT_FALSE(BuildPicker(nullptr));  // no texts to borrow
    EXPECT_STREQ(FindWidget(IDD_EMODLG)->failText, "emotion dlg load fail!!");
    for (int e = 0; e < 14; ++e)
        ctrl_->SetEmotionText(e, kTexts[e]);
    ASSERT_TRUE(BuildPicker(ctrl_.get()));
    EXPECT_EQ(screen_.IndexOf(picker_->panel.Get()), screen_.Count() - 1);  // listed at once
    EXPECT_EQ(picker_->m_pClose->id, 2116);
    EXPECT_FALSE(picker_->m_pClose->IsPreciseHit());
    const Rect first = picker_->m_pButton[0]->rect;
    const int dx = picker_->m_pButton[1]->rect.left - first.left;
    const int dy = picker_->m_pButton[3]->rect.top - first.top;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    for (int e = 0; e < 14; ++e) {
        const Button& b = *picker_->m_pButton[e];
        EXPECT_EQ(b.id, 2102 + e);
        EXPECT_FALSE(b.IsPreciseHit());
        EXPECT_EQ(b.rect.left, first.left + (e % 3) * dx) << e;
        EXPECT_EQ(b.rect.top, first.top + (e / 3) * dy) << e;
        EXPECT_EQ(picker_->m_pLabel[e]->text, kTexts[e]);
        EXPECT_EQ(picker_->m_pSmall[e]->image, picker_->m_pSmallImage[e].Get());
        // A click on the small picture or on the text is a click on the button below.
        for (const Element* over : {static_cast<const Element*>(picker_->m_pSmall[e].Get()),
                                    static_cast<const Element*>(picker_->m_pLabel[e].Get())})
            EXPECT_EQ(picker_->panel->HitTest(over->screenX + 2, over->screenY + 2), &b) << e;
    }
    // Emotion 13 in the fifth row, second column.
    EXPECT_EQ(picker_->m_pButton[13]->rect.left, first.left + dx);
    EXPECT_EQ(picker_->m_pButton[13]->rect.top, first.top + 4 * dy);

    // The texts are copied when the picker is made.
    ctrl_->SetEmotionText(0, "改了");
    EXPECT_EQ(picker_->m_pLabel[0]->text, kTexts[0]);
    picker_->FillEntries();
    EXPECT_EQ(picker_->m_pLabel[0]->text, "改了");

    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "BACK_PIC", "BACK_IMG", "CLOSE_BTN", "EXEPIC", "EXEBTN",
                            "SMALLPIC", "SMALLIMG", "EXELABEL"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"a grid without its steps",
                     [](std::string s) { return WithValue(s, "EXEBTN", "8 32 90 40"); }});
    cases.push_back({"a close button of no height", [](std::string s) {
                         return WithValue(s, "CLOSE_BTN", "resource/emo_close.bmp 266 6 20 0");
                     }});
    cases.push_back({"a small picture that is not there", [](std::string s) {
                         return WithListLine(s, "SMALLPIC", 13,
                                             "resource/none.bmp resource/nonea.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(BuildPicker(ctrl_.get(), edit)) << name;
    // A picker that failed leaves nothing of itself on the screen.
    picker_.reset();
    EXPECT_EQ(screen_.Count(), 0);
}

TEST_F(Emotions, GoldenPictures) {
    ASSERT_TRUE(Build());
    for (int e = 0; e < 14; ++e)
        ctrl_->SetEmotionText(e, kTexts[e]);
    screen_.AddEntry(ctrl_->panel.Get(), CHILD_PANEL);
    ctrl_->Show(0, 1, nullptr);
    ctrl_->Show(1, 6, "愛你喔，下次再一起玩吧！");
    ctrl_->Show(2, 12, nullptr);
    ctrl_->Show(3, 4, nullptr);
    EXPECT_EQ(CompareGolden("emotion_bubbles", screen_), "");
    ASSERT_TRUE(BuildPicker(ctrl_.get()));
    picker_->Show();
    EXPECT_EQ(CompareGolden("emotion_picker", screen_), "");
}

}  // namespace
