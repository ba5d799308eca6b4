/*
 * Tests of the seat marker built from a generated archive: Create's layout of the two ring sets,
 * the place holders and the countdown badges, its refusal of broken scripts, marking one seat and
 * turning its ring, the countdown's second-by-second ticking and result codes, starts it ignores,
 * and golden pictures. The Marker fixture writes the archive, builds the control and reads which
 * rings and countdowns show. Every test calls Build first, because each helper reads marker_ and
 * needs a successful Create.
 */
#include "CurrentSeatCtrl.h"
#include "WidgetTable.h"
#include "layout.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

// The script path Create reads; Build writes the archive just before, so every Create sees that
// call's edited script.
constexpr const char* kPath = "resource//currentctrl.scp";

class Marker : public WidgetTest {
protected:
    // Takes a script edit and the names of files to leave out of the archive, replaces marker_
    // with a new control and returns what Create returns.
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("currentctrl.wad", edit, drop);
        marker_ = std::make_unique<CurrentSeatCtrl>(&screen_, IDD_CURRENTSEAT);
        return marker_->Create(kPath);
    }
    // The seats whose marking circle shows, and those of the first set.
    std::vector<int> Circles(bool second = true) const {
        std::vector<int> seats;
        // Seats come out in order 0..3, so one marked seat gives a one-element vector that
        // compares directly with {s}.
        for (int s = 0; s < 4; ++s)
            if ((second ? marker_->m_pCircle2 : marker_->m_pCircle)[s]->IsVisible())
                seats.push_back(s);
        return seats;
    }
    // The seats whose bulb and number show.
    std::vector<int> Countdowns() const {
        std::vector<int> seats;
        for (int s = 0; s < 4; ++s) {
            // Bulb and number must show or hide together, so any call to Countdowns also fails the
            // test when they part.
            EXPECT_EQ(marker_->m_pBulb[s]->IsVisible(), marker_->m_pCountdown[s]->IsVisible());
            if (marker_->m_pBulb[s]->IsVisible()) seats.push_back(s);
        }
        return seats;
    }
    std::string Shown(int seat) const { return marker_->m_pCountdown[seat]->digits; }

    std::unique_ptr<CurrentSeatCtrl> marker_;
};

TEST_F(Marker, CreateBuildsBothRingsAndTheCountdownsAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    // Create puts nothing on the screen's list; the golden test adds the panel itself.
    EXPECT_EQ(screen_.Count(), 0);
    EXPECT_STREQ(FindWidget(IDD_CURRENTSEAT)->failText, "current ctrl load fail!!");
    EXPECT_TRUE(Circles().empty());
    EXPECT_TRUE(Circles(false).empty());
    EXPECT_TRUE(Countdowns().empty());
    // -1 means no seat is counting down.
    EXPECT_EQ(marker_->CountdownSeat(), -1);
    for (int s = 0; s < 4; ++s) {
        // A seat's ring around its circle, the second set over the first, both clickable over
        // their whole square with the seat's control id.
        const mkres::Spot c = mkres::kSeatCircle[s];
        for (const AnimaSprite* ring :
             {marker_->m_pCircle[s].Get(), marker_->m_pCircle2[s].Get()}) {
            // The ring's square is centred on the seat's circle: its corner lies half a ring left
            // of and above the circle's centre.
            EXPECT_EQ(ring->screenX, c.x - mkres::kSeatRing / 2) << s;
            EXPECT_EQ(ring->screenY, c.y - mkres::kSeatRing / 2) << s;
            // Both rings of a seat share one id, 2901 to 2904; the place holders take 2905 to
            // 2908.
            EXPECT_EQ(ring->id, 2901 + s);
            EXPECT_TRUE(ring->enabled);
            EXPECT_FALSE(ring->IsPreciseHit());
            EXPECT_EQ(ring->frameCount, mkres::kSeatRingFrames);
        }
        // The place holders stand aside, never in the panel.
        EXPECT_EQ(marker_->m_pEmpty[s]->id, 2905 + s);
        EXPECT_TRUE(marker_->m_pEmpty[s]->IsVisible());
        EXPECT_EQ(marker_->m_pEmpty[s]->parentOrigin, nullptr);
        EXPECT_EQ(marker_->m_pCountdown[s]->spacing, -4);
        EXPECT_EQ(marker_->m_pBulb[s]->screenX, mkres::CountdownBadge(s).x);
        EXPECT_EQ(marker_->m_pBulb[s]->screenY, mkres::CountdownBadge(s).y);
    }

    // Each case removes a key or damages a value, and Build must refuse every one.
    std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases;
    for (const char* key :
         {"GROUP", "CIRCLE_PIC", "CIRCLE_ANIMA", "CIRCLE_PIC2", "CIRCLE_ANIMA2", "EMPTY_IMG",
          "LIGHTBULB_PIC", "COUNTDOWN_PIC", "LIGHTBULB_IMG", "COUNTDOWN_NUM"})
        cases.push_back(
            {std::string("without ") + key, [key](std::string s) { return WithoutKey(s, key); }});
    cases.push_back({"a seat's line without its dy",
                     [](std::string s) { return WithListLine(s, "LIGHTBULB_IMG", 3, "12"); }});
    cases.push_back({"a ring taller than its picture",
                     [](std::string s) { return WithValue(s, "CIRCLE_ANIMA2", "0 0 100 5000"); }});
    cases.push_back({"a digit strip without its alpha", [](std::string s) {
                         return WithValue(s, "COUNTDOWN_PIC", "resource/countdown_digits.bmp");
                     }});
    for (const auto& [name, edit] : cases)
        EXPECT_FALSE(Build(edit)) << name;
    // Leaving one ring picture out of the archive fails Create as well.
    EXPECT_FALSE(Build({}, {"seat_ring_turna.bmp"}));
}

