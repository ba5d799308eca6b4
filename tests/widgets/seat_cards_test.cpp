/*
 * Tests the rows that show a seat's or the banker's cards (places 0 to 3 are seats and place 4 is
 * the banker). They cover building a row from its script, the totals and hand texts, card cells
 * and positions, refused cards, deal slots and aiming points, and the tell, effect and score
 * animations, and they end with golden pictures of the screen. Each test builds the five rows with
 * Rows() into rows_ and fills hands with Deal or AddCard. It then either refreshes the row and
 * reads its pictures, or drives an animation through After. After advances the faked clock before
 * each step, so a step always sees the later time.
 */
#include "card_testing.h"
#include "layout.h"

namespace {

using namespace widget_testing;

// What a row shows beside a group's cards.
struct Totals {
    // A hidden total stays -1, so Totals{} is what a row showing nothing beside the group compares
    // equal to.
    int soft = -1, hard = -1;  // -1 hidden
    bool separator = false;
    int text = -1;  // the hand-text picture shown, -1 hidden
    // The defaulted equality compares all four fields, so one EXPECT_EQ checks the whole side
    // display of a group.
    friend bool operator==(const Totals&, const Totals&) = default;
};

// Lets gtest print both Totals when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Totals& t) {
    return o << "soft " << t.soft << " hard " << t.hard << " separator " << t.separator << " text "
             << t.text;
}

// Adds readers of a row's pictures and a clock stepper to the card fixture.
class SeatCardsTest : public CardTest {
protected:
    // Builds the Totals from visibility: a value is copied only while its picture shows. The text
    // index is found by matching the shown image pointer against tables_.text, so a visible text
    // whose image matches no table entry still reads -1.
    Totals TotalsOf(const SeatCards& row, int group) const {
        Totals t;
        if (row.m_pSoft[group]->IsVisible()) t.soft = row.m_pSoft[group]->value;
        if (row.m_pHard[group]->IsVisible()) t.hard = row.m_pHard[group]->value;
        t.separator = row.m_pSeparator[group]->IsVisible();
        if (row.m_pHandText[group]->IsVisible())
            for (int k = 0; k < SeatCardPictures::kTexts; ++k)
                if (row.m_pHandText[group]->image == tables_.text[k]) t.text = k;
        return t;
    }
    // Counts the visible card pictures of the group over all kSlots slots, whatever the hand
    // holds.
    int VisibleCards(const SeatCards& row, int group) const {
        int n = 0;
        for (int i = 0; i < SeatCards::kSlots; ++i)
            n += row.CardPicture(group, i)->IsVisible() ? 1 : 0;
        return n;
    }
    // Steps an animation ms after the last step.
    template <typename F>
    auto After(std::uint32_t ms, F step) {
        // The clock moves before the step runs, so the thresholds hold: 40 ms after a step gives
        // no new step, while 41 ms does.
        clock_.Advance(ms);
        return step(clock_.NowMs());
    }
};

