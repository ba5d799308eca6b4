#include "JPDlg2.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//jackpotdlg2.wad";

class Jackpot : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {},
               std::initializer_list<std::string_view> drop = {}) {
        WriteArchive("jackpotdlg2.wad", edit, drop);
        jp_ = std::make_unique<JPDlg2>(&screen_, IDD_JACKPOT);
        return jp_->Create(kPath);
    }
    // The places of a line that show a digit (units first), and the digits they show.
    std::string Shown(int line) const {
        std::string out;
        for (int j = JPDlg2::kPlaces - 1; j >= 0; --j) {
            const Picture* p = jp_->m_pDigit[line][j].Get();
            if (!p->IsVisible()) continue;
            for (int d = 0; d < 10; ++d)
                if (p->image == jp_->m_pDigitPic[d].Get()) out += static_cast<char>('0' + d);
        }
        return out;
    }
    std::vector<int> Dots(int line) const {
        std::vector<int> out;
        for (int d = 0; d < JPDlg2::kDots; ++d)
            if (jp_->m_pDot[line][d]->IsVisible()) out.push_back(d);
        return out;
    }
    // The elements that show a picture.
    int VisiblePictures() const {
        int n = 0;
        for (int line = 0; line < JPDlg2::kLines; ++line) {
            n += jp_->m_pBack[line]->IsVisible();
            for (const auto& d : jp_->m_pDigit[line])
                n += d->IsVisible();
            for (const auto& d : jp_->m_pDot[line])
                n += d->IsVisible();
        }
        for (int seat = 0; seat < JPDlg2::kSeats; ++seat)
            n += jp_->m_pEffect1[seat]->IsVisible() + jp_->m_pEffect2[seat]->IsVisible();
        return n + jp_->m_pMarqueeBack->IsVisible();
    }
    // One roll step ms after the last.
    int Step(std::uint32_t ms = 40) {
        clock_.Advance(ms);
        return jp_->AnimaStep(clock_.NowMs());
    }

    std::unique_ptr<JPDlg2> jp_;
};

TEST_F(Jackpot, CreateBuildsFromTheGeneratedPackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 1);  // its panel is listed by its constructor
    EXPECT_TRUE(jp_->hidden);
    EXPECT_EQ(VisiblePictures(), 0);
    for (const auto& label : jp_->m_pMarquee) {
        EXPECT_TRUE(label->IsVisible());
        EXPECT_EQ(label->text, "");
    }
    EXPECT_EQ(jp_->GetPoolState(), 0);
    // Line 0 lies over seat 0's circle; its places and dots right of its base.
    EXPECT_EQ(jp_->m_pBack[0]->screenX, 402);
    EXPECT_EQ(jp_->m_pDigit[0][0]->screenX, 402 + 70 + 104);
    EXPECT_EQ(jp_->m_pDigit[0][11]->screenX, 402 + 70 - 57);
    EXPECT_EQ(jp_->m_pDot[0][1]->screenX, 402 + 70 + 23);
    EXPECT_EQ(jp_->m_pDigit[4][0]->screenY, 1 + 5 - 1);
    EXPECT_STREQ(FindWidget(IDD_JACKPOT)->failText, "load JPDlg2 fail!!");

    std::vector<ScriptEdit> cases = BrokenScripts(
        {"OFFSET_4", "GROUP", "BACK_PIC", "BACK_IMG", "EFFECT_PIC", "EFFECT_IMG1", "EFFECT_IMG2",
         "NUM_PIC", "DOT_PIC", "NUMIIMG_PIC", "NUM_NUM", "MARQUEE_PIC", "MARQUEE_IMG"},
        {
            {"NUMIIMG_PIC", "resource/jp_digit%s.bmp resource/jp_digit%da.bmp"},
            {"NUMIIMG_PIC", "resource/jp_digit%d%d.bmp resource/jp_digit%da.bmp"},
            {"NUMIIMG_PIC", "resource/jp_digit0.bmp resource/jp_digit%da.bmp"},
            {"NUMIIMG_PIC", "resource/jp_digit%d.bmp"},
            {"NUM_NUM", "60 5 13"},
            {"MARQUEE_IMG", "0 28 800"},
        });
    cases.push_back({"a burst template with %n", [](std::string s) {
                         return WithListLine(s, "EFFECT_PIC", 1,
                                             "resource/jp_burst2_%n.bmp resource/a%d.bmp");
                     }});
    cases.push_back({"an offset line of one number",
                     [](std::string s) { return WithListLine(s, "OFFSET_4", 4, "12"); }});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;
    // Every frame and digit the templates name must be there, the unshown digit 10 too.
    for (std::string_view gone : {"jp_burst2_5.bmp", "jp_digit10.bmp", "jp_dot.bmp"})
        EXPECT_FALSE(Build({}, {gone})) << gone;

    // Loose files, without the archive.
    fs::remove("resource/jackpotdlg2.wad");
    WriteLoose("jackpotdlg2.wad");
    JPDlg2 loose(&screen_, IDD_JACKPOT);
    EXPECT_TRUE(loose.Create("resource/jackpotdlg2.scp"));
}

