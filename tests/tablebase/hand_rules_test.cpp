/*
 * Checks the hand rules on fixed cards, each card written as its suit's base plus its rank, so S +
 * 1 is the ace of spades. One table gives each hand's totals and yes-or-no tests at once. A loop
 * pairs every rank from 2 to 13 of every suit with an ace. Further cases cover the special hand a
 * finished hand makes, card codes, a hand record's groups, and the mark that a player's and
 * banker's totals give.
 */
#include "HandRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Card codes by suit: clubs 0, diamonds 16, hearts 32, spades 48.
constexpr int C = 0, D = 16, H = 32, S = 48;

// One hand and what each rule gives for it. The hard total counts every ace as 1, and the soft
// total is the hard total plus 10 when an ace is present, so ace-six-ten is 17 hard and 27 soft.
// Best is the soft total when that is 21 or less, else the hard total.
struct HandCase {
    const char* what;
    std::vector<CardCode> cards;
    int hard, soft, best;
    // Every blackjack here has two cards. Suited3 holds for the spade ace and jack in either order
    // but not ace-king; suited2 holds for the heart jack then ace but not ace-queen. A five-card
    // hand with a best of 20 or 21 passes fiveCard, while six cards at 13 fail. Three sevens pass
    // sevens, four do not.
    bool blackjack, suited3, suited2, fiveCard, sevens;
};

// The face-down card and the codes 0 and 14 add nothing. King-queen-two shows a bust total stays
// at 22 rather than being capped.
const HandCase kHands[] = {
    {"empty", {}, 0, 0, 0, false, false, false, false, false},
    {"ace ace nine", {S + 1, H + 1, C + 9}, 11, 21, 21, false, false, false, false, false},
    {"ace six ten", {S + 1, D + 6, H + 10}, 17, 27, 17, false, false, false, false, false},
    {"king queen two", {C + 13, D + 12, H + 2}, 22, 22, 22, false, false, false, false, false},
    {"face-down and ten", {kFaceDownCard, C + 10}, 10, 10, 10, false, false, false, false, false},
    {"ace jack of spades", {49, 59}, 11, 21, 21, true, true, false, false, false},
    {"jack ace of spades", {59, 49}, 11, 21, 21, true, true, false, false, false},
    {"ace king of spades", {49, 61}, 11, 21, 21, true, false, false, false, false},
    {"jack ace of hearts", {43, 33}, 11, 21, 21, true, false, true, false, false},
    {"ace of hearts jack of spades", {33, 59}, 11, 21, 21, true, false, false, false, false},
    {"ace queen of hearts", {33, 44}, 11, 21, 21, true, false, false, false, false},
    {"ten-valued ace of clubs", {C + 11, C + 1}, 11, 21, 21, true, false, false, false, false},
    {"two aces", {C + 1, D + 1}, 2, 12, 12, false, false, false, false, false},
    {"ace nine", {C + 1, D + 9}, 10, 20, 20, false, false, false, false, false},
    {"three-card 21", {C + 7, D + 7, H + 7}, 21, 21, 21, false, false, false, false, true},
    {"four sevens", {C + 7, D + 7, H + 7, S + 7}, 28, 28, 28, false, false, false, false, false},
    {"two sevens", {C + 7, D + 7}, 14, 14, 14, false, false, false, false, false},
    {"five cards 20",
     {C + 2, D + 3, H + 4, S + 5, C + 6},
     20,
     20,
     20,
     false,
     false,
     false,
     true,
     false},
    {"five cards 22",
     {C + 2, D + 3, H + 4, S + 3, C + 10},
     22,
     22,
     22,
     false,
     false,
     false,
     false,
     false},
    {"five cards 23",
     {C + 2, D + 3, H + 4, S + 5, C + 9},
     23,
     23,
     23,
     false,
     false,
     false,
     false,
     false},
    {"five cards soft 21",
     {C + 1, D + 2, H + 3, S + 2, C + 3},
     11,
     21,
     21,
     false,
     false,
     false,
     true,
     false},
    {"five cards with ace over",
     {C + 1, D + 10, H + 5, S + 2, C + 3},
     21,
     31,
     21,
     false,
     false,
     false,
     true,
     false},
    {"six cards under 22",
     {C + 1, D + 2, H + 2, S + 2, C + 3, D + 3},
     13,
     23,
     13,
     false,
     false,
     false,
     false,
     false},
    {"rank bits 0 and 14 add nothing", {0, 14, C + 5}, 5, 5, 5, false, false, false, false, false},
};

TEST(HandRules, TableOfHands) {
    for (const HandCase& c : kHands) {
        SCOPED_TRACE(c.what);
        // Both outputs start at -1, so a HandTotal that left either one unset fails instead of
        // passing on a zero.
        int hard = -1, soft = -1;
        HandTotal(c.cards, hard, soft);
        EXPECT_EQ(hard, c.hard);
        EXPECT_EQ(soft, c.soft);
        EXPECT_EQ(HandBestTotal(c.cards), c.best);
        EXPECT_EQ(IsBlackjack(c.cards), c.blackjack);
        EXPECT_EQ(IsSuitedBlackjack3(c.cards), c.suited3);
        EXPECT_EQ(IsSuitedBlackjack2(c.cards), c.suited2);
        EXPECT_EQ(IsFiveCardUnder22(c.cards), c.fiveCard);
        EXPECT_EQ(IsTripleSeven(c.cards), c.sevens);
    }
}

