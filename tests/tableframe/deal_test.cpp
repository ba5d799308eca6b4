// The deal at the frame, with the widgets built from the build's pack and the clock stepped by
// the test: the cards of a deal fly to their places one after the other and land where they
// were aimed, the banker speaks each hand, and the dealt message is answered once, when its
// last card has landed; hits, the turned hidden card, splits and the round's end likewise.
#include <algorithm>

#include "AllWidgets.h"
#include "session_testing.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;

// Seat 0 A♠ K♦, the member at seat 1 8♣ 8♦, Bob at seat 2 10♣ 7♣, seat 3 5♥ 6♠, the banker
// A♥ and his hidden card.
constexpr const char* kDeal =
    "154 0 2 49 29 0 0 0 1 2 8 24 0 0 0 2 2 10 7 0 0 0 3 2 37 54 0 0 0 4 2 33 -1 300 0 0 0 0";

class Deal : public SeatedTest {
protected:
    DealCtrl2& Control() const { return *frame_->Widgets().m_pDealCtrl; }
    SeatCards& Row(int place) const {
        return place == 4 ? *frame_->Widgets().m_pBankerCards
                          : *frame_->Widgets().m_pSeatCards[place];
    }
    int Count(int place) const {
        return static_cast<int>(Row(place).m_Cards[0].size() + Row(place).m_Cards[1].size());
    }
    // The files the banker's voice and the table's sounds were played from, in order.
    Strings Played(const std::string& part) const {
        Strings out;
        for (std::size_t i = 0; i + 1 < sounds_.calls.size(); ++i) {
            const std::string& c = sounds_.calls[i];
            if (c.starts_with("load ") && c.find(part) != std::string::npos &&
                sounds_.calls[i + 1].starts_with("play"))
                out.push_back(c.substr(c.rfind(' ') + 1));
        }
        return out;
    }
    int Sent(const std::string& text) const {
        const Strings all = Sends();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
};

// What the deal control shows, step by step: a flight frame ('f'), a turn image ('t') of a
// place, or a card landed in a row ('l', the place's count of cards).
struct DealEvent {
    std::uint32_t at;
    int place;
    char what;
    int index;
};

TEST_F(Deal, FivePlacesGetTheirCardsOneByOneAndTheDealIsAnsweredOnce) {
    Server(kDeal);
    EXPECT_EQ(frame_->Round().m_ServerPhase, PHASE_DEALING);
    EXPECT_TRUE(Sends().empty());  // the cards have not landed yet
    const std::uint32_t start = clock_.NowMs();

    // Step the clock 10 ms at a time and write down what changes.
    std::vector<DealEvent> events;
    std::uint32_t answered = 0;
    int lastFrame[2] = {-1, -1}, lastTurn[2] = {-1, -1};
    std::array<int, 5> counts{};
    for (std::uint32_t t = 0; t < 15000 && (answered == 0 || t < answered - start + 500); t += 10) {
        Pass(10, 10);
        const std::uint32_t now = clock_.NowMs() - start;
        for (int place = 0; place < DealCtrl2::kTargets; ++place) {
            for (int i = 0; i < DealCtrl2::kMaxFrames; ++i)
                if (const Picture* f = Control().m_pFrame[place][i].Get();
                    f && f->IsVisible() && (lastFrame[0] != place || lastFrame[1] != i)) {
                    events.push_back({now, place, 'f', i});
                    lastFrame[0] = place, lastFrame[1] = i;
                }
            const Picture& turn = *Control().m_pTurn[place];
            for (int k = 0; k < 8 && turn.IsVisible(); ++k)
                if (turn.image == Control().m_pTurnImage[k].Get() &&
                    (lastTurn[0] != place || lastTurn[1] != k)) {
                    events.push_back({now, place, 't', k});
                    lastTurn[0] = place, lastTurn[1] = k;
                }
        }
        for (int place = 0; place < 5; ++place)
            if (Count(place) != counts[place]) {
                counts[place] = Count(place);
                events.push_back({now, place, 'l', counts[place]});
                lastFrame[0] = lastTurn[0] = -1;
            }
        if (answered == 0 && Sent("200 1") > 0) answered = clock_.NowMs();
    }

    // The burn card, then each place in turn, twice; the banker's second card face down.
    const struct {
        int place;
        bool faceUp;
    } order[] = {{5, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, true},
                 {0, true},  {1, true}, {2, true}, {3, true}, {4, false}};
    std::vector<DealEvent> want;
    std::array<int, 5> landed{};
    for (const auto& card : order) {
        for (int i = 0; i < 8; ++i)
            want.push_back({0, card.place, 'f', i});
        if (card.faceUp)
            for (int k = 0; k < 8; ++k)
                want.push_back({0, card.place, 't', k});
        if (card.place < 5) want.push_back({0, card.place, 'l', ++landed[card.place]});
    }
    ASSERT_EQ(events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(events[i].place, want[i].place) << i;
        EXPECT_EQ(events[i].what, want[i].what) << i;
        EXPECT_EQ(events[i].index, want[i].index) << i;
        // Every frame and turn image at least 40 ms after the step before it; a card lands at
        // the animation's next step.
        if (i > 0) {
            EXPECT_GE(events[i].at - events[i - 1].at, 40u) << i;
        }
    }
    // The cards lie where they were aimed: each row's slots in order.
    EXPECT_EQ(Row(0).m_Cards[0], (std::vector<int>{49, 29}));
    EXPECT_EQ(Row(1).m_Cards[0], (std::vector<int>{8, 24}));
    EXPECT_EQ(Row(4).m_Cards[0], (std::vector<int>{33, -1}));
    Point aim{};
    Row(3).GetCardScreenPos(0, 1, aim.x, aim.y);
    EXPECT_EQ(Row(3).CardPicture(0, 1)->screenX, aim.x + 23);
    EXPECT_EQ(Row(3).CardPicture(0, 1)->screenY, aim.y + 30);

    // Answered once, after the last card landed, at the deal's next step.
    ASSERT_NE(answered, 0u);
    const std::uint32_t lastLanding = events.back().at + start;
    EXPECT_GE(answered, lastLanding);
    EXPECT_LE(answered - lastLanding, 50u);
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_DEALDONE));
    EXPECT_FALSE(frame_->Round().m_DealBusy);

    // The banker called the deal, then spoke each hand as its card landed: an ace, a total, a
    // blackjack; his own hand with its hidden card he keeps to himself.
    const Strings voices = Played("banker0_");
    EXPECT_EQ(voices,
              (Strings{"sound/banker0_01.wav", "sound/banker0_14.wav", "sound/banker0_21.wav",
                       "sound/banker0_23.wav", "sound/banker0_18.wav", "sound/banker0_14.wav",
                       "sound/banker0_36.wav", "sound/banker0_29.wav", "sound/banker0_30.wav",
                       "sound/banker0_24.wav"}));
    EXPECT_EQ(Played("bj_sbj.wav").size(), 1u);  // seat 0's blackjack
    // Each card leaves the shoe with a sound and shows its face with another.
    EXPECT_EQ(Played("pk_face.wav").size(), 9u);
    EXPECT_EQ(Played("pk_deal.wav").size(), 22u);
    EXPECT_NE(Row(0).EffectState(), SeatCards::kIdle);  // the blackjack's effect ran
    EXPECT_EQ(Row(1).m_pSoft[0]->value, 16);
    EXPECT_TRUE(Row(1).m_pSoft[0]->IsVisible());
}