TEST_F(Jackpot, DrawDigitsShowsTheValueWithItsDots) {
    ASSERT_TRUE(Build());
    const struct {
        int line, value;
        std::string shown;
        std::vector<int> dots;
    } cases[] = {
        {0, 1234567, "1234567", {0, 1}},
        {0, 42, "42", {}},  // the places and dots of the longer value go
        {0, 0, "0", {}},
        {0, 999, "999", {}},
        {0, 1000, "1000", {0}},
        {0, 999999, "999999", {0}},
        {0, 1000000, "1000000", {0, 1}},
        {4, 999999999, "999999999", {0, 1}},
        {4, 1000000000, "1000000000", {0, 1, 2}},
        {3, 2147483647, "2147483647", {0, 1, 2}},
    };
    for (const auto& c : cases) {
        jp_->DrawDigits(c.line, c.value);
        EXPECT_EQ(Shown(c.line), c.shown) << c.value;
        EXPECT_EQ(Dots(c.line), c.dots) << c.value;
        for (int j = 0; j < JPDlg2::kPlaces; ++j)
            EXPECT_EQ(jp_->DigitInUse(c.line, j), j < static_cast<int>(c.shown.size()));
    }
    // Lines outside 0..4 and negative values are no value.
    jp_->DrawDigits(1, 77);
    for (auto [line, value] : {std::pair{5, 1}, {-1, 1}, {1, -5}})
        jp_->DrawDigits(line, value);
    EXPECT_EQ(Shown(1), "77");
}

TEST_F(Jackpot, OutOfRangeSeatsAmountsAndPoolsAreIgnored) {
    ASSERT_TRUE(Build());
    jp_->SetAmount(0, 500);
    jp_->SetPool(2000);
    jp_->SetAmount(4, 100);
    jp_->SetAmount(0, -5);
    jp_->SetAmount(-1, 100);
    jp_->SetPool(-1);
    EXPECT_EQ(Shown(0), "500");
    EXPECT_EQ(jp_->m_pValue[0]->value, 500);
    EXPECT_EQ(Shown(4), "");
    jp_->StartRoll(4, 0);
    jp_->ShowSeatLine(-1);
    jp_->ShowSeatLine(4);
    EXPECT_FALSE(jp_->IsRolling(4));
    EXPECT_FALSE(jp_->m_pBack[4]->IsVisible());
    // The pool rolls to 2000, not to -1.
    for (int i = 0; i < 30; ++i) {
        clock_.Advance(40);
        jp_->AnimaPool(clock_.NowMs());
    }
    EXPECT_EQ(jp_->m_pValue[4]->value, 2000);
}

// The pool rolls from the last target to the new one in about twenty steps, 40 ms apart, and
// says so once when it arrives.
TEST_F(Jackpot, ThePoolRollsToItsNewValue) {
    ASSERT_TRUE(Build());
    const struct {
        int from, to;
        std::size_t shown;  // values shown before the new pool itself
        int step;
    } cases[] = {
        {1000000, 1000019, 19, 1},  // 19 / 20 is 0: one at a time
        {5000, 3000, 20, -100},           {0, 1234567, 21, 61728}, {500, 500, 0, 1},
        {2147483000, 2147483647, 21, 32},  // the last step would pass the largest int
    };
    for (const auto& c : cases) {
        jp_->SetPool(c.from);
        jp_->SetPool(c.to);
        jp_->ShowPool();
        EXPECT_EQ(jp_->AnimaPool(clock_.NowMs()), 0);  // the step is chosen, nothing drawn
        std::vector<int> shown;
        int result = 0;
        for (int i = 0; i < 100 && result == 0; ++i) {
            EXPECT_EQ(jp_->AnimaPool(clock_.NowMs() + 39), 0);  // too early
            clock_.Advance(40);
            result = jp_->AnimaPool(clock_.NowMs());
            if (jp_->GetPoolState() == 1) shown.push_back(jp_->m_pValue[4]->value);
            if (jp_->GetPoolState() == 2) result = jp_->AnimaPool(clock_.NowMs());
        }
        EXPECT_EQ(result, 2) << c.to;
        EXPECT_EQ(shown.size(), c.shown) << c.to;
        if (shown.size() > 1) {
            EXPECT_EQ(shown[1] - shown[0], c.step) << c.to;
        }
        EXPECT_EQ(jp_->m_pValue[4]->value, c.to) << c.to;
        EXPECT_EQ(Shown(4), std::to_string(c.to));
        EXPECT_EQ(jp_->AnimaPool(clock_.NowMs() + 1000), 0);  // idle after
    }
}

