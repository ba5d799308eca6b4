/*
 * Tests for BankerDlg, each built from the generated bankerdlg archive through the WidgetTest
 * helpers (screen_, clock_, WriteArchive, BrokenScripts, CompareGolden). Build writes the archive
 * with an optionally edited script, then constructs the dialog and calls Create. Step moves the
 * test clock on and drives AnimaSlide, the only way the panel moves. Captions and numbers are
 * checked through the dialog's public widget pointers. The tests cover refused scripts, state
 * storage, slide arithmetic, per-state captions and dealer pictures, the second countdown, and
 * voice file names.
 */
#include "BankerDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

// The path Create is given for the archive that WriteArchive writes under resource.
constexpr const char* kPath = "resource//bankerdlg.wad";

class Banker : public WidgetTest {
protected:
    // The generator's banker, with its script as edit leaves it.
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        // edit receives the generated script text and returns the text that is written; an empty
        // function leaves it as generated.
        WriteArchive("bankerdlg.wad", edit);
        banker_ = std::make_unique<BankerDlg>(&screen_, IDD_BANKER);
        return banker_->Create(kPath);
    }
    // One slide step clock_ ms after the last.
    int Step(std::uint32_t after = 80) {
        clock_.Advance(after);
        // AnimaSlide returns 0 while sliding or idle, 1 on the step that finishes opening and 2 on
        // the step that finishes closing.
        return banker_->AnimaSlide(clock_.NowMs());
    }
    // The drawn width grows from 0 to the picture width minus one. While the panel is partly open,
    // srcX plus srcW equals that width: for width 200, 80 drawn gives source 120.
    int Drawn() const { return banker_->m_pBanker->srcW; }
    int SourceX() const { return banker_->m_pBanker->srcX; }
    std::vector<int> ShownCaptions() const {
        std::vector<int> shown;
        for (int c = 0; c < BankerDlg::CAP_COUNT; ++c)
            if (banker_->m_pCaption[c]->IsVisible()) shown.push_back(c);
        return shown;
    }
    // At 80 ms a step, the default width of 260 opens in four steps (80, 160, 240, 259). The cap
    // of six keeps the loop finite if the slide never reports done.
    void OpenWith(int state, int value) {
        banker_->SetState(state, value);
        for (int i = 0; i < 6 && !banker_->IsSlideDone(); ++i)
            Step();
    }

    std::unique_ptr<BankerDlg> banker_;
};

TEST_F(Banker, CreateBuildsFromTheGeneratedPackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    EXPECT_EQ(screen_.Count(), 1);  // its panel is listed by its constructor
    EXPECT_EQ(banker_->panel->origin.x, 270);
    EXPECT_EQ(Drawn(), 0);  // closed
    EXPECT_EQ(SourceX(), 259);
    EXPECT_TRUE(ShownCaptions().empty());
    EXPECT_FALSE(banker_->m_pPointNum->IsVisible());
    EXPECT_EQ(banker_->m_pBanker->image, banker_->DealerPicture(0, 0));
    EXPECT_STREQ(banker_->GetSoundName(0), "sound/banker0_00.wav");
    EXPECT_STREQ(FindWidget(IDD_BANKER)->failText, "load banker dialog fail!!");

    // BrokenScripts turns these key names and the listed bad values into edits of the script. Each
    // edit must make Create fail.
    const std::string script = ScriptOf("bankerdlg.wad");
    const std::vector<ScriptEdit> cases = BrokenScripts(
        {"GROUP",          "BANKER_PIC",  "BANKER_IMG",    "BIGNUM_PIC",     "SMALLNUM_PIC",
         "10POINT_IMG",    "21POINT_IMG", "COUNTDOWN_IMG", "COUNTDOWN2_IMG", "COUNTDOWN_NUM1",
         "COUNTDOWN_NUM2", "BJ_IMG",      "YES_IMG",       "OVER21_IMG",     "MYTURN_IMG",
         "START_IMG",      "HIT_IMG",     "HITAGAIN_IMG",  "POINT_IMG",      "POINT_NUM",
         "SOUND"},
        {
            {"BANKER_PIC", "12 resource/banker%s_%d.bmp resource/banker%da.bmp"},
            {"BANKER_PIC", "12 resource/banker%d.bmp resource/banker%da.bmp"},
            {"BANKER_PIC", "12 resource/banker%d_%d.bmp resource/banker%d_%da.bmp"},
            {"BANKER_PIC", "12 resource/banker%d_%d.bmp resource/banker%n.bmp"},
            {"BANKER_PIC", "12 resource/banker%d_%d.bmp"},
            {"BANKER_IMG", "0 2 1 96"},  // no room to slide
            {"BANKER_IMG", "0 2 260"},
            {"HIT_IMG", "96 10 158 36 resource/bk_hit.bmp resource/nowhere.bmp"},
            {"BJ_IMG", "96 10 158 36 resource/" + std::string(120, 'b') + ".bmp resource/x.bmp"},
        });
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;

    // A dealer picture missing from the archive.
    WriteArchive("bankerdlg.wad", {}, {"banker2_3.bmp"});
    // The archive is written without banker2_3.bmp, so loading dealer set 2 fails and Create fails
    // with it.
    BankerDlg missing(&screen_, IDD_BANKER);
    EXPECT_FALSE(missing.Create(kPath));

    // Loose files, without the archive.
    fs::remove("resource/bankerdlg.wad");
    WriteLoose("bankerdlg.wad");
    BankerDlg loose(&screen_, IDD_BANKER);
    // With the archive removed, Create reads the script and pictures as loose files under
    // resource.
    EXPECT_TRUE(loose.Create("resource/bankerdlg.scp"));
}