TEST_F(SeatCardsTest, CreateBuildsTheRowsAndRefusesBrokenScripts) {
    // 46 children = 20 card + 4 split + 10 collect pictures + 8 totals + 1 tell + 2 scores + 1
    // effect.
    Rows();
    // Seat 0's row: its panel where the layout puts the seat's hand, taking no clicks; 20 card,
    // 4 split and 10 collect pictures, 8 totals, the tell, 2 scores and the effect.
    const SeatCards& seat = *rows_[0];
    EXPECT_EQ(seat.panel->origin, (Point{mkres::SplitHandSlot(0).x, mkres::SplitHandSlot(0).y}));
    EXPECT_EQ(seat.panel->enabled, 0);
    EXPECT_EQ(seat.panel->Children().size(), 46u);
    EXPECT_EQ(VisibleCards(seat, 0) + VisibleCards(seat, 1), 0);
    EXPECT_EQ(TotalsOf(seat, 0), Totals{});
    EXPECT_FALSE(seat.m_pTell->IsVisible());
    EXPECT_TRUE(rows_[4]->IsBanker());
    // Built but not shown, a row's panel is hidden.
    auto hidden = std::make_unique<SeatCards>(&screen_, IDD_SEATCARDS0);
    hidden->SetResources(pool_.data());
    hidden->SetResourceTables(tables_);
    ASSERT_TRUE(hidden->Create(WidgetPath(IDD_SEATCARDS0)));
    EXPECT_TRUE(hidden->hidden);
    EXPECT_FALSE(hidden->panel->IsVisible());
    // All four seat dialogs carry the same seat0 fail text; only the banker's differs.
    for (int place = 0; place < 4; ++place)
        EXPECT_STREQ(FindWidget(DialogOf(place))->failText, "seat0 card load fail!!");
    EXPECT_STREQ(FindWidget(IDD_BANKERCARDS)->failText, "banker card load fail!!");

    // Each entry is a named script edit. The listed values include a zero card width, out-of-range
    // or short frame specs, and a picture path that does not exist. Every edit must leave both a
    // seat row and the banker's row unbuilt.
    const std::vector<ScriptEdit> cases =
        BrokenScripts({"CARD_WH", "GROUP", "POINTNUM_PIC", "SEPERATE_PIC", "PAINT_RECT", "OFFSET",
                       "GROUP_OFFSET", "COVER_OFFSET", "ORI_OFFSET", "TEXT_PIC", "TELL_IMG",
                       "SCOREPIC", "SCOREIMG", "EFFECTPIC", "EFFECTIMG"},
                      {
                          {"CARD_WH", "0 96"},
                          {"SCOREPIC", "3 10 5 5"},  // frame tables hold nine
                          {"SCOREPIC", "3 5 0 5"},
                          {"SCOREPIC", "3 5 5"},
                          {"EFFECTPIC", "4 6 6 6 10"},
                          {"EFFECTPIC", "4 6 6 -1 6"},
                          {"POINTNUM_PIC", "resource/card_digits.bmp resource/nowhere.bmp"},
                          {"TELL_IMG", "0 0 64"},
                      });
    for (int place : {0, 4})
        for (const ScriptEdit& c : cases)
            EXPECT_EQ(Row(place, c.edit), nullptr) << place << ": " << c.name;

    // A picture of the archive missing, and shared pictures the frame did not load.
    WriteArchive("seatcard1.wad", {}, {"card_separator.bmp"});
    // The widget one id below seat 0's must fail to build once the archive is rewritten without
    // the separator picture.
    SeatCards missing(&screen_, IDD_SEATCARDS0 - 1);
    missing.SetResources(pool_.data());
    missing.SetResourceTables(tables_);
    EXPECT_FALSE(missing.Create(WidgetPath(IDD_SEATCARDS0 - 1)));
    // A copy of the shared pool with the middle card sheet removed must make Row(2) fail.
    std::array<Image*, POOL_COUNT> noSheet = pool_;
    noSheet[POOL_MIDDLE] = nullptr;
    EXPECT_EQ(Row(2, {}, nullptr, noSheet.data()), nullptr);
    // Each copy of the tables lacks one shared picture (a tell, a score frame, an effect frame or
    // a hand text), and any one of them must make Row(3) fail.
    SeatCardPictures noTell = tables_, noScore = tables_, noEffect = tables_, noText = tables_;
    noTell.tell[0] = nullptr;
    noScore.score[0][0] = nullptr;
    noEffect.effect[0][0] = nullptr;
    noText.text[0] = nullptr;
    for (const SeatCardPictures* t : {&noTell, &noScore, &noEffect, &noText})
        EXPECT_EQ(Row(3, {}, t), nullptr);
}