// A seat's roll on the 40 ms action: the line appears, bursts for twelve steps, waits 400 ms,
// counts the amount down in fifty steps and holds 640 ms; then every seat line goes.
TEST_F(Jackpot, ASeatsWinBurstsAndCountsDown) {
    ASSERT_TRUE(Build());
    jp_->Show();
    jp_->SetAmount(1, 10000);
    jp_->HideSeatLines();
    EXPECT_EQ(VisiblePictures(), 0);
    jp_->ShowSeatLine(1);
    jp_->StartRoll(1, clock_.NowMs());
    EXPECT_TRUE(jp_->IsRolling(1));

    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(jp_->GetRollCode(1), JPDlg2::ROLL_APPEAR);
    EXPECT_TRUE(jp_->m_pBack[1]->IsVisible());
    EXPECT_EQ(Shown(1), "10000");
    // The burst: frame 0 for one step, frames 1 to 5 for two, then both effects go.
    const int frames[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int f : frames) {
        EXPECT_EQ(Step(), 0);
        EXPECT_EQ(jp_->GetRollCode(1), JPDlg2::ROLL_NONE);
        EXPECT_EQ(jp_->m_pEffect1[1]->image, jp_->m_pEffectPic[f].Get());
        EXPECT_EQ(jp_->m_pEffect2[1]->image, jp_->m_pEffectPic[JPDlg2::kEffectFrames + f].Get());
        EXPECT_TRUE(jp_->m_pEffect1[1]->IsVisible());
    }
    EXPECT_EQ(Step(), 0);
    EXPECT_FALSE(jp_->m_pEffect1[1]->IsVisible());
    EXPECT_FALSE(jp_->m_pEffect2[1]->IsVisible());
    // Steps less than 40 ms apart do nothing; the wait is at least 400 ms.
    EXPECT_EQ(Step(39), 0);
    for (int i = 0; i < 9; ++i)
        Step();
    EXPECT_EQ(jp_->GetRollState(1), 2);
    Step();
    EXPECT_EQ(jp_->GetRollState(1), 3);
    // Counting: 200 a step, the first step showing the whole amount.
    std::vector<int> counted;
    while (jp_->GetRollState(1) == 3) {
        Step();
        EXPECT_EQ(jp_->GetRollCode(1), JPDlg2::ROLL_COUNT);
        counted.push_back(jp_->GetCounted(1));
        EXPECT_GE(jp_->m_pValue[1]->value, 0);
    }
    ASSERT_EQ(counted.size(), 51u);
    EXPECT_EQ(counted[0], 0);
    EXPECT_EQ(counted[1], 200);
    EXPECT_EQ(counted[49], 9800);
    EXPECT_EQ(counted[50], 10000);  // the step that reaches 0 counts it all
    EXPECT_EQ(Shown(1), "0");
    // The hold: the line stays at 0 for 640 ms, then the seat lines go and the roll ends.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Step(), 0);
        EXPECT_EQ(jp_->GetRollCode(1), JPDlg2::ROLL_NONE);
        EXPECT_TRUE(jp_->m_pBack[1]->IsVisible());
    }
    EXPECT_EQ(Step(), 0);
    EXPECT_FALSE(jp_->IsRolling(1));
    EXPECT_FALSE(jp_->m_pBack[1]->IsVisible());
    EXPECT_EQ(Shown(1), "");
    EXPECT_EQ(Step(), 2);

    // A small amount counts one at a time.
    jp_->SetAmount(2, 30);
    jp_->StartRoll(2, 0);
    while (jp_->GetRollState(2) != 3)
        Step();
    Step();
    Step();
    EXPECT_EQ(jp_->GetCounted(2), 1);
    EXPECT_EQ(jp_->m_pValue[2]->value, 29);
}