TEST_F(Deal, AHitIsAnsweredWhenItsCardHasLanded) {
    Server(kDeal);
    LetCardsLand();
    // Bob's five brings him to 22: answered when it lands, then his cards are collected.
    Server("209 2 0 5 0 299 0 0");
    EXPECT_EQ(Sent("211 1"), 0);
    Pass(300);
    EXPECT_EQ(Sent("211 1"), 0);
    LetCardsLand();
    Pass(100);
    EXPECT_EQ(Sent("211 1"), 1);
    EXPECT_EQ(Row(2).CollectState(), 0);
    EXPECT_TRUE(Row(2).m_Cards[0].empty());
    EXPECT_EQ(Played("banker0_35.wav").size(), 1u);  // a bust
    // A card without a picture never flies: the hit is answered at once.
    Server("209 3 0 99 0 298 0 0");
    EXPECT_EQ(Sent("211 1"), 2);
    EXPECT_EQ(Row(3).m_Cards[0].size(), 2u);
}

TEST_F(Deal, TheBankersHiddenCardTurnsWhereItLies) {
    Server(kDeal);
    LetCardsLand();
    Server("244 0 0 34 297");
    // The back stays in its slot through the wait; then the card turns and lands there.
    EXPECT_EQ(Row(4).m_Cards[0], (std::vector<int>{33}));
    Pass(1900);
    EXPECT_TRUE(Row(4).CardPicture(0, 1)->IsVisible());
    EXPECT_EQ(Row(4).CardPicture(0, 1)->image, frame_->Widgets().m_pPoolPic[POOL_MIDDLEBACK].Get());
    LetCardsLand();
    Pass(100);
    EXPECT_EQ(Row(4).m_Cards[0], (std::vector<int>{33, 34}));
    EXPECT_EQ(Row(4).CardPicture(0, 1)->image, frame_->Widgets().m_pPoolPic[POOL_MIDDLE].Get());
    // Ace and two: 13, announced as a banker's two cards under 17.
    EXPECT_EQ(Row(4).m_pSoft[0]->value, 13);
    EXPECT_EQ(frame_->Widgets().m_pBankerDlg->GetState(), BankerDlg::STATE_HIT);
    EXPECT_EQ(Played("banker0_10.wav").size(), 1u);
    EXPECT_TRUE(Sends() == (Strings{"200 1"}));  // the banker's cards answer nothing
}