TEST_F(Marker, OneSeatIsMarkedAndItsRingTurns) {
    ASSERT_TRUE(Build());
    marker_->ShowCircle(2);
    EXPECT_EQ(Circles(), std::vector<int>{2});
    marker_->ShowCircle(0);
    EXPECT_EQ(Circles(), std::vector<int>{0});
    // Outside 0..3 (-1 arrives as 65535) nothing changes.
    for (std::uint16_t seat : {4, 65535, 9}) {
        marker_->ShowCircle(seat);
        EXPECT_EQ(Circles(), std::vector<int>{0}) << seat;
    }
    EXPECT_TRUE(Circles(false).empty());

    // The shown ring steps a frame more than 40 ms after its last step; the others stay.
    const struct {
        std::uint32_t after;
        int frame;
    } steps[] = {{41, 1}, {40, 1}, {1, 2}, {100, 3}, {41, 4}, {41, 5}, {41, 6}, {41, 7}, {41, 0}};
    for (const auto& s : steps) {
        clock_.Advance(s.after);
        // AnimaCircle returns false on every poll here, stepped or not.
        EXPECT_FALSE(marker_->AnimaCircle(clock_.NowMs()));
        EXPECT_EQ(marker_->m_pCircle2[0]->frame, s.frame) << s.after;
        EXPECT_EQ(marker_->m_pCircle2[1]->frame, 0);
        EXPECT_EQ(marker_->m_pCircle[0]->frame, 0);
    }
    marker_->HideCircles();
    EXPECT_TRUE(Circles().empty());
    // A first-set ring shown by hand is hidden too, so HideCircles covers both sets.
    marker_->m_pCircle[3]->Show();
    marker_->HideCircles();
    EXPECT_TRUE(Circles(false).empty());
}

TEST_F(Marker, TheCountdownCountsSecondsAndEndsWithItsCode) {
    ASSERT_TRUE(Build());
    // The step clock was never set: the first poll of a countdown counts at once.
    marker_->StartCountdown(1, 3, 2);
    EXPECT_EQ(Countdowns(), std::vector<int>{1});
    EXPECT_EQ(Shown(1), "03");
    // From "03": the first poll counts at once to "02"; 40 and 960 make exactly 1000, not more, so
    // it stays; 1 more counts to "01". 600 and 401 make 1001: "00" and the end code 2, once. 500
    // keeps "00"; 501 more stops it, returning -999 from then on.
    const struct {
        std::uint32_t after;
        int result;
        const char* shown;  // "" hidden
        int left;
    } polls[] = {
        {0, -1, "02", 2},    {40, -1, "02", 2},  {960, -1, "02", 2},  // a second is more than 1000
        {1, -1, "01", 1},    {600, -1, "01", 1}, {401, 2, "00", 0},   // the end code, once
        {500, -1, "00", 0},  {501, -999, "", 0}, {40, -999, "", 0},   // then stopped
        {5000, -999, "", 0},
    };
    for (const auto& p : polls) {
        clock_.Advance(p.after);
        EXPECT_EQ(marker_->TickCountdown(clock_.NowMs()), p.result) << p.shown;
        EXPECT_EQ(marker_->SecondsLeft(), p.left) << p.shown;
        // An empty shown string marks polls where the countdown is hidden.
        if (*p.shown) {
            EXPECT_EQ(Countdowns(), std::vector<int>{1});
            EXPECT_EQ(Shown(1), p.shown);
        } else {
            EXPECT_TRUE(Countdowns().empty());
            EXPECT_EQ(marker_->CountdownSeat(), -1);
        }
    }
}

