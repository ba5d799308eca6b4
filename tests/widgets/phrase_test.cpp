/*
 * Checks the phrase control's four chat bubbles, each a picture and a text box for one seat, built
 * from the phrasectrl archive by the fixture's Build. SetBubbleText only changes a seat's text and
 * wraps it to the box. ShowBubble shows the bubble for a short or a long time, counted from
 * clock_. Tick hides bubbles whose time has passed and sets their time back to long, while
 * HideBubble hides one seat at once. Text layout is checked by measuring with the platform text
 * call, by reading the rendered screen's pixels and by golden pictures.
 */
#include "PhraseCtrl.h"

#include <algorithm>
#include <cstring>

#include "WidgetTable.h"
#include "plat/font.h"
#include "ui/input_elements.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//phrasectrl.scp";

class Phrases : public WidgetTest {
protected:
    // As in the miracle tests, each call replaces phrases_, and edit and drop rewrite the script
    // text and leave files out of the archive.
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("phrasectrl.wad", edit, drop);
        phrases_ = std::make_unique<PhraseCtrl>(&screen_, IDD_PHRASE);
        return phrases_->Create(kPath);
    }
    std::unique_ptr<PhraseCtrl> phrases_;
};

TEST_F(Phrases, CreateBuildsHiddenBubblesAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(FindWidget(IDD_PHRASE)->failText, nullptr);  // its loader fails silently
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(phrases_->m_pBubble[seat]->IsVisible());
        EXPECT_FALSE(phrases_->m_pText[seat]->IsVisible());
        // Every seat starts with the long time of 2500 ms.
        EXPECT_EQ(phrases_->DisplayTime(seat), 2500u);
    }
    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key : {"GROUP", "BUBBLE_PIC", "BUBBLE_IMG", "BUBBLE_LABEL"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    // With only one name given, the bubble picture pair lacks its alpha file.
    cases.push_back({"a bubble picture without its alpha", [](std::string s) {
                         return WithValue(s, "BUBBLE_PIC", "resource/phrase_bubble.bmp");
                     }});
    cases.push_back({"a text box without its height",
                     [](std::string s) { return WithListLine(s, "BUBBLE_LABEL", 2, "8 7 116"); }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // The alpha picture is left out of the archive while the script still names it.
    EXPECT_FALSE(Build({}, {"phrase_bubblea.bmp"})) << "a picture missing";
}

TEST_F(Phrases, ShortAndLongBubblesLastTheirTime) {
    // Bubbles shown (ms after t, seat, short flag), then polls (ms after t) with the seats shown.
    struct Show {
        std::uint32_t at;
        int seat, isShort;
    };
    struct Poll {
        std::uint32_t at;
        std::vector<int> shown;
    };
    // A bubble stays up while no more than its time has passed: 500 ms for a short one and 2500 ms
    // for a long one. It is still up at t+500 or t+2500 and gone one millisecond later. Only a
    // flag of 1 means short, as the case with 2 shows. Showing a seat again restarts its time from
    // the new show: long at 0 then short at 2000 ends at 2500, and short at 0 then long at 400
    // ends at 2900.
    const struct {
        const char* name;
        std::vector<Show> shows;
        std::vector<Poll> polls;
    } cases[] = {
        {"short", {{0, 1, 1}}, {{500, {1}}, {501, {}}}},
        {"long", {{0, 1, 0}}, {{500, {1}}, {2500, {1}}, {2501, {}}}},
        {"only 1 is short", {{0, 1, 2}}, {{600, {1}}, {2500, {1}}, {2501, {}}}},
        {"restarted short", {{0, 2, 0}, {2000, 2, 1}}, {{2500, {2}}, {2501, {}}}},
        {"restarted long", {{0, 2, 1}, {400, 2, 0}}, {{2900, {2}}, {2901, {}}}},
        {"seats apart", {{0, 0, 1}, {0, 3, 0}}, {{501, {3}}, {2501, {}}}},
        {"seats out of range", {{0, 4, 1}, {0, 65535, 0}, {0, -1, 0}}, {{0, {}}}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh control, so no bubble or time carries over from the previous
        // case.
        ASSERT_TRUE(Build());
        const std::uint32_t t = clock_.NowMs();
        for (const Show& s : c.shows) {
            // The clock is set before ShowBubble because the bubble's time counts from the clock
            // at the moment of that call.
            clock_.Set(t + s.at);
            phrases_->SetBubbleText(s.seat, "加倍");
            phrases_->ShowBubble(s.seat, s.isShort);
        }
        for (const Poll& p : c.polls) {
            // Tick is given the poll time directly and returns false on every poll here.
            EXPECT_FALSE(phrases_->Tick(t + p.at));
            std::vector<int> shown;
            for (int seat = 0; seat < 4; ++seat) {
                // IsShowing and the text box's visibility must agree on every seat after every
                // poll.
                EXPECT_EQ(phrases_->IsShowing(seat), phrases_->m_pText[seat]->IsVisible());
                if (phrases_->IsShowing(seat)) shown.push_back(seat);
            }
            EXPECT_EQ(shown, p.shown) << c.name << " at " << p.at;
        }
        // A poll that hides a bubble sets its time back to long.
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_TRUE(phrases_->IsShowing(seat) || phrases_->DisplayTime(seat) == 2500u);
    }
}

// A seat that empties takes its bubble away at once; the other seats keep theirs.
TEST_F(Phrases, ASeatsBubbleHidesAtOnce) {
    ASSERT_TRUE(Build());
    for (int seat : {1, 2}) {
        phrases_->SetBubbleText(seat, "不補");
        phrases_->ShowBubble(seat, 1);
    }
    // HideBubble needs no Tick: seat 2 is hidden, its text box too, and its time is back to long
    // although it was shown short.
    phrases_->HideBubble(2);
    EXPECT_FALSE(phrases_->IsShowing(2));
    EXPECT_FALSE(phrases_->m_pText[2]->IsVisible());
    EXPECT_EQ(phrases_->DisplayTime(2), 2500u);
    // Seats outside 0 to 3 are ignored, which leaves seat 1's bubble up.
    for (int seat : {4, -1, 65535})
        phrases_->HideBubble(seat);
    EXPECT_TRUE(phrases_->IsShowing(1));
    EXPECT_TRUE(phrases_->m_pText[1]->IsVisible());
}

TEST_F(Phrases, TextsChangeWithoutShowingAndWrapOnWholeCharacters) {
    ASSERT_TRUE(Build());
    // Setting a text stores it in the text box with a trailing space and leaves the bubble hidden.
    phrases_->SetBubbleText(0, "不補");
    EXPECT_FALSE(phrases_->IsShowing(0));
    EXPECT_EQ(phrases_->m_pText[0]->text, "不補 ");
    phrases_->ShowBubble(0, 1);
    EXPECT_TRUE(phrases_->IsShowing(0));
    // Out-of-range seats take no text, and the calls must not fail.
    for (int seat : {4, -1, 65535})
        phrases_->SetBubbleText(seat, "x");

    // A chat line longer than a line of the box: broken between characters only.
    std::string text = "a";
    // The text is an 'a' plus 30 characters taken as two bytes each. A break only between whole
    // characters therefore leaves the first line with an odd byte count and every later line with
    // an even one.
    for (int i = 0; i < 30; ++i)
        text += "投";
    phrases_->SetBubbleText(1, text.c_str());
    const std::string& wrapped = phrases_->m_pText[1]->text;
    std::vector<std::string> lines;
    // The wrapped text separates lines with spaces and ends in one, so splitting at each space
    // yields every line and stops after the last.
    for (std::size_t at = 0, end; at < wrapped.size(); at = end + 1) {
        end = wrapped.find(' ', at);
        lines.push_back(wrapped.substr(at, end - at));
    }
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size() % 2, i == 0 ? 1u : 0u) << i;
        joined += lines[i];
    }
    // With the breaks removed, the result is the text byte for byte, so wrapping only inserts
    // spaces.
    EXPECT_EQ(joined, text);

    // The longest chat a message can bring is kept to what the box holds, on a whole character.
    std::string longest = "a";
    // An 'a' plus 2040 two-byte characters is 4081 bytes. The box keeps 511: the 'a' and 255 whole
    // characters. The spaces that wrapping inserts are erased before the comparison.
    for (int i = 0; i < 2040; ++i)
        longest += "補";
    phrases_->SetBubbleText(2, longest.c_str());
    std::string kept = phrases_->m_pText[2]->text;
    std::erase(kept, ' ');
    EXPECT_EQ(kept, longest.substr(0, 511));
    phrases_->ShowBubble(2, 0);
    phrases_->Show();
    screen_.AddEntry(phrases_->panel.Get(), CHILD_PANEL);
    screen_.Render();
    // The bubbles take no clicks.
    const Picture& bubble = *phrases_->m_pBubble[2];
    EXPECT_EQ(phrases_->panel->HitTest(bubble.screenX + 30, bubble.screenY + 20), nullptr);
}

// The longest line the chat box takes (its whole length, of whatever characters), at every seat:
// all its lines inside the text box, which lies on the bubble's paper.
TEST_F(Phrases, TheLongestChatLineFitsItsBubble) {
    ASSERT_TRUE(Build());
    screen_.AddEntry(phrases_->panel.Get(), CHILD_PANEL);
    phrases_->Show();
    // Repeats unit while the string stays within EditBox::kMaxLength; the assert below requires
    // every unit to fill it exactly.
    const auto longest = [](std::string_view unit) {
        std::string s;
        while (s.size() + unit.size() <= EditBox::kMaxLength)
            s += unit;
        return s;
    };
    const struct {
        const char* name;
        std::string text;
    } lines[] = {
        {"two-byte characters", longest("測")},
        {"wide one-byte characters", longest("W")},
        {"words", longest("Wmm ")},
        {"two-byte words", longest("測測測 W")},
        {"one-byte runs before two-byte characters", longest("abcdef測")},
    };
    for (const auto& line : lines) {
        ASSERT_EQ(line.text.size(), EditBox::kMaxLength) << line.name;
        for (int seat = 0; seat < PhraseCtrl::kSeats; ++seat) {
            phrases_->SetBubbleText(seat, line.text.c_str());
            TextBox& box = *phrases_->m_pText[seat];
            // With kDtCalcRect and a rectangle 1 << 20 pixels tall, the call measures the height
            // the text needs at the box's width with word breaks, without drawing it. That height
            // must not exceed the box's height.
            const int needed = plat::DrawTextBox(
                *box.font, box.text, plat::TextRect{0, 0, box.rect.Width(), 1 << 20},
                plat::kDtWordBreak | plat::kDtCalcRect, 0, plat::Surface16{}, 0);
            EXPECT_LE(needed, box.rect.Height()) << line.name << ", seat " << seat;
        }
    }

    // Under an empty text box only the bubble's paper shows: no rim, no felt.
    for (int seat = 0; seat < PhraseCtrl::kSeats; ++seat) {
        // Every seat shows its bubble with an empty text, so only the bubble is drawn under each
        // box.
        phrases_->SetBubbleText(seat, "");
        phrases_->ShowBubble(seat, 0);
    }
    screen_.Render();
    const std::vector<std::uint8_t> rgb = ScreenRgb(screen_);
    for (int seat = 0; seat < PhraseCtrl::kSeats; ++seat) {
        const TextBox& box = *phrases_->m_pText[seat];
        int dark = 0;
        for (int y = box.screenY; y < box.screenY + box.rect.Height(); ++y)
            for (int x = box.screenX; x < box.screenX + box.rect.Width(); ++x) {
                // The RGB buffer holds three bytes per pixel and 800 pixels per row.
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 800 + x) * 3];
                // A pixel counts as dark when any channel is below 0xE0, and every pixel under a
                // box must be lighter than that.
                dark += std::min({p[0], p[1], p[2]}) < 0xE0;
            }
        EXPECT_EQ(dark, 0) << "seat " << seat;
    }
}

