/*
 * Checks ShuffleCtrl against the archive the shared fixture writes. Build writes shufflectrl.wad,
 * applying an optional script edit, then builds the control on the fixture's screen and runs
 * Create. Step advances the fake clock 20 ms and makes one AnimaShuffle call. The tests drive the
 * control only through these polls, reading the returned codes, Phase and which frame widgets are
 * visible, so each test must Build before it steps.
 */
#include "ShuffleCtrl.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace {

using namespace widget_testing;

// Create succeeds with this path in the first test, so it reaches the archive that Build writes
// under resource/.
constexpr const char* kPath = "resource\\shufflectrl.wad";

class Shuffle : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("shufflectrl.wad", edit);
        shuffle_ = std::make_unique<ShuffleCtrl>(&screen_, IDD_SHUFFLE);
        return shuffle_->Create(kPath);
    }
    // One poll of the frame's 20 ms action.
    int Step() {
        clock_.Advance(20);
        // Every poll is exactly 20 ms, so any number of polls below is that number times 20 ms of
        // fake time.
        return shuffle_->AnimaShuffle(clock_.NowMs());
    }
    // The shuffle frames shown now.
    std::vector<int> ShownShuffle() const {
        std::vector<int> shown;
        for (int f = 0; f < ShuffleCtrl::kShuffleFrames; ++f)
            if (shuffle_->m_pShuffle[f]->IsVisible()) shown.push_back(f);
        return shown;
    }
    std::unique_ptr<ShuffleCtrl> shuffle_;
};

TEST_F(Shuffle, CreateBuildsFromTheGeneratedPackAndRefusesBrokenScripts) {
    ASSERT_TRUE(Build());
    // Before any Step, no shuffle frame is visible and Phase reads 0.
    EXPECT_TRUE(ShownShuffle().empty());
    EXPECT_EQ(shuffle_->Phase(), 0);
    EXPECT_STREQ(FindWidget(IDD_SHUFFLE)->failText, "load shuffle dialog fail!!");

    // Each named key is removed in turn, and each image key is also given a replacement value
    // line; every one of these scripts must make Create fail.
    const std::vector<ScriptEdit> cases =
        BrokenScripts({"GROUP", "SHUFFLE4_IMG", "DESK4_IMG", "DESK1_IMG", "SHUFFLE_IMG"},
                      {{"SHUFFLE4_IMG", "16 resource/shuffle%d.bmp resource/shuffle%da.bmp"},
                       {"SHUFFLE4_IMG", "18 resource/shuffle%d.bmp resource/shuffle%da.bmp"},
                       {"DESK4_IMG", "7 resource/desk4_%s.bmp resource/desk4_%da.bmp"},
                       {"DESK1_IMG", "7 resource/desk1_%d%d.bmp resource/desk1_%da.bmp"},
                       {"SHUFFLE_IMG", "9 resource/riffle%n.bmp resource/riffle%da.bmp"},
                       {"SHUFFLE_IMG", "9 resource/riffle%d.bmp"}});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;

    // The script is left intact, but riffle9.bmp is left out of the archive, and Create must still
    // return false.
    WriteArchive("shufflectrl.wad", {}, {"riffle9.bmp"});
    ShuffleCtrl missing(&screen_, IDD_SHUFFLE);
    EXPECT_FALSE(missing.Create(kPath));
}

TEST_F(Shuffle, PlaysItsFramesThenRiffleAndEndsOnce) {
    ASSERT_TRUE(Build());
    // The first poll starts the shuffle and shows frame 0 alone.
    EXPECT_EQ(Step(), ShuffleCtrl::SHUFFLE_START);
    EXPECT_EQ(ShownShuffle(), std::vector<int>{0});
    // A shuffle frame every 80 ms, one at a time, in order.
    for (int f = 1; f < ShuffleCtrl::kShuffleFrames; ++f) {
        // Four 20 ms polls make one 80 ms frame, and the polls in between report SHUFFLE_IDLE.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Step(), ShuffleCtrl::SHUFFLE_IDLE);
        EXPECT_EQ(ShownShuffle(), std::vector<int>{f});
    }
    std::map<int, int> codes;
    int steps = 0;
    int code = ShuffleCtrl::SHUFFLE_IDLE;
    // The cap of 5000 polls (100 s of fake time) bounds the loop, so a control that never ends
    // fails at the ASSERT below instead of hanging.
    while (code != ShuffleCtrl::SHUFFLE_END && steps < 5000) {
        code = Step();
        ++codes[code];
        ++steps;
        // While Phase is 3 (the riffle), every shuffle frame must be hidden.
        if (shuffle_->Phase() == 3) {
            EXPECT_TRUE(ShownShuffle().empty());
        }
    }
    ASSERT_EQ(code, ShuffleCtrl::SHUFFLE_END);
    // START came on the first poll above and must not come again.
    EXPECT_EQ(codes[ShuffleCtrl::SHUFFLE_START], 0);
    EXPECT_GT(codes[ShuffleCtrl::SHUFFLE_RIFFLE], 20);
    EXPECT_GT(codes[ShuffleCtrl::SHUFFLE_CLOSING], 0);
    // After the end the display stays still.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Step(), ShuffleCtrl::SHUFFLE_IDLE);
    // ResetState starts it over.
    shuffle_->ResetState();
    // After ResetState, the next poll reports START, as it does on a fresh control.
    EXPECT_EQ(Step(), ShuffleCtrl::SHUFFLE_START);
}