TEST_F(Banker, SetStateStoresOnlyTheStatesItKnows) {
    ASSERT_TRUE(Build());
    OpenWith(BankerDlg::STATE_BET_COUNTDOWN, 3);
    ASSERT_TRUE(banker_->IsSlideDone());
    // Unknown states leave state 2, its value 3, the finished slide and the countdown caption
    // untouched.
    for (int state : {13, -1, 1000}) {
        banker_->SetState(state, 99);
        EXPECT_EQ(banker_->GetState(), 2) << state;
        EXPECT_EQ(banker_->GetStateValue(), 3) << state;
        EXPECT_TRUE(banker_->IsSlideDone()) << state;
        EXPECT_EQ(ShownCaptions(), std::vector<int>{BankerDlg::CAP_COUNTDOWN}) << state;
    }
    // 0 hides the captions and leaves the panel where it is.
    banker_->SetState(0, 5);
    EXPECT_EQ(banker_->GetState(), 0);
    EXPECT_TRUE(ShownCaptions().empty());
    EXPECT_TRUE(banker_->IsSlideDone());
    EXPECT_EQ(Step(), 0);
    // State 0 does not start a close: the panel stays fully open at 259 drawn columns and Step
    // reports nothing.
    EXPECT_EQ(Drawn(), 259);
}

TEST_F(Banker, SlidesEightyPixelsAStep) {
    // A width of 200 keeps the arithmetic short: full open is 199 drawn at source 0, and closed is
    // 0 drawn at source 199.
    ASSERT_TRUE(Build([](std::string s) { return WithValue(s, "BANKER_IMG", "0 2 200 96"); }));
    EXPECT_EQ(Step(), 2);  // Create leaves it closing: it reports closed at once
    EXPECT_EQ(Step(), 0);  // and then stays
    banker_->SetState(BankerDlg::STATE_DEAL, 0);
    const struct {
        int result, drawn, source;
    } opening[] = {{0, 80, 120}, {0, 160, 40}, {1, 199, 0}};
    for (const auto& o : opening) {
        EXPECT_EQ(Step(), o.result);
        EXPECT_EQ(Drawn(), o.drawn);
        EXPECT_EQ(SourceX(), o.source);
    }
    EXPECT_EQ(ShownCaptions(), std::vector<int>{BankerDlg::CAP_START});
    // Steps less than 40 ms after the last working one do nothing.
    banker_->SetState(BankerDlg::STATE_CLOSE, 0);
    // First close step: 199 − 80 = 119 drawn. The 30 ms step that follows is under the 40 ms
    // minimum and changes nothing.
    EXPECT_EQ(Step(80), 0);
    EXPECT_EQ(Drawn(), 119);
    EXPECT_EQ(Step(30), 0);
    EXPECT_EQ(Drawn(), 119);
    // 30 + 10 = 40 ms since the last working step: 119 − 80 = 39 drawn, and the source becomes 200
    // − 39 = 161.
    EXPECT_EQ(Step(10), 0);  // 40 ms: works
    EXPECT_EQ(Drawn(), 39);
    EXPECT_EQ(SourceX(), 161);
    EXPECT_EQ(Step(), 2);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(SourceX(), 199);
    // A state set while open shows at the next step, without sliding again.
    banker_->SetState(BankerDlg::STATE_HIT, 0);
    for (int i = 0; i < 3; ++i)
        Step();
    banker_->SetState(BankerDlg::STATE_HITAGAIN, 0);
    // SetState hides the old caption at once; the new one only appears when a step runs.
    EXPECT_TRUE(ShownCaptions().empty());
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(ShownCaptions(), std::vector<int>{BankerDlg::CAP_HITAGAIN});
}