TEST_F(Phrases, GoldenPictures) {
    ASSERT_TRUE(Build());
    screen_.AddEntry(phrases_->panel.Get(), CHILD_PANEL);
    phrases_->Show();
    const char* words[] = {"加倍", "大家好，祝各位好運！今天手氣如何？", "不保險", "現賠"};
    for (int seat = 0; seat < 4; ++seat) {
        phrases_->SetBubbleText(seat, words[seat]);
        // Seat 1 is long and the others are short; no Tick runs, so all four bubbles appear in the
        // picture.
        phrases_->ShowBubble(seat, seat == 1 ? 0 : 1);
    }
    EXPECT_EQ(CompareGolden("phrase_bubbles", screen_), "");

    // Chat lines as long as the chat box takes, each whole in its bubble.
    const char* longest[] = {"大家好，祝各位好運！今天手氣如何？我們一起加油，莊家快點爆牌吧！",
                             "Good luck to everyone at this table tonight, may cards be kind!!",
                             "Bob 你好！今天 BJ 手氣真好，whose turn is it now? 加倍吧，衝啊!!",
                             "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"};
    for (int seat = 0; seat < 4; ++seat) {
        // Each line must be exactly kMaxLength bytes, the most the chat box takes.
        ASSERT_EQ(std::strlen(longest[seat]), EditBox::kMaxLength) << seat;
        phrases_->SetBubbleText(seat, longest[seat]);
        phrases_->ShowBubble(seat, 0);
    }
    EXPECT_EQ(CompareGolden("phrase_longest", screen_), "");
}

}  // namespace
