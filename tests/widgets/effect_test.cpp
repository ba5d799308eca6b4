/*
 * Tests the seat effect control. Each test rebuilds the control from a freshly written script
 * archive, then drives each seat's auto-play mark and reserve countdown through setters and ticks
 * while a fake clock supplies the time. The assertions read the control's public widgets directly,
 * and Shown condenses a seat's number, minute sign and second sign into one string such as "4m" or
 * "-". Creation is checked against a whole script, scripts with one key removed or one line
 * broken, and an archive missing a picture. The last test compares the whole screen with a stored
 * picture.
 */
#include "EffectCtrl.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//effectctrl.scp";

class Effects : public WidgetTest {
protected:
    // Writes the archive with edit applied to the script text and the named files left out, then
    // makes a new control, so each call replaces the control from the previous call; the result is
    // that of Create.
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("effectctrl.wad", edit, drop);
        effects_ = std::make_unique<EffectCtrl>(&screen_, IDD_EFFECT);
        return effects_->Create(kPath);
    }
    // What the reserve countdown of a seat shows: "-" when its number is hidden, else the
    // number and "m" (minutes) or "s" (seconds).
    std::string Shown(int seat) const {
        const NumberBox& n = *effects_->m_pNumber[seat];
        if (!n.IsVisible()) return "-";
        const bool minutes = effects_->m_pMin[seat]->IsVisible();
        // While the number shows, exactly one of the two signs may show with it.
        EXPECT_NE(minutes, effects_->m_pSec[seat]->IsVisible());
        return std::to_string(n.value) + (minutes ? "m" : "s");
    }

    std::unique_ptr<EffectCtrl> effects_;
};