// Each case deals a hand, sets group 0's status, refreshes and checks the totals, the visible
// cards and the bust marks.
TEST_F(SeatCardsTest, TotalsTextsAndTellsFollowTheHand) {
    Rows();
    const int ace = Card(0, 1), six = Card(1, 6), king = Card(1, 13), nine = Card(0, 9);
    // status goes into m_GroupStatus[0]. bust means the tell is at state 0 with tell picture 5 and
    // the first card is drawn from the grey sheet.
    const struct {
        const char* name;
        int place;
        std::vector<int> group0, group1;
        int status;
        Totals totals;
        bool bust;
    } cases[] = {
        {"ace and six", 0, {ace, six}, {}, 0, {17, 7, true, -1}, false},
        {"ace and six after a stand", 0, {ace, six}, {}, 212, {17, -1, false, -1}, false},
        {"ace, ace and nine", 0, {ace, Card(2, 1), nine}, {}, 0, {21, -1, false, -1}, false},
        {"ten and six", 0, {Card(0, 10), six}, {}, 0, {16, -1, false, -1}, false},
        {"five cards of twenty",
         1,
         {Card(0, 2), Card(0, 3), Card(0, 4), Card(0, 5), six},
         {},
         0,
         {20, -1, false, -1},
         false},
        {"ace and king", 1, {ace, king}, {}, 0, {-1, -1, false, 1}, false},
        {"the spades pair", 1, {0x31, 0x3B}, {}, 0, {-1, -1, false, 3}, false},
        {"the spades pair turned", 1, {0x3B, 0x31}, {}, 0, {-1, -1, false, 3}, false},
        {"the hearts pair", 1, {0x21, 0x2B}, {}, 0, {-1, -1, false, 2}, false},
        {"ace and king after a split", 2, {ace, king}, {Card(0, 8)}, 0, {21, -1, false, -1}, false},
        {"king, six, queen", 2, {Card(0, 13), six, Card(2, 12)}, {}, 0, {26, -1, false, -1}, true},
        {"a single card", 3, {nine}, {}, 0, {}, false},
        {"banker ace and six", 4, {ace, six}, {}, 0, {17, -1, false, -1}, false},
        {"banker ace and five", 4, {ace, Card(1, 5)}, {}, 0, {16, 6, true, -1}, false},
        {"banker ace and the hidden card", 4, {ace, -1}, {}, 0, {}, false},
        {"banker's spades pair", 4, {0x31, 0x3B}, {}, 0, {-1, -1, false, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeatCards& row = *rows_[c.place];
        // Clearing first keeps one case's cards and marks from carrying into the next on the same
        // row.
        row.ClearHand();
        for (int card : c.group0)
            row.AddCard(0, card);
        for (int card : c.group1)
            row.AddCard(1, card);
        row.m_GroupStatus[0] = c.status;
        // Both refreshes run before anything is read, so the totals and the card pictures reflect
        // the new hand.
        row.Refresh();
        row.RefreshAll();
        EXPECT_EQ(TotalsOf(row, 0), c.totals);
        EXPECT_EQ(VisibleCards(row, 0), static_cast<int>(c.group0.size()));
        EXPECT_EQ(row.TellState() == 0 && row.m_pTell->image == tables_.tell[5], c.bust);
        EXPECT_EQ(row.CardPicture(0, 0)->image == pool_[POOL_MIDDLE_GREY], c.bust);
    }
    // Group 1 of a split hand shows its own total.
    Deal(*rows_[3], {Card(0, 8), Card(1, 3)}, {Card(1, 8), Card(2, 9)});
    // Group 0 holds eight plus three, which is 11; group 1 holds eight plus nine, which is 17.
    // Neither shows a soft total.
    EXPECT_EQ(TotalsOf(*rows_[3], 0), (Totals{11, -1, false, -1}));
    EXPECT_EQ(TotalsOf(*rows_[3], 1), (Totals{17, -1, false, -1}));
}

TEST_F(SeatCardsTest, CardsShowTheirCellsInTheirSlots) {
    Rows();
    SeatCards& seat = *rows_[0];
    const mkres::Spot slot = mkres::SplitHandSlot(0);
    // -1 is dealt as a hidden card: it takes the back sheet at source x 0.
    Deal(seat, {Card(2, 13), -1, Card(0, 1)});
    const Picture& king = *seat.CardPicture(0, 0);
    EXPECT_EQ(king.image, pool_[POOL_MIDDLE]);
    // The king of suit 2 takes column 12 (rank minus one) and row 2 of the card sheet.
    EXPECT_EQ((Point{king.srcX, king.srcY}), (Point{12 * mkres::kCard.x, 2 * mkres::kCard.y}));
    EXPECT_EQ(seat.CardPicture(0, 1)->image, pool_[POOL_MIDDLEBACK]);
    EXPECT_EQ(seat.CardPicture(0, 1)->srcX, 0);
    EXPECT_EQ(seat.CardPicture(0, 2)->srcX, 0);
    // Unsplit, the hand is centred by the opening shift; split, group 0 takes its home.
    EXPECT_EQ(At(&king), (Point{slot.x + mkres::kOpeningShift, slot.y}));
    EXPECT_EQ(At(seat.CardPicture(0, 2)),
              (Point{slot.x + mkres::kOpeningShift + 2 * mkres::kCardStep, slot.y}));
    Deal(seat, {Card(2, 13)}, {Card(0, 13)});
    EXPECT_EQ(At(seat.CardPicture(0, 0)), (Point{slot.x, slot.y}));
    EXPECT_EQ(At(seat.CardPicture(1, 0)),
              (Point{slot.x + mkres::kHandWidth + mkres::kSplitGap, slot.y + mkres::kSplitDrop}));

    // The jackpot's winner shows the jackpot sheet until the hand is cleared; the banker's
    // row keeps its mark.
    Deal(seat, {Card(3, 1)});
    // The jackpot is set before the next card arrives, and both the old and the new card show the
    // jackpot sheet after the refresh.
    seat.SetJackpot();
    seat.AddCard(0, Card(3, 11));
    seat.RefreshAll();
    EXPECT_EQ(seat.CardPicture(0, 0)->image, pool_[POOL_JACKPOT]);
    EXPECT_EQ(seat.CardPicture(0, 1)->image, pool_[POOL_JACKPOT]);
    // Clearing a seat's hand drops its jackpot mark, but the banker's row keeps the mark through a
    // clear.
    seat.ClearHand();
    EXPECT_FALSE(seat.m_Jackpot);
    EXPECT_EQ(VisibleCards(seat, 0), 0);
    rows_[4]->SetJackpot();
    rows_[4]->ClearHand();
    EXPECT_TRUE(rows_[4]->m_Jackpot);
}

TEST_F(SeatCardsTest, CardsWithoutAPlaceAreRefused) {
    Rows();
    SeatCards& seat = *rows_[1];
    SeatCards& banker = *rows_[4];
    // The seat is filled to its five slots and the banker to its ten, so the next card has no
    // place.
    for (int i = 0; i < 5; ++i)
        seat.AddCard(0, Card(0, 2 + i));
    for (int i = 0; i < 10; ++i)
        banker.AddCard(0, Card(i % 4, 2));
    const struct {
        SeatCards* row;
        int group, card;
    } refused[] = {
        {&seat, 0, Card(1, 9)},    // a sixth card
        {&banker, 0, Card(1, 9)},  // an eleventh
        {&seat, 2, Card(1, 9)},    // no pictures for group 2
        {&seat, -1, Card(1, 9)},   //
        {&seat, 1, 0x0E},          // rank 14
        {&seat, 1, 0x40},          // suit 4
        {&seat, 1, 0x30},          // rank 0
        {&seat, 1, -2},            //
        {&seat, 1, 99999},         //
    };
    for (const auto& r : refused) {
        // The whole hand array is copied, so any change to any group shows up as a failure.
        const auto before = r.row->m_Cards;
        r.row->AddCard(r.group, r.card);
        EXPECT_EQ(r.row->m_Cards, before) << r.group << " " << r.card;
    }
    // A full group has no room left, while the untouched group 1 still has all five slots.
    EXPECT_EQ(seat.Room(0), 0);
    EXPECT_EQ(seat.Room(1), 5);
    seat.RefreshAll();
    EXPECT_EQ(VisibleCards(seat, 0), 5);
    // The five kept cards are 2 + 3 + 4 + 5 + 6 = 20.
    EXPECT_EQ(TotalsOf(seat, 0), (Totals{20, -1, false, -1}));
}

TEST_F(SeatCardsTest, TheNextCardsSlotAndItsAimingPoint) {
    Rows();
    SeatCards &seat = *rows_[0], &banker = *rows_[4];
    const mkres::Spot slot = mkres::SplitHandSlot(0);
    // The banker's hand is centred on kBankerHand, so its first slot is half a hand width to the
    // left.
    const int bankerX = mkres::kBankerHand.x - mkres::kHandWidth / 2;
    auto aim = [](const SeatCards& row, int group, int pos) {
        // Preset to -7 so that a refused slot, which leaves the coordinates unwritten, reads back
        // as -7.
        Point p{-7, -7};
        row.GetCardScreenPos(group, pos, p.x, p.y);
        return p;
    };
    Deal(seat, {Card(0, 2), Card(0, 3), Card(0, 4)});
    Deal(banker, {Card(0, 2), Card(0, 3), Card(0, 4), Card(0, 5), Card(0, 6), Card(1, 2),
                  Card(1, 3), Card(1, 4), Card(1, 5), Card(1, 6)});
    const struct {
        const char* name;
        int got, want;
    } slots[] = {
        {"three cards", seat.GetDealPos(0), 3},
        {"an empty group", seat.GetDealPos(1), 0},
        {"group 4", seat.GetDealPos(4), 0},
        {"group -1", seat.GetDealPos(-1), 0},
        {"the banker's ten", banker.GetDealPos(0), 9},
    };
    for (const auto& s : slots)
        EXPECT_EQ(s.got, s.want) << s.name;
    const int shifted = slot.x + mkres::kOpeningShift;
    const struct {
        const char* name;
        Point got, want;
    } points[] = {
        {"slot 0", aim(seat, 0, 0), {shifted - 23, slot.y - 30}},
        {"slot 3", aim(seat, 0, 3), {shifted + 3 * mkres::kCardStep - 23, slot.y - 30}},
        {"slot 4", aim(seat, 0, 4), {shifted + 4 * mkres::kCardStep - 23, slot.y - 30}},
        {"slot 5 of a seat", aim(seat, 0, 5), {-7, -7}},
        {"group 2", aim(seat, 2, 0), {-7, -7}},
        {"slot -1", aim(seat, 0, -1), {-7, -7}},
        {"the banker's slot 9",
         aim(banker, 0, 9),
         {bankerX + 9 * mkres::kCardStep - 23, mkres::kBankerHand.y - 30}},
        {"the banker's slot 10", aim(banker, 0, 10), {-7, -7}},
    };
    for (const auto& p : points)
        EXPECT_EQ(p.got, p.want) << p.name;
    // Split: group 0 at its home, group 1 beside it.
    Deal(seat, {Card(0, 8)}, {Card(1, 8)});
    EXPECT_EQ(aim(seat, 0, 1), (Point{slot.x + mkres::kCardStep - 23, slot.y - 30}));
    EXPECT_EQ(aim(seat, 1, 1),
              (Point{slot.x + mkres::kHandWidth + mkres::kSplitGap + mkres::kCardStep - 23,
                     slot.y + mkres::kSplitDrop - 30}));
}

TEST_F(SeatCardsTest, ATellFadesInStaysAndGoes) {
    Rows();
    SeatCards& row = *rows_[2];
    // The tell starts at alpha 0 with tell picture 2 and rises by 50 on each step that comes more
    // than 40 ms after the last.
    row.ShowTell(SeatCards::TELL_DOUBLE);
    EXPECT_TRUE(row.m_pTell->IsVisible());
    EXPECT_EQ(row.m_pTell->image, tables_.tell[2]);
    EXPECT_EQ(row.m_pTell->alpha, 0);
    auto step = [&](std::uint32_t ms) {
        After(ms, [&](std::uint32_t now) { row.AnimaTell(now); });
        return row.m_pTell->alpha;
    };
    for (int alpha : {50, 100, 150, 200, 250})
        EXPECT_EQ(step(41), alpha);
    EXPECT_EQ(step(40), 250);  // not more than 40 ms: no step
    // From 250 the next step stops at 255, not 300, and the tell moves to state 1.
    EXPECT_EQ(step(1), 255);
    EXPECT_EQ(row.TellState(), 1);
    EXPECT_EQ(step(500), 255);
    EXPECT_TRUE(row.m_pTell->IsVisible());
    // The tell holds for 500 ms at full alpha. The first poll after that hides it, clears its
    // image and sets state 2.
    EXPECT_EQ(step(1), 0);
    EXPECT_EQ(row.TellState(), 2);
    EXPECT_FALSE(row.m_pTell->IsVisible());
    EXPECT_EQ(row.m_pTell->image, nullptr);
    // Tells outside 0..5 change nothing.
    for (int tell : {6, -1, 100}) {
        row.ShowTell(tell);
        EXPECT_EQ(row.TellState(), 2) << tell;
        EXPECT_FALSE(row.m_pTell->IsVisible()) << tell;
    }
}

TEST_F(SeatCardsTest, AnEffectShowsItsFramesThenGoes) {
    Rows();
    SeatCards& row = *rows_[1];
    // Kinds 4, 5 and -1 are ignored, so the effect stays idle.
    for (int kind : {4, 5, -1})
        row.SetEffect(kind);
    EXPECT_EQ(row.EffectState(), SeatCards::kIdle);
    auto step = [&](std::uint32_t ms) {
        return After(ms, [&](std::uint32_t now) { return row.AnimaEffect(now); });
    };
    row.SetEffect(2);
    // The first frame appears at the very next poll. After that a frame advances only when more
    // than 80 ms have passed, so kind 2's six frames take five steps of 81 ms.
    EXPECT_EQ(step(0), 0);  // its first frame at the next poll
    EXPECT_EQ(row.m_pEffect->image, tables_.effect[2][0]);
    EXPECT_TRUE(row.m_pEffect->IsVisible());
    EXPECT_EQ(step(80), 0);  // not more than 80 ms
    EXPECT_EQ(row.m_pEffect->image, tables_.effect[2][0]);
    for (int frame = 1; frame < 6; ++frame) {
        EXPECT_EQ(step(81), 0);
        EXPECT_EQ(row.m_pEffect->image, tables_.effect[2][frame]);
    }
    EXPECT_EQ(row.EffectState(), 1);
    EXPECT_EQ(step(1000), 0);
    // The last frame holds for 1000 ms; one more millisecond hides the picture and returns 2.
    EXPECT_EQ(step(1), 2);
    EXPECT_FALSE(row.m_pEffect->IsVisible());
    EXPECT_EQ(step(2000), 0);
    // A cleared hand shows no effect that was still running.
    row.SetEffect(0);
    step(100);
    row.ClearHand();
    EXPECT_EQ(step(100), 0);
    EXPECT_FALSE(row.m_pEffect->IsVisible());
}

TEST_F(SeatCardsTest, ScoresShowTheirFramesAndReportTheirMoments) {
    Rows();
    SeatCards& row = *rows_[3];
    auto step = [&](int group, std::uint32_t ms) {
        return After(ms, [&](std::uint32_t now) { return row.AnimaScore(group, now); });
    };
    row.ResetScore();
    row.SetScoreResult(0, SeatCards::RESULT_WIN);
    // Five frames 80 ms apart: the result shows (4), the chips move at the last (2), the hand
    // is done a second later (3).
    std::vector<int> codes;
    // Five polls 80 ms apart give 4 at the first frame, 2 at the fifth and last, and 0 in between.
    for (int i = 0; i < 5; ++i)
        codes.push_back(step(0, 80));
    EXPECT_EQ(codes, (std::vector<int>{4, 0, 0, 0, 2}));
    EXPECT_EQ(row.m_pScore[0]->image, tables_.score[0][4]);
    // 3 comes exactly 1000 ms after the last frame, and the same 3 comes back on every later poll.
    EXPECT_EQ(step(0, 999), 0);
    EXPECT_EQ(step(0, 1), 3);
    EXPECT_EQ(step(0, 5000), 3);
    // A group without a result hides its picture and is done after the hold.
    EXPECT_EQ(step(1, 80), 0);
    EXPECT_FALSE(row.m_pScore[1]->IsVisible());
    EXPECT_EQ(step(1, 1000), 3);
    EXPECT_EQ(step(2, 1000), 0);  // no group 2
    // Results and groups out of range change nothing.
    row.SetScoreResult(2, SeatCards::RESULT_LOSE);
    // Both calls are ignored: group 2 has no score, and 3 is not a result. Group 0 keeps its win
    // and its state 2.
    row.SetScoreResult(0, 3);
    EXPECT_EQ(row.m_ScoreResult[0], SeatCards::RESULT_WIN);
    EXPECT_EQ(row.ScoreState(0), 2);
    row.HideGroupScore(0);
    EXPECT_FALSE(row.m_pScore[0]->IsVisible());

    // A result of one frame moves the chips at once and never reports its start.
    auto one = Row(0, [](std::string s) { return WithValue(s, "SCOREPIC", "3 5 1 5"); });
    ASSERT_NE(one, nullptr);
    one->SetScoreResult(1, SeatCards::RESULT_LOSE);
    EXPECT_EQ(After(80, [&](std::uint32_t now) { return one->AnimaScore(1, now); }), 2);
    EXPECT_EQ(one->m_pScore[1]->image, tables_.score[1][0]);
}

TEST_F(SeatCardsTest, GoldenPictures) {
    Rows();
    Deal(*rows_[0], {Card(0, 1), Card(1, 6)});
    Deal(*rows_[1], {0x31, 0x3B});
    Deal(*rows_[2], {Card(0, 13), Card(1, 6), Card(2, 12)});
    Deal(*rows_[3], {Card(0, 8), Card(1, 3)}, {Card(1, 8), Card(2, 9), Card(3, 5)});
    Deal(*rows_[4], {Card(2, 1), -1});
    // Six 41 ms steps bring the tell to full alpha (250, then 255), as the tell test shows.
    for (int i = 0; i < 6; ++i)
        After(41, [&](std::uint32_t now) { rows_[2]->AnimaTell(now); });
    EXPECT_EQ(CompareGolden("cards_rows", screen_), "");

    // The marks: a blackjack's effect, a won and a lost score.
    rows_[1]->SetEffect(3);
    // The first poll shows frame 0 and each 81 ms poll after it shows the next, so four polls
    // leave the effect on frame 3.
    for (int i = 0; i < 4; ++i)
        After(81, [&](std::uint32_t now) { rows_[1]->AnimaEffect(now); });
    rows_[3]->SetScoreResult(0, SeatCards::RESULT_WIN);
    rows_[3]->SetScoreResult(1, SeatCards::RESULT_LOSE);
    // The frame plays a seat's hands one after the other.
    for (int group : {0, 1})
        for (int i = 0; i < 5; ++i)
            After(80, [&](std::uint32_t now) { rows_[3]->AnimaScore(group, now); });
    // CompareGolden returns an empty string when the screen matches the stored picture.
    EXPECT_EQ(CompareGolden("cards_marks", screen_), "");
}

}  // namespace