TEST_F(Deal, ASplitIsAnsweredWhenTheSecondCardHasMoved) {
    Server(kDeal);
    LetCardsLand();
    Server("214 1 0 0 0 296");
    EXPECT_EQ(Sent("215 1"), 0);
    Pass(600);
    EXPECT_EQ(Sent("215 1"), 1);
    EXPECT_EQ(Row(1).m_Cards[0], (std::vector<int>{8}));
    EXPECT_EQ(Row(1).m_Cards[1], (std::vector<int>{24}));
    Pass(600);
    EXPECT_EQ(Sent("215 1"), 1);
    // A split of a hand of one card moves nothing and is answered all the same.
    Row(3).ClearHand();
    Row(3).AddCard(0, 37);
    Server("214 3 0 0 0 295");
    Pass(100);
    EXPECT_EQ(Sent("215 1"), 2);
    EXPECT_EQ(Row(3).m_Cards[0], (std::vector<int>{37}));
}

// The banker speaks each hand when its last card lands: his own two cards (17 to 20 each with
// its own line), the players' three sevens, five cards and busts, and the totals of split aces,
// which are no blackjacks.
TEST_F(Deal, TheBankerSpeaksEachHandAsItsLastCardLands) {
    // Seat 0 2♣ 3♣, the member 7♣ 7♦, Bob A♣ A♦, the banker A♥ and his hidden card.
    constexpr const char* kHands =
        "154 0 2 2 3 0 0 0 1 2 7 23 0 0 0 2 2 1 17 0 0 0 3 0 0 0 0 4 2 33 -1 300 0 0 0 0";
    const struct {
        const char* name;
        Strings messages;
        Strings voices;                   // the banker's lines after the deal
        std::array<int, 2> bobsGroups{};  // Bob's groups' status: 210 closes a split ace
    } cases[] = {
        {"the banker's 17", {"244 0 0 6 299"}, {"04", "09"}},
        {"the banker's 18", {"244 0 0 7 299"}, {"04", "08"}},
        {"the banker's 19", {"244 0 0 8 299"}, {"04", "07"}},
        {"the banker's 20", {"244 0 0 9 299"}, {"04", "06"}},
        {"three sevens", {"209 1 0 39 0 299 300 0"}, {"38"}},
        {"a bust", {"209 1 0 61 0 299 0 0"}, {"35"}},
        {"five cards",
         {"209 0 0 18 0 299 0 0", "209 0 0 19 0 298 0 0", "209 0 0 17 0 297 100 0"},
         {"20", "23", "37"}},
        {"split aces",
         {"214 2 0 0 0 299 0", "210 2 0 10 26 0 297"},
         {"34", "34"},
         {SC_HIT_SPLIT, SC_HIT_SPLIT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Server("246");
        Server(kHands);
        LetCardsLand();
        Pass(100);
        const std::size_t mark = sounds_.calls.size();
        for (const std::string& m : c.messages) {
            Server(m);
            LetCardsLand();
            Pass(1000);
        }
        Strings voices;
        for (std::size_t i = mark; i + 1 < sounds_.calls.size(); ++i) {
            const std::string& call = sounds_.calls[i];
            const std::size_t at = call.find("banker0_");
            if (call.starts_with("load ") && at != std::string::npos &&
                sounds_.calls[i + 1].starts_with("play"))
                voices.push_back(call.substr(at + 8, 2));
        }
        EXPECT_EQ(voices, c.voices);
        EXPECT_EQ(Row(2).m_GroupStatus, c.bobsGroups);
    }
}

TEST_F(Deal, TheServersFinishPutsTheCardsDownAndIsAnsweredOnce) {
    Server(kDeal);
    Pass(900);
    EXPECT_EQ(Count(0), 0);
    EXPECT_TRUE(Control().IsRunning());  // seat 0's first card is in the air
    Server("201");
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
    for (int place = 0; place < 5; ++place)
        EXPECT_EQ(Count(place), 2) << place;
    Pass(3000);
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
    EXPECT_EQ(Count(1), 2);  // the card that was in the air lands on nothing
    // Once more after the answer: nothing more.
    Server("201");
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
}

TEST_F(Deal, CardsWithoutAPlaceAreRefusedAndTheDealIsStillAnswered) {
    // Seat 0's cards in all four groups: groups 2 and 3 have no row to land in.
    Server("154 0 1 5 1 6 1 7 1 8 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 4 1 33 300 0 0 0 0");
    LetCardsLand();
    Pass(100);
    EXPECT_EQ(Row(0).m_Cards[0], (std::vector<int>{5}));
    EXPECT_EQ(Row(0).m_Cards[1], (std::vector<int>{6}));
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
    // A deal of nothing but such cards is answered once its burn card has gone.
    Server("154 0 0 0 1 7 1 8 1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 4 0 300 0 0 0 0");
    LetCardsLand();
    Pass(100);
    EXPECT_EQ(Sends(), (Strings{"200 1", "200 1"}));
}

// The member's ace and jack of spades win the jackpot: the card that makes the hand is held at
// the head of the deal while the jackpot display rolls the win into the seat's money, and the
// deal goes on and is answered once the roll has ended. Without a display nothing rolls and
// nothing is held; when the server's finish puts the cards down before the hand is made, nothing
// rolls either; a finish while the display rolls puts the held card down only once. The win is
// the seat's in every case, and the member's panel shows it before the deal ends.
TEST_F(Deal, AJackpotBlackjackHoldsTheDealWhileItsDisplayRuns) {
    constexpr const char* kJackpotDeal =
        "154 0 0 0 0 0 1 2 49 59 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 33 -1 300 1 500000 10001 1";
    enum Variant { ROLLS, NO_DISPLAY, SERVER_FINISH, FINISH_WHILE_ROLLING };
    for (const Variant variant : {ROLLS, NO_DISPLAY, SERVER_FINISH, FINISH_WHILE_ROLLING}) {
        SCOPED_TRACE(variant);
        Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");  // jackpot on
        Server("240 10001 1 200");
        const InfoDialog& panel = *frame_->Widgets().m_pInfoDialog[1];
        const int money = panel.shownMoney;
        const std::size_t before = Sends().size();
        Server(kJackpotDeal);
        EXPECT_TRUE(Row(1).m_Jackpot);
        EXPECT_EQ(frame_->Money().m_SeatToJP[1], 0);
        if (variant == NO_DISPLAY) {
            frame_->DelDialog(frame_->Widgets().m_pJPDlg.Get(), frame_->Widgets().m_pScreen.Get());
            frame_->Widgets().m_pJPDlg.Reset();
        }
        if (variant == SERVER_FINISH) Server("201");
        // Until the member's second card lands.
        for (int i = 0; i < 500 && Count(1) < 2; ++i)
            Pass(20);
        ASSERT_EQ(Count(1), 2);
        EXPECT_EQ(Row(1).CardPicture(0, 0)->image,
                  frame_->Widgets().m_pPoolPic[POOL_JACKPOT].Get());
        if (variant == FINISH_WHILE_ROLLING) {
            ASSERT_EQ(Control().Items().front().state, DealCtrl2::ITEM_HELD);
            Server("201");
            EXPECT_EQ(Row(1).m_Cards[0], (std::vector<int>{49, 59}));
            EXPECT_TRUE(Row(1).m_Cards[1].empty());
            for (int i = 0; i < 500 && frame_->HasTimedAction(&CMainFrame::AnimaJackpot2); ++i)
                Pass(40, 40);
            EXPECT_EQ(Row(1).m_Cards[0], (std::vector<int>{49, 59}));
        }
        if (variant == ROLLS) {
            EXPECT_EQ(Control().GetStep(), DealCtrl2::STEP_JACKPOT);
            EXPECT_EQ(Control().Items().front().state, DealCtrl2::ITEM_HELD);
            EXPECT_EQ(Control().AnimaDealCard(clock_.NowMs()), DealCtrl2::ANIMA_JACKPOT);
            for (int i = 0; i < 500 && frame_->HasTimedAction(&CMainFrame::AnimaJackpot2); ++i) {
                EXPECT_EQ(Sends().size(), before);
                Pass(40, 40);
            }
        }
        EXPECT_NE(Control().GetStep(), DealCtrl2::STEP_JACKPOT);
        EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AnimaJackpot2));
        EXPECT_EQ(frame_->Money().m_SeatToJP[1], 500000);
        // The member's panel shows the win before the deal ends.
        EXPECT_EQ(panel.shownMoney, money + 500000);
        LetCardsLand();
        Pass(100);
        const Strings sent = Sends();
        EXPECT_EQ(Strings(sent.begin() + static_cast<long>(before), sent.end()),
                  (Strings{"200 1"}));
        Server("246");
    }
}