// A width the steps reach exactly: the slide ends on the step that reaches the full width
// (opening) or nothing (closing), not one step later.
TEST_F(Banker, ASlideEndsOnTheStepThatReachesItsEnd) {
    struct Slide {
        int result, drawn, source;
    };
    // Each row gives the expected result, drawn width and source x for every step of opening and
    // then closing. The width of 161 takes an extra opening step because its first two steps reach
    // only 160.
    const struct {
        const char* width;
        std::vector<Slide> opening, closing;
    } cases[] = {
        {"160", {{0, 80, 80}, {1, 159, 0}}, {{0, 79, 81}, {2, 0, 159}}},
        {"80", {{1, 79, 0}}, {{2, 0, 79}}},
        {"161", {{0, 80, 81}, {0, 160, 1}, {1, 160, 0}}, {{0, 80, 81}, {2, 0, 160}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(Build([&](std::string s) {
            return WithValue(s, "BANKER_IMG", std::string("0 2 ") + c.width + " 96");
        }));
        Step();  // closed
        for (int state : {BankerDlg::STATE_DEAL, BankerDlg::STATE_CLOSE}) {
            banker_->SetState(state, 0);
            for (const Slide& s : state == BankerDlg::STATE_DEAL ? c.opening : c.closing) {
                EXPECT_EQ(Step(), s.result);
                EXPECT_EQ(Drawn(), s.drawn);
                EXPECT_EQ(SourceX(), s.source);
            }
            EXPECT_TRUE(banker_->IsSlideDone());
        }
    }
}

TEST_F(Banker, EachStateShowsItsCaptionNumberAndDealer) {
    ASSERT_TRUE(Build());
    const struct {
        int state, value;
        int caption;
        bool countdown, point;
        int picture;  // -1: the one shown before
    } cases[] = {
        {1, 0, BankerDlg::CAP_COUNTDOWN2, false, false, 0},
        {2, 0, BankerDlg::CAP_COUNTDOWN, true, false, 0},
        {3, 0, BankerDlg::CAP_START, false, false, 0},
        {4, 2, BankerDlg::CAP_10POINT, true, false, 1},
        {5, 0, BankerDlg::CAP_MYTURN, false, false, 0},
        {6, 4, BankerDlg::CAP_BJ, false, false, 2},
        {7, 20, BankerDlg::CAP_POINT, false, true, 1},
        {7, 19, BankerDlg::CAP_POINT, false, true, 1},
        {7, 18, BankerDlg::CAP_POINT, false, true, -1},
        {8, 15, BankerDlg::CAP_HIT, false, false, 0},
        {9, 16, BankerDlg::CAP_HITAGAIN, false, false, 0},
        {10, 25, BankerDlg::CAP_OVER21, false, false, 3},
        {11, 21, BankerDlg::CAP_21POINT, false, false, 2},
    };
    for (const auto& c : cases) {
        // Picture 3 before, so that "kept" shows.
        banker_->m_pBanker->SetImageOnly(banker_->DealerPicture(0, 3));
        OpenWith(c.state, c.value);
        EXPECT_EQ(ShownCaptions(), std::vector<int>{c.caption}) << c.state;
        EXPECT_EQ(banker_->m_pCountdownNum1->IsVisible(), c.countdown) << c.state;
        EXPECT_EQ(banker_->m_pPointNum->IsVisible(), c.point) << c.state;
        EXPECT_FALSE(banker_->m_pCountdownNum2->IsVisible());
        if (c.point) {
            EXPECT_EQ(banker_->m_pPointNum->value, c.value);
        }
        EXPECT_EQ(banker_->m_pBanker->image,
                  banker_->DealerPicture(0, c.picture < 0 ? 3 : c.picture))
            << c.state << "/" << c.value;
    }
    // Closing takes picture 0 of the set at once and hides everything.
    banker_->SetDealerSet(1);
    OpenWith(BankerDlg::STATE_OVER21, 0);
    banker_->SetState(BankerDlg::STATE_CLOSE, 0);
    // SetState(STATE_CLOSE) swaps in picture 0 of the current set before any step runs.
    EXPECT_EQ(banker_->m_pBanker->image, banker_->DealerPicture(1, 0));
    EXPECT_TRUE(ShownCaptions().empty());
    EXPECT_EQ(Drawn(), 259);  // not moved yet
}

TEST_F(Banker, CountsDownWholeSecondsOnTheClock) {
    ASSERT_TRUE(Build());
    EXPECT_FALSE(banker_->TickCountdown());  // not started
    banker_->StartCountdown(3);
    EXPECT_EQ(banker_->GetCountdown(), 3);
    EXPECT_EQ(banker_->m_pCountdownNum1->value, 3);
    // StartCountdown sets the number but does not show it; the test expects it visible only after
    // the ticks that follow.
    EXPECT_FALSE(banker_->m_pCountdownNum1->IsVisible());
    const std::uint32_t start = clock_.NowMs();
    const struct {
        std::uint32_t at;
        bool changed;
        int shown;
    } ticks[] = {{500, false, 3}, {1200, true, 2},  {2100, true, 1},
                 {3000, true, 0}, {3100, false, 0}, {9000, false, 0}};
    for (const auto& t : ticks) {
        clock_.Set(start + t.at);
        EXPECT_EQ(banker_->TickCountdown(), t.changed) << t.at;
        EXPECT_EQ(banker_->GetCountdown(), t.shown) << t.at;
        EXPECT_EQ(banker_->m_pCountdownNum1->value, t.shown) << t.at;
    }
    EXPECT_TRUE(banker_->m_pCountdownNum1->IsVisible());
    // Across the clock's wrap.
    clock_.Set(0xFFFFFC00u);
    banker_->StartCountdown(2);
    clock_.Set(0x00000200u);
    EXPECT_TRUE(banker_->TickCountdown());
    EXPECT_EQ(banker_->GetCountdown(), 1);
}

TEST_F(Banker, NamesTheVoiceLinesOfTheCurrentDealer) {
    ASSERT_TRUE(Build());
    // Points 2 to 21 map to sound index points + 13: 21 gives 34 and 2 gives 15. Points outside
    // that range give null.
    EXPECT_STREQ(banker_->GetPointSoundName(21), "sound/banker0_34.wav");
    EXPECT_STREQ(banker_->GetPointSoundName(2), "sound/banker0_15.wav");
    EXPECT_EQ(banker_->GetPointSoundName(1), nullptr);
    EXPECT_EQ(banker_->GetPointSoundName(22), nullptr);
    EXPECT_STREQ(banker_->GetSoundName(41), "sound/banker0_41.wav");
    // Sound indices run from 0 to 41. Index 42 gives null, while unfilled indices inside the range
    // give an empty string, as the next test shows.
    EXPECT_EQ(banker_->GetSoundName(42), nullptr);
    banker_->SetDealerSet(2);
    EXPECT_EQ(banker_->m_pBanker->image, banker_->DealerPicture(2, 0));
    EXPECT_STREQ(banker_->GetSoundName(0), "sound/banker2_00.wav");
    // Out-of-range set numbers are ignored and leave set 2 in place.
    for (int set : {3, -1}) {
        banker_->SetDealerSet(set);
        EXPECT_EQ(banker_->GetDealerSet(), 2);
    }
}

TEST_F(Banker, AShortVoiceListRereadsItsLastLine) {
    // The list ends after two lines, the last with two words.
    ASSERT_TRUE(Build([](std::string s) {
        // The script is cut just before its first voice line and ended with two lines of its own.
        return s.substr(0, s.find("+ = ")) + "+ = sound/a.wav\n+ = sound/b.wav sound/c.wav\n";
    }));
    EXPECT_STREQ(banker_->GetSoundName(0), "sound/a.wav");
    EXPECT_STREQ(banker_->GetSoundName(1), "sound/b.wav");
    // Index 2 rereads the second line's first word, and index 3 takes that line's second word.
    // Indices past that give empty names.
    EXPECT_STREQ(banker_->GetSoundName(2), "sound/b.wav");
    EXPECT_STREQ(banker_->GetSoundName(3), "sound/c.wav");
    EXPECT_STREQ(banker_->GetSoundName(4), "");
    EXPECT_STREQ(banker_->GetSoundName(41), "");
}

TEST_F(Banker, GoldenPictures) {
    ASSERT_TRUE(Build());
    banker_->Show();
    // CompareGolden returns an empty string when the screen matches the stored picture, and a
    // description of the difference otherwise.
    EXPECT_EQ(CompareGolden("banker_closed", screen_), "");
    banker_->StartCountdown(15);
    OpenWith(BankerDlg::STATE_BET_COUNTDOWN, 0);
    clock_.Advance(1000);
    banker_->TickCountdown();
    EXPECT_EQ(CompareGolden("banker_betting", screen_), "");
    banker_->SetDealerSet(1);
    OpenWith(BankerDlg::STATE_POINT, 20);
    EXPECT_EQ(CompareGolden("banker_point20", screen_), "");
    banker_->SetDealerSet(2);
    OpenWith(BankerDlg::STATE_OVER21, 0);
    EXPECT_EQ(CompareGolden("banker_over21", screen_), "");
    // Half way closed.
    banker_->SetState(BankerDlg::STATE_CLOSE, 0);
    // Two default steps close 160 of the 259 columns, which leaves the panel part-drawn for the
    // last golden picture.
    Step();
    Step();
    EXPECT_EQ(CompareGolden("banker_closing", screen_), "");
}

}  // namespace