TEST_F(Marker, WholeCountdownsNeverReportTheTickingCodes) {
    ASSERT_TRUE(Build());
    // A countdown of the frame's (code 2) polled every 40 ms from start to stop.
    for (int seconds : {0, 1, 5, 20}) {
        // Seats cycle through seconds % 4; the loop polls every 40 ms until -999 arrives, with
        // 2000 polls as a bound.
        marker_->StartCountdown(seconds % 4, seconds, 2);
        std::vector<int> results;
        for (int i = 0; i < 2000 && (results.empty() || results.back() != -999); ++i) {
            clock_.Advance(40);
            results.push_back(marker_->TickCountdown(clock_.NowMs()));
        }
        EXPECT_EQ(std::count(results.begin(), results.end(), 999), 0) << seconds;
        EXPECT_EQ(std::count(results.begin(), results.end(), 666), 0) << seconds;
        EXPECT_EQ(std::count(results.begin(), results.end(), 2), seconds > 0 ? 1 : 0) << seconds;
        EXPECT_EQ(results.back(), -999) << seconds;
    }
}

TEST_F(Marker, StartsOutsideTheRulesChangeNothing) {
    ASSERT_TRUE(Build());
    marker_->StartCountdown(2, 9, 7);
    // None of these is accepted: a seat of 4, INT_MAX or -2, or negative seconds. The countdown
    // started on seat 2 with code 7 keeps running, showing "09".
    for (auto [seat, seconds] : {std::pair{4, 10}, {1, -1}, {-2, 5}, {INT_MAX, 3}}) {
        marker_->StartCountdown(seat, seconds, 2);
        EXPECT_EQ(Countdowns(), std::vector<int>{2}) << seat << "/" << seconds;
        EXPECT_EQ(marker_->SecondsLeft(), 9);
        EXPECT_EQ(Shown(2), "09");
    }
    // A new start replaces the running one at once; seat -1 stops it.
    marker_->StartCountdown(3, 12, 2);
    EXPECT_EQ(Countdowns(), std::vector<int>{3});
    EXPECT_EQ(Shown(3), "12");
    marker_->StartCountdown(-1, 99, 2);
    EXPECT_TRUE(Countdowns().empty());
    EXPECT_EQ(marker_->SecondsLeft(), 0);
    clock_.Advance(1);
    EXPECT_EQ(marker_->TickCountdown(clock_.NowMs()), -999);
    // Zero seconds show 00; the next accepted poll stops without the end code.
    marker_->StartCountdown(0, 0, 2);
    EXPECT_EQ(Shown(0), "00");
    EXPECT_EQ(Countdowns(), std::vector<int>{0});
    clock_.Advance(2000);
    EXPECT_EQ(marker_->TickCountdown(clock_.NowMs()), -999);
    EXPECT_TRUE(Countdowns().empty());
    // HideAll takes the rings and the countdown away.
    marker_->ShowCircle(1);
    marker_->StartCountdown(1, 4, 2);
    // HideAll returns true here and clears both the marked ring and the countdown seat.
    EXPECT_TRUE(marker_->HideAll());
    EXPECT_TRUE(Circles().empty());
    EXPECT_TRUE(Countdowns().empty());
    EXPECT_EQ(marker_->CountdownSeat(), -1);
}

TEST_F(Marker, GoldenPictures) {
    ASSERT_TRUE(Build());
    marker_->Show();
    // The panel is added as a child panel so the golden picture includes it.
    screen_.AddEntry(marker_->panel.Get(), CHILD_PANEL);
    marker_->ShowCircle(1);
    marker_->StartCountdown(1, 15, 2);
    EXPECT_EQ(CompareGolden("marker_seat1", screen_), "");
    marker_->ShowCircle(2);
    marker_->StartCountdown(2, 5, 2);
    clock_.Advance(50);
    marker_->AnimaCircle(clock_.NowMs());
    // The second poll is 50 ms after the first, more than the 40 ms a step needs, so seat 2's ring
    // has turned by the time the picture is taken.
    marker_->AnimaCircle(clock_.NowMs() + 50);
    EXPECT_EQ(CompareGolden("marker_seat2_turning", screen_), "");
}

}  // namespace
