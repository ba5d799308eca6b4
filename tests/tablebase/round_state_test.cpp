// The round's own rules without a frame: turns, cards and the hands they make, the jackpot.
// What each server message does to the round's records is held by the round book's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageIds.h"
#include "RoundState.h"
#include "ServerMessages.h"
#include "TablePlayers.h"
#include "read_message.h"

namespace {

TEST(RoundState, TurnsCardsAndThePool) {
    RoundState round;
    round.m_Hands[1].group[0] = {1, 2};
    round.BeginTurn(1, 1, Read<ScNextAction>("207 1 1 15 20 1 0").cards);
    EXPECT_EQ(round.m_ServerPhase, PHASE_PLAYING);
    EXPECT_EQ(round.m_CurrSeat, 1);
    EXPECT_EQ(round.m_CurrGroup, 1);
    EXPECT_TRUE(round.m_Hands[1].group[0].empty());  // a turn without cards clears the hand
    round.BeginTurn(1, 0, Read<ScNextAction>("207 1 0 15 20 1 1 2 8 24 0 0 0").cards);
    EXPECT_EQ(round.m_Hands[1].group[0], (CardGroup{8, 24}));
    round.BeginTurn(9, 0, SeatCardList{});
    EXPECT_EQ(round.m_CurrSeat, 9);

    for (int i = 0; i < 20; ++i)
        round.AddCard(1, 1, 5);
    EXPECT_EQ(round.m_Hands[1].group[1].size(), kMaxHandCards);
    round.AddCard(5, 0, 5);
    round.AddCard(1, 4, 5);
    round.m_Hands[kBankerSeat].group[0] = {49, kFaceDownCard};
    round.RevealBankerCard(43);
    EXPECT_EQ(round.m_Hands[kBankerSeat].group[0], (CardGroup{49, 43}));

    round.m_JackpotPool = 1200000;
    round.LowerJackpotPool(5000);
    EXPECT_EQ(round.m_JackpotPool, 1195000);
    round.LowerJackpotPool(900000);
    EXPECT_EQ(round.m_JackpotPool, 1000000);
}

// As a card lands, its hand up to that card tells the special hand: a deal's first card makes
// none, its second may; a seat that has split makes no blackjack; the jackpot's winning seat
// makes the jackpot's.
TEST(RoundState, TheSpecialHandOfALandedCardIsItsHandUpToIt) {
    RoundState round;
    round.m_Hands[1].group[0] = {49, 59};
    round.m_Hands[2].group[0] = {7, 23, 39};
    round.m_Hands[3].group[0] = {1, 13};
    round.m_Hands[3].group[1] = {17, 29};
    round.m_Hands[kBankerSeat].group[0] = {33, 43};
    round.m_JackpotMark[0] = true;
    round.m_Hands[0].group[0] = {17, 26};
    const struct {
        int place, group;
        std::size_t cards;
        int special;
    } cases[] = {
        {1, 0, 1, SPECIAL_NONE},
        {1, 0, 2, SPECIAL_SPADES},
        {1, 0, 3, SPECIAL_NONE},
        {1, 0, 0, SPECIAL_NONE},
        {1, 1, 1, SPECIAL_NONE},
        {2, 0, 2, SPECIAL_NONE},
        {2, 0, 3, SPECIAL_SEVENS},
        {3, 0, 2, SPECIAL_NONE},
        {3, 1, 2, SPECIAL_NONE},
        {0, 0, 2, SPECIAL_JACKPOT},
        {kBankerSeat, 0, 2, SPECIAL_BLACKJACK},
        {5, 0, 1, SPECIAL_NONE},
        {-1, 0, 1, SPECIAL_NONE},
        {1, 4, 1, SPECIAL_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round.SpecialHand(c.place, c.group, c.cards), c.special)
            << c.place << " " << c.group << " " << c.cards;
}

// A split takes the pair's second card into the second hand; nothing else is split.
TEST(RoundState, ASplitStartsTheSecondHandWithThePairsSecondCard) {
    RoundState round;
    round.m_Hands[1].group[0] = {7, 23};
    round.SplitHand(1);
    EXPECT_EQ(round.m_Hands[1].group[0], (CardGroup{7}));
    EXPECT_EQ(round.m_Hands[1].group[1], (CardGroup{23}));
    round.SplitHand(1);  // split already
    EXPECT_EQ(round.m_Hands[1].group[0], (CardGroup{7}));
    round.m_Hands[2].group[0] = {7, 23, 39};
    round.SplitHand(2);
    round.SplitHand(4);
    round.SplitHand(-1);
    EXPECT_EQ(round.m_Hands[2].group[0].size(), 3u);
    EXPECT_TRUE(round.m_Hands[2].group[1].empty());
}

TEST(RoundState, AJackpotWinCountsForItsSeatedBettingWinner) {
    const std::string win = "154 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 0 300 1 5000 ";
    const struct {
        const char* name;
        std::string deal;
        bool jackpotTable, onePlayer, counts;
    } cases[] = {
        {"the winner at its seat", win + "10001 1", true, false, true},
        {"not a jackpot table", win + "10001 1", false, false, false},
        {"another player's freeid", win + "1002 1", true, false, false},
        {"a seat without a bet", win + "10001 2", true, false, false},
        {"a one-player table's box", win + "10001 1", true, true, true},
        {"no win", "154 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 0 300 0 5000 10001 1", true,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeatCtrl seats;
        const int seat = c.onePlayer ? 2 : 1;
        seats.bSeated[seat] = 1;
        seats.SeatedPlayerID[seat] = 10001;
        seats.SetBet(1, 100);
        ServerInfo room;
        room.jackpotOn = c.jackpotTable;
        room.tableSize = c.onePlayer ? 1 : 4;
        EXPECT_EQ(JackpotWinCounts(Read<ScDealCard>(c.deal), seats, room), c.counts);
    }
}

}  // namespace