TEST_F(Effects, CreateBuildsHiddenMarksAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_STREQ(FindWidget(IDD_EFFECT)->failText, "effect ctrl load fail!!");
    // Seats 0 to 3 are all checked in the state Create leaves them in.
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(effects_->m_pEffect[seat]->IsVisible());
        EXPECT_FALSE(effects_->m_pReserve[seat]->IsVisible());
        EXPECT_EQ(Shown(seat), "-");
        // The sign and the number lie at their fixed shifts from their rectangles.
        EXPECT_EQ(effects_->m_pMin[seat]->rect.left - effects_->m_pReserve[seat]->rect.left, 49);
        EXPECT_EQ(effects_->m_pSec[seat]->rect.top - effects_->m_pReserve[seat]->rect.top, 35);
        EXPECT_EQ(effects_->m_pNumber[seat]->rect.left - effects_->m_pReserve[seat]->rect.left, 30);
        EXPECT_EQ(effects_->m_pNumber[seat]->spacing, -4);
    }
    // The pair (7, 64) yields an entry while (8, 0) and (0, 65) yield null, so both indices are
    // bounded.
    EXPECT_STREQ(effects_->SoundName(7, 64), "-");
    EXPECT_EQ(effects_->SoundName(8, 0), nullptr);
    EXPECT_EQ(effects_->SoundName(0, 65), nullptr);

    // Each case pairs a label with an edit of the script text, and every one must make Create
    // fail: twelve keys removed one at a time, then two broken list lines.
    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key :
         {"GROUP", "PAUSE_PIC", "PINCH_PIC", "RESERVE_PIC", "MIN_PIC", "SEC_PIC", "NUM_PIC",
          "EFFECT_IMG", "RESERVE_IMG", "MINSEC_IMG", "COUNTDOWN_NUM", "SOUND_FILENAME"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"a sound name too long", [](std::string s) {
                         return WithListLine(s, "SOUND_FILENAME", 300, std::string(128, 'w'));
                     }});
    cases.push_back({"a mark without its height", [](std::string s) {
                         // A rectangle line given three numbers instead of four.
                         return WithListLine(s, "RESERVE_IMG", 1, "630 276 84");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // The script still names this picture, but the archive is written without it.
    EXPECT_FALSE(Build({}, {"eff_seca.bmp"})) << "a picture missing";
}

TEST_F(Effects, TheReserveCountdownShowsSecondsOrWholeMinutes) {
    // From a number of seconds: (ms since the start, what shows, whether the tick changed it).
    struct Step {
        std::uint32_t at;
        std::string shown;
        bool changed;
    };
    // Trace for 300: at 999 ms nothing moves; at 1000 the count is 299, shown as 4m because
    // minutes are whole (299 / 60 = 4); at 2000 the text stays 4m but the tick still reports a
    // change; at 241000, 300 − 241 = 59, so seconds show. For -5, 65531 / 60 = 1092. For 59, a
    // tick 3000 ms late drops three seconds at once, to 56.
    const struct {
        int seconds;
        std::string first;
        std::vector<Step> steps;
    } cases[] = {
        {300,
         "5m",
         {{999, "5m", false},
          {1000, "4m", true},
          {1500, "4m", false},
          {2000, "4m", true},
          {241000, "59s", true},
          {241999, "59s", false}}},
        {60,
         "1m",
         {{1000, "59s", true},
          {59000, "1s", true},
          {60000, "0s", true},
          {61000, "0s", false},
          {90000, "0s", false}}},
        {-5, "1092m", {{0, "1092m", false}}},     // 65531 seconds
        {65536 + 5, "5s", {{1000, "4s", true}}},  // taken modulo 65536
        {59, "59s", {{3000, "56s", true}}},
        {0, "0s", {{0, "0s", false}, {5000, "0s", false}}},  // last: see below
    };
    for (const auto& c : cases) {
        // Each case gets a fresh control, and t is read before SetReserve so that step times count
        // from the moment the countdown was set.
        ASSERT_TRUE(Build());
        const std::uint32_t t = clock_.NowMs();
        effects_->SetReserve(1, c.seconds);
        EXPECT_TRUE(effects_->m_pReserve[1]->IsVisible());
        EXPECT_EQ(Shown(1), c.first) << c.seconds;
        for (const Step& s : c.steps) {
            clock_.Set(t + s.at);
            // TickReserveCountdown takes only the seat and reads the clock itself, so the clock is
            // moved first.
            EXPECT_EQ(effects_->TickReserveCountdown(1), s.changed) << c.seconds << " at " << s.at;
            EXPECT_EQ(Shown(1), s.shown) << c.seconds << " at " << s.at;
        }
    }
    // At zero the countdown stops (at its first tick) and the mark stays.
    EXPECT_FALSE(effects_->IsCounting(1));
    EXPECT_TRUE(effects_->m_pReserve[1]->IsVisible());
}

TEST_F(Effects, TheTickRenewsMarksAfterTheirTime) {
    ASSERT_TRUE(Build());
    const std::uint32_t t = clock_.NowMs();
    effects_->SetPinch(0);
    effects_->SetReserve(2, 10);
    // SetPinch puts the pinch picture into seat 0's effect mark and shows it.
    EXPECT_EQ(effects_->m_pEffect[0]->image, effects_->m_pPinchImage.Get());
    EXPECT_TRUE(effects_->m_pEffect[0]->IsVisible());
    // The reserve countdown moves at ticks a second or more after the mark was set.
    clock_.Set(t + 999);
    // Tick takes the time as an argument, and the clock is set to the same value so both agree.
    effects_->Tick(t + 999);
    EXPECT_EQ(Shown(2), "10s");
    clock_.Set(t + 1000);
    effects_->Tick(t + 1000);
    EXPECT_EQ(Shown(2), "9s");
    clock_.Set(t + 3000);
    // Tick's result is false here even though the countdown dropped three seconds, from 10 to 7.
    EXPECT_FALSE(effects_->Tick(t + 3000));
    EXPECT_EQ(Shown(2), "7s");
    EXPECT_TRUE(effects_->m_pEffect[0]->IsVisible());  // the auto-play mark is renewed

    // ClearPause hides the mark and keeps the flag: the mark stays hidden until SetPinch.
    effects_->ClearPause(0);
    EXPECT_TRUE(effects_->IsPinch(0));
    // Unlike the renewal above, a tick after ClearPause does not bring the mark back, although the
    // pinch flag remains.
    effects_->Tick(t + 5000);
    EXPECT_FALSE(effects_->m_pEffect[0]->IsVisible());
    effects_->SetPinch(0);
    EXPECT_TRUE(effects_->m_pEffect[0]->IsVisible());
    effects_->ClearPinch(0);
    EXPECT_FALSE(effects_->IsPinch(0) || effects_->m_pEffect[0]->IsVisible());

    // HideAll takes the auto-play marks only.
    effects_->SetPinch(3);
    effects_->SetReserve(3, 60);
    EXPECT_TRUE(effects_->HideAll());
    EXPECT_FALSE(effects_->m_pEffect[3]->IsVisible());
    EXPECT_TRUE(effects_->m_pReserve[3]->IsVisible());
    // The reserve of 60 seconds still reads as one whole minute after HideAll.
    EXPECT_EQ(Shown(3), "1m");
    // ClearReserve clears the flag and hides the rectangle and both signs, so Shown gives "-".
    effects_->ClearReserve(3);
    EXPECT_FALSE(effects_->IsReserve(3));
    EXPECT_FALSE(effects_->m_pReserve[3]->IsVisible() || effects_->m_pMin[3]->IsVisible() ||
                 effects_->m_pSec[3]->IsVisible());
    EXPECT_EQ(Shown(3), "-");

    // Seats from the wire outside 0..3 change nothing.
    for (int seat : {4, -1, 65535, 1000000}) {
        effects_->SetPinch(seat);
        effects_->ClearPinch(seat);
        effects_->ClearPause(seat);
        effects_->SetReserve(seat, 30);
        effects_->ClearReserve(seat);
        // Besides the values just out of range, 65535 and a million are tried.
        effects_->StartReserveCountdown(seat, 5);
        effects_->ShowReserveTime(seat, 5);
        EXPECT_FALSE(effects_->TickReserveCountdown(seat));
        EXPECT_FALSE(effects_->IsPinch(seat) || effects_->IsReserve(seat));
    }
}

TEST_F(Effects, GoldenPictures) {
    ASSERT_TRUE(Build());
    // The panel is added to the screen so that it is drawn in the golden comparison.
    screen_.AddEntry(effects_->panel.Get(), CHILD_PANEL);
    effects_->Show();
    effects_->SetPinch(0);
    // 300 seconds shows as 5m, 45 as 45s, and 1000 as 16m (1000 / 60 = 16).
    effects_->SetReserve(1, 300);
    effects_->SetReserve(2, 45);
    effects_->SetPinch(3);
    effects_->SetReserve(3, 1000);
    EXPECT_EQ(CompareGolden("effect_marks", screen_), "");
}

}  // namespace