TEST_F(Deal, TheRoundsEndClearsTheSeatsAndCollectsTheBankersCards) {
    Server(kDeal);
    LetCardsLand();
    Server("246");
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(Count(seat), 0) << seat;
    EXPECT_TRUE(Row(4).m_Cards[0].empty());
    EXPECT_TRUE(Row(4).m_pCollect[0]->IsVisible());
    Pass(2000);
    EXPECT_EQ(Row(4).CollectState(), 2);
    EXPECT_FALSE(Row(4).m_pCollect[0]->IsVisible() || Row(4).m_pCollect[1]->IsVisible());
}

TEST_F(Deal, WithoutTheDealControlTheCardsLieDownAndAreAnsweredAtOnce) {
    frame_->DelDialog(frame_->Widgets().m_pDealCtrl.Get(), frame_->Widgets().m_pScreen.Get());
    frame_->Widgets().m_pDealCtrl.Reset();
    Server(kDeal);
    EXPECT_EQ(Sends(), (Strings{"200 1"}));
    EXPECT_EQ(Row(1).m_Cards[0], (std::vector<int>{8, 24}));
    EXPECT_TRUE(Row(1).CardPicture(0, 1)->IsVisible());
    Server("209 1 0 5 0 299 0 0");
    EXPECT_EQ(Sends(), (Strings{"200 1", "211 1"}));
    EXPECT_EQ(Row(1).m_Cards[0], (std::vector<int>{8, 24, 5}));
    Server("244 0 0 34 297");
    EXPECT_EQ(Row(4).m_Cards[0], (std::vector<int>{33, 34}));
}

}  // namespace