// Two seats share the step time and the waits: the first whose hold ends hides both lines.
TEST_F(Jackpot, TwoSeatsRollTogether) {
    ASSERT_TRUE(Build());
    jp_->SetAmount(0, 30);  // counts in 31 steps, seat 3 in 51
    jp_->SetAmount(3, 5000);
    jp_->StartRoll(0, 0);
    Step();
    Step();
    jp_->StartRoll(3, 0);
    while (jp_->IsRolling(0))
        Step();
    EXPECT_TRUE(jp_->IsRolling(3));
    EXPECT_FALSE(jp_->m_pBack[3]->IsVisible());  // hidden with seat 0's lines
    while (jp_->IsRolling(3))
        Step();
    EXPECT_EQ(Step(), 2);
    // A roll started over begins again from its line's appearance.
    jp_->StartRoll(3, 0);
    Step();
    EXPECT_EQ(jp_->GetRollCode(3), JPDlg2::ROLL_APPEAR);
    EXPECT_EQ(jp_->GetRollState(3), 1);
}

// The marquee enters at the right edge, moves 5 pixels every 40 ms, is cut at both edges and
// crosses three times, once on each label.
TEST_F(Jackpot, TheMarqueeCrossesTheScreenThreeTimes) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(jp_->AnimaMarquee(clock_.NowMs()), 1);  // nothing to run yet
    jp_->ResetMarquee("JACKPOT!");
    const int width = jp_->GetMarqueeWidth();
    ASSERT_GT(width, 20);
    EXPECT_TRUE(jp_->m_pMarqueeBack->IsVisible());
    EXPECT_TRUE(jp_->m_pMarquee[0]->IsVisible());
    EXPECT_FALSE(jp_->m_pMarquee[1]->IsVisible());
    auto step = [&](std::uint32_t ms = 40) {
        clock_.Advance(ms);
        return jp_->AnimaMarquee(clock_.NowMs());
    };
    EXPECT_EQ(step(), 0);
    const Label& first = *jp_->m_pMarquee[0];
    EXPECT_EQ(first.screenX, 794);
    EXPECT_EQ(first.srcX, 0);
    EXPECT_EQ(first.srcW, 5);
    EXPECT_EQ(step(39), 0);
    EXPECT_EQ(first.screenX, 794);
    while (jp_->GetMarqueeX() > 0)
        step();
    EXPECT_EQ(jp_->GetMarqueeX(), -1);  // 799 - 160 * 5
    step();
    step();
    EXPECT_EQ(first.screenX, 0);  // cut at the left edge
    EXPECT_EQ(first.srcX, 11);
    EXPECT_EQ(first.srcW, width - 11);
    // The second pass on the second label.
    while (jp_->GetMarqueePass() == 0)
        step();
    EXPECT_FALSE(first.IsVisible());
    EXPECT_TRUE(jp_->m_pMarquee[1]->IsVisible());
    EXPECT_EQ(jp_->GetMarqueeX(), 799);
    // A new text starts over from the right on pass 0.
    jp_->ResetMarquee("JP");
    EXPECT_EQ(jp_->GetMarqueePass(), 0);
    EXPECT_EQ(jp_->GetMarqueeX(), 799);
    EXPECT_TRUE(jp_->m_pMarquee[0]->IsVisible());
    EXPECT_LT(jp_->GetMarqueeWidth(), width);
    int result = 0, total = 0;
    while (result == 0 && total < 10000) {
        result = step();
        ++total;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(total, 3 * ((799 + jp_->GetMarqueeWidth() + 4) / 5));
    for (const auto& label : jp_->m_pMarquee)
        EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(jp_->m_pMarqueeBack->IsVisible());
    EXPECT_EQ(step(), 1);  // and it stays ended
}

TEST_F(Jackpot, GoldenDisplay) {
    ASSERT_TRUE(Build());
    jp_->Show();
    jp_->SetPool(1234567);
    jp_->ShowPool();
    for (int i = 0; i < 30; ++i) {
        clock_.Advance(40);
        jp_->AnimaPool(clock_.NowMs());
    }
    jp_->SetAmount(1, 56789);
    jp_->HideSeatLines();
    jp_->StartRoll(1, 0);
    for (int i = 0; i < 7; ++i)  // the burst at its frame 3
        Step();
    jp_->ResetMarquee("JACKPOT 1,234,567");
    for (int i = 0; i < 80; ++i) {
        clock_.Advance(40);
        jp_->AnimaMarquee(clock_.NowMs());
    }
    EXPECT_EQ(CompareGolden("jackpot_burst", screen_), "");
}

}  // namespace