// An ace with any ten-valued card, in either order and of any suits, is a blackjack; with any
// other card it is not.
TEST(HandRules, AnAceAndEveryTenValuedRankMakeABlackjack) {
    for (int rank = 2; rank <= 13; ++rank)
        for (int suit : {C, D, H, S}) {
            // The ace takes the suit mirrored from the other card's: 48 - suit + 1, so hearts (32)
            // meet 17, the diamond ace, and clubs meet the spade ace.
            const CardCode ace = (S - suit) + 1, other = suit + rank;
            // Traced as rank times 100 plus the suit base, so the queen of hearts shows as 1232.
            SCOPED_TRACE(rank * 100 + suit);
            EXPECT_EQ(IsBlackjack(std::vector<CardCode>{ace, other}), rank >= 10);
            EXPECT_EQ(IsBlackjack(std::vector<CardCode>{other, ace}), rank >= 10);
        }
}

// The special hand a hand makes as its last card lands.
TEST(HandRules, SpecialHands) {
    // Split cancels a blackjack or the spades pair but not three sevens or five cards. Jackpot
    // turns a blackjack, or the spade ace-then-jack pair, into SPECIAL_JACKPOT, while two tens
    // stay SPECIAL_NONE.
    const struct {
        const char* what;
        std::vector<CardCode> cards;
        bool split, jackpot;
        int special;
    } cases[] = {
        {"ace and king", {C + 1, D + 13}, false, false, SPECIAL_BLACKJACK},
        {"ace and ten", {D + 10, H + 1}, false, false, SPECIAL_BLACKJACK},
        {"the hearts pair", {33, 43}, false, false, SPECIAL_BLACKJACK},
        {"the spades pair", {59, 49}, false, false, SPECIAL_SPADES},
        {"the spades pair of the jackpot", {49, 59}, false, true, SPECIAL_JACKPOT},
        {"a blackjack of the jackpot", {D + 1, D + 10}, false, true, SPECIAL_JACKPOT},
        {"a blackjack beside a split hand", {C + 1, C + 12}, true, false, SPECIAL_NONE},
        {"the spades pair beside a split hand", {49, 59}, true, true, SPECIAL_NONE},
        {"two tens", {C + 10, C + 11}, false, true, SPECIAL_NONE},
        {"three sevens", {C + 7, D + 7, S + 7}, false, false, SPECIAL_SEVENS},
        {"three sevens of a split hand", {C + 7, D + 7, S + 7}, true, true, SPECIAL_SEVENS},
        {"five cards of 21", {C + 1, D + 2, H + 3, S + 5, C + 10}, true, false, SPECIAL_FIVE},
        {"five cards of 22", {C + 2, D + 2, H + 3, S + 5, C + 10}, false, false, SPECIAL_NONE},
        {"four cards of 20", {C + 2, D + 3, H + 5, S + 10}, false, false, SPECIAL_NONE},
        {"one ace", {C + 1}, false, false, SPECIAL_NONE},
        {"no cards", {}, false, false, SPECIAL_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpecialHandOf(c.cards, c.split, c.jackpot), c.special) << c.what;
}

// 49 = 3 * 16 + 1 reads as suit 3, rank 1. The face-down card reads as rank 15 yet is a valid
// code.
TEST(HandRules, CardCodes) {
    EXPECT_EQ(CardRank(49), 1);
    EXPECT_EQ(CardSuit(49), 3);
    EXPECT_EQ(CardRank(kFaceDownCard), 15);
    EXPECT_TRUE(IsCardCode(kFaceDownCard));
    EXPECT_TRUE(IsCardCode(1));
    EXPECT_TRUE(IsCardCode(61));
    EXPECT_FALSE(IsCardCode(0));
    EXPECT_FALSE(IsCardCode(14));
    EXPECT_FALSE(IsCardCode(64 + 1));
    EXPECT_FALSE(IsCardCode(-2));
}

// Count and Cards accept any group index: -1 and 4 count 0, group 7 reads as empty, and Reset
// empties group 1 again.
TEST(HandRules, HandRecordGroups) {
    HandRecord r;
    r.group[1] = {1, 2, 3};
    EXPECT_EQ(r.Count(1), 3);
    EXPECT_EQ(r.Count(-1), 0);
    EXPECT_EQ(r.Count(4), 0);
    EXPECT_TRUE(r.Cards(7).empty());
    r.Reset();
    EXPECT_EQ(r.Count(1), 0);
}

// Player totals of 0 or less, and 22, 25, 99 and 999, mark -1 whatever the banker holds. Otherwise
// 0 means the player is ahead, 1 behind and 2 level: 101 beats 21, 100 loses to 101, and 102
// against 101 marks 2.
TEST(HandRules, ScoreMarks) {
    struct Case {
        int p, b, mark;
    } const cases[] = {
        {25, 19, -1},  {22, 0, -1}, {99, 18, -1},  {0, 18, -1},   {-3, 18, -1}, {999, 18, -1},
        {20, 19, 0},   {19, 20, 1}, {18, 18, 2},   {101, 101, 2}, {21, 101, 1}, {101, 21, 0},
        {102, 101, 2}, {20, 0, 0},  {100, 101, 1}, {21, 21, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreMark(c.p, c.b), c.mark) << c.p << " vs " << c.b;
}

}  // namespace