// The riffle strip's ten lines each on a rectangle of its own: the first is skipped, and the
// strip's frames 0 to 8 take lines 1 to 9. The riffle runs 59 frames (a beat every second), the
// closing five beats; the top three frames of both copies climb 4 pixels at the start of each
// of the seven nine-frame cycles.
TEST_F(Shuffle, TheRiffleSkipsItsFirstLineRunsItsLengthAndClimbs) {
    ASSERT_TRUE(Build([](std::string s) {
        for (int line = 0; line <= ShuffleCtrl::kRiffleFrames; ++line)
            s = WithListLine(s, "SHUFFLE_IMG", line, std::to_string(10 + 20 * line) + " 30 60 80");
        return s;
    }));
    for (int copy = 0; copy < 2; ++copy)
        for (int f = 0; f < ShuffleCtrl::kRiffleFrames; ++f)
            EXPECT_EQ(shuffle_->m_pRiffle[copy][f]->rect.left, 10 + 20 * (f + 1)) << f;
    // Polls through the shuffle frames until the riffle phase begins, so the rows recorded next
    // are the riffle's starting rows.
    while (shuffle_->Phase() < 3)
        Step();
    std::array<std::array<int, ShuffleCtrl::kRiffleFrames>, 2> before{};
    for (int copy = 0; copy < 2; ++copy)
        for (int f = 0; f < ShuffleCtrl::kRiffleFrames; ++f)
            before[copy][f] = shuffle_->m_pRiffle[copy][f]->screenY;
    std::map<int, int> codes;
    for (int steps = 0; steps < 5000 && shuffle_->Phase() < 6; ++steps)
        ++codes[Step()];
    EXPECT_EQ(codes[ShuffleCtrl::SHUFFLE_RIFFLE], 29);  // after frames 2, 4, ..., 58
    EXPECT_EQ(codes[ShuffleCtrl::SHUFFLE_CLOSING], 5);
    EXPECT_EQ(codes[ShuffleCtrl::SHUFFLE_END], 1);
    // Seven cycles of a 4-pixel climb give 28 pixels; frames below kFirstLifted must not move at
    // all.
    for (int copy = 0; copy < 2; ++copy)
        for (int f = 0; f < ShuffleCtrl::kRiffleFrames; ++f)
            EXPECT_EQ(before[copy][f] - shuffle_->m_pRiffle[copy][f]->screenY,
                      f >= ShuffleCtrl::kFirstLifted ? 28 : 0)
                << copy << " " << f;
}

TEST_F(Shuffle, RiffleShowsBothCopiesAndThePiles) {
    ASSERT_TRUE(Build());
    while (shuffle_->Phase() < 3)
        Step();
    for (int i = 0; i < 20; ++i)
        Step();
    // Twenty polls in, the riffle must still be running, so the counts below see it part-way.
    ASSERT_EQ(shuffle_->Phase(), 3);
    int riffle = 0, piles = 0;
    for (auto& copy : shuffle_->m_pRiffle)
        for (auto& f : copy)
            riffle += f->IsVisible();
    for (auto* list : {&shuffle_->m_pDesk4, &shuffle_->m_pDesk1})
        for (auto& f : *list)
            piles += f->IsVisible();
    // In total, two riffle frames and two pile frames are visible.
    EXPECT_EQ(riffle, 2);
    EXPECT_EQ(piles, 2);
    // An empty result means the screen matched the stored shuffle_riffle picture.
    EXPECT_EQ(CompareGolden("shuffle_riffle", screen_), "");
}

}  // namespace
