// Blackjack hand rules on card codes. Pure functions; the server decides every outcome, these
// only show totals, recognise special hands and close bust hands.
#pragma once
#include <array>
#include <span>
#include <vector>

// suit << 4 | rank: rank 1 (ace) to 13 (king), suit 0 clubs, 1 diamonds, 2 hearts, 3 spades.
// -1 is a face-down card (rank bits 15).
using CardCode = int;
inline constexpr CardCode kFaceDownCard = -1;

inline int CardRank(CardCode card) {
    return card & 0x0F;
}
inline int CardSuit(CardCode card) {
    return card >> 4;
}
// True for the face-down card and for suit 0..3 with rank 1..13: the codes a picture exists for.
inline bool IsCardCode(CardCode card) {
    return card == kFaceDownCard ||
           (card >= 0 && CardSuit(card) <= 3 && CardRank(card) >= 1 && CardRank(card) <= 13);
}

// A hand (card group): the cards in the order they were dealt.
using CardGroup = std::vector<CardCode>;
using Hand = std::span<const CardCode>;

// Hard and soft totals; the first ace counts 11 in the soft total, a face-down card nothing.
void HandTotal(Hand hand, int& hard, int& soft);
// The soft total when it is 21 or less, else the hard total.
int HandBestTotal(Hand hand);
bool IsBlackjack(Hand hand);
// The ace and the jack of spades (49 and 59), either order.
bool IsSuitedBlackjack3(Hand hand);
// The ace and the jack of hearts (33 and 43), either order.
bool IsSuitedBlackjack2(Hand hand);
bool IsFiveCardUnder22(Hand hand);
bool IsTripleSeven(Hand hand);

// The special hands that end a player's hand as their last card lands (the numbers are also the
// seat rows' effects): three sevens, the ace and jack of spades, five cards not bust, any other
// blackjack, and a blackjack of the deal's jackpot winner.
enum SpecialHandKind : int {
    SPECIAL_NONE = -1,
    SPECIAL_SEVENS = 0,
    SPECIAL_SPADES = 1,
    SPECIAL_FIVE = 2,
    SPECIAL_BLACKJACK = 3,
    SPECIAL_JACKPOT = 5,
};
// The special hand of a hand whose last card has just landed. A two-card hand of a seat that
// has split (its second group holds cards) is none; jackpot: the seat won the deal's jackpot.
int SpecialHandOf(Hand hand, bool split, bool jackpot);

// The cards of one seat: four hand groups (groups 0 and 1 are played; the protocol carries four).
// A group's card count is its size.
struct HandRecord {
    static constexpr int kGroups = 4;
    std::array<CardGroup, kGroups> group;

    void Reset() {
        for (CardGroup& g : group)
            g.clear();
    }
    // The cards of group g; empty for a group outside 0..3.
    Hand Cards(int g) const { return (g >= 0 && g < kGroups) ? Hand(group[g]) : Hand(); }
    int Count(int g) const { return static_cast<int>(Cards(g).size()); }
};

// The score mark of a hand of total p against the banker's total b (totals of 101 and above
// stand for blackjacks): -1 no mark (p is 0, 22..99, negative or 999), 0 the hand wins, 1 the
// banker wins, 2 a push.
int ScoreMark(int p, int b);
inline constexpr int MARK_NONE = -1;
inline constexpr int MARK_WIN = 0;
inline constexpr int MARK_LOSE = 1;
inline constexpr int MARK_PUSH = 2;
