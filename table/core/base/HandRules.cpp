/*
 * Classifies blackjack hands from card codes: HandTotal counts hard and soft totals, HandBestTotal
 * picks one, the pattern checks feed SpecialHandOf, and ScoreMark compares a hand's total with the
 * banker's.
 */
#include "HandRules.h"

void HandTotal(Hand hand, int& hard, int& soft) {
    hard = 0;
    soft = 0;
    bool aceSeen = false;
    for (CardCode card : hand) {
        // A face-down card (-1) has rank 15 and matches no branch, so it adds nothing.
        int rank = CardRank(card);
        if (rank == 1) {
            hard += 1;
            // Only the first ace counts 11 in the soft total: A, A, 9 gives hard 11 and soft 21.
            soft += aceSeen ? 1 : 11;
            aceSeen = true;
        } else if (rank >= 2 && rank <= 9) {
            hard += rank;
            soft += rank;
        } else if (rank >= 10 && rank <= 13) {
            hard += 10;
            soft += 10;
        }
    }
}

int HandBestTotal(Hand hand) {
    int hard, soft;
    HandTotal(hand, hard, soft);
    // A, K, 5 has soft 26, so the hard 16 is returned.
    return soft <= 21 ? soft : hard;
}

bool IsBlackjack(Hand hand) {
    if (hand.size() != 2) return false;
    auto ten = [](CardCode c) { return CardRank(c) >= 10 && CardRank(c) <= 13; };
    auto ace = [](CardCode c) { return CardRank(c) == 1; };
    return (ace(hand[0]) && ten(hand[1])) || (ten(hand[0]) && ace(hand[1]));
}

namespace {
bool IsPair(Hand hand, CardCode a, CardCode b) {
    return IsBlackjack(hand) && ((hand[0] == a && hand[1] == b) || (hand[0] == b && hand[1] == a));
}
}  // namespace

bool IsSuitedBlackjack3(Hand hand) {
    return IsPair(hand, 49, 59);
}

bool IsSuitedBlackjack2(Hand hand) {
    return IsPair(hand, 33, 43);
}

bool IsFiveCardUnder22(Hand hand) {
    return hand.size() == 5 && HandBestTotal(hand) < 22;
}

bool IsTripleSeven(Hand hand) {
    if (hand.size() != 3) return false;
    for (CardCode card : hand)
        if (CardRank(card) != 7) return false;
    return true;
}

int SpecialHandOf(Hand hand, bool split, bool jackpot) {
    if (hand.size() == 2) {
        if (split) return SPECIAL_NONE;
        // The spades pair is tested before IsBlackjack so that it reports SPECIAL_SPADES; jackpot
        // replaces either kind with SPECIAL_JACKPOT.
        if (IsSuitedBlackjack3(hand)) return jackpot ? SPECIAL_JACKPOT : SPECIAL_SPADES;
        if (IsSuitedBlackjack2(hand) || IsBlackjack(hand))
            return jackpot ? SPECIAL_JACKPOT : SPECIAL_BLACKJACK;
        return SPECIAL_NONE;
    }
    if (IsTripleSeven(hand)) return SPECIAL_SEVENS;
    if (IsFiveCardUnder22(hand)) return SPECIAL_FIVE;
    return SPECIAL_NONE;
}

int ScoreMark(int p, int b) {
    if (p <= 0 || (p >= 22 && p <= 99) || p == 999) return -1;
    // Two totals of 101 or more push before any comparison; otherwise p 20 against b 18 marks 0.
    if (b >= 101 && p >= 101) return 2;
    if (b > p) return 1;
    if (b < p) return 0;
    return 2;
}
