// The deal control over the generator's archive and the five rows: the queue's checks, the
// flight, the turn and the landing on the faked clock, the special hands, the jackpot hold.
#include "card_testing.h"
#include "layout.h"

namespace {

using namespace widget_testing;

constexpr const char* kPath = "resource//dealctrl2.scp";

class DealTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        Rows();
        ASSERT_TRUE(Build());
    }
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("dealctrl2.wad", edit);
        deal_ = std::make_unique<DealCtrl2>(&screen_, IDD_DEALCTRL);
        if (!deal_->Create(kPath)) return false;
        SeatCards* rows[5];
        for (int i = 0; i < 5; ++i)
            rows[i] = rows_[i].get();
        deal_->SetSeatCards(rows);
        deal_->Show();
        return true;
    }
    int Anima(std::uint32_t ms) {
        clock_.Advance(ms);
        return deal_->AnimaDealCard(clock_.NowMs());
    }
    // The visible flight frame of target, or -1.
    int Flying(int target) const {
        for (int i = 0; i < DealCtrl2::kMaxFrames; ++i)
            if (const Picture* f = deal_->m_pFrame[target][i].Get(); f && f->IsVisible()) return i;
        return -1;
    }
    // The turn image target's turn picture shows, or -1 while it is hidden.
    int Turning(int target) const {
        const Picture& turn = *deal_->m_pTurn[target];
        if (!turn.IsVisible()) return -1;
        for (int k = 0; k < DealCtrl2::kMaxTurnImages; ++k)
            if (turn.image == deal_->m_pTurnImage[k].Get()) return k;
        return -2;
    }
    // Runs the head card to its landing, 40 ms a step, as the frame's two actions do, and
    // places it with the special hand the frame names; what FinishHeadItem shows, or -9 when
    // the card never lands.
    int DealHead(int special = DealCtrl2::SPECIAL_NONE) {
        EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_FLY);
        for (int i = 0; i < 100; ++i)
            if (Anima(40) == DealCtrl2::ANIMA_LANDED) return deal_->FinishHeadItem(special);
        return -9;
    }

    std::unique_ptr<DealCtrl2> deal_;
};

TEST_F(DealTest, CreateBuildsTheFlightsAndTurnsAndRefusesBrokenScripts) {
    // Listed on the screen by its constructor, shown by the frame, its pictures hidden.
    EXPECT_GE(screen_.IndexOf(deal_->panel.Get()), 0);
    EXPECT_FALSE(deal_->hidden);
    for (int target = 0; target < DealCtrl2::kTargets; ++target) {
        EXPECT_EQ(deal_->FrameCount(target), mkres::kDealFrames) << target;
        EXPECT_EQ(Flying(target), -1) << target;
        EXPECT_EQ(Turning(target), -1) << target;
    }
    EXPECT_EQ(deal_->panel->Children().size(), 6u * mkres::kDealFrames + 6u);
    EXPECT_STREQ(FindWidget(IDD_DEALCTRL)->failText, "load  deal ctrl 2 fail!!");
    DealCtrl2 fresh(&screen_, IDD_DEALCTRL);
    EXPECT_FALSE(fresh.hidden);  // Create hides the panel, not the dialog

    const std::string script = ScriptOf("dealctrl2.wad");
    const std::string frames = ValueOf(script, "DEAL2_IMG");
    const std::string names = frames.substr(frames.find(' '));
    std::vector<ScriptEdit> cases =
        BrokenScripts({"GROUP", "DEAL0_IMG", "DEAL1_IMG", "DEAL2_IMG", "DEAL3_IMG", "BANKER_IMG",
                       "WASTE_IMG", "ROTATE_PIC", "ROTATE_IMG"},
                      {
                          {"DEAL2_IMG", "0" + names},  // no frame to fly through
                          {"DEAL2_IMG", "17" + names},
                          {"DEAL2_IMG", "-1" + names},
                          {"DEAL2_IMG", "8 resource/deal2_%s.bmp resource/deal2_%da.bmp"},
                          {"DEAL2_IMG", "8 resource/deal2_%d%d.bmp resource/deal2_%da.bmp"},
                          {"DEAL2_IMG", "8 resource/deal2_.bmp resource/deal2_%da.bmp"},
                          {"DEAL2_IMG", "8 resource/deal2_%d.bmp"},
                          {"ROTATE_PIC", "0 resource/turn%d.bmp resource/turn%da.bmp"},
                          {"ROTATE_PIC", "13 resource/turn%d.bmp resource/turn%da.bmp"},
                          // no ninth image
                          {"ROTATE_PIC", "9 resource/turn%d.bmp resource/turn%da.bmp"},
                          {"ROTATE_IMG", "5"},
                          {"ROTATE_IMG", "7"},
                      });
    // A list shorter than its count reads its last line again, then finds no more numbers.
    cases.push_back({"a short frame list",
                     [](std::string s) { return WithListLine(s, "WASTE_IMG", 7, "10 10"); }});
    for (const ScriptEdit& c : cases)
        EXPECT_FALSE(Build(c.edit)) << c.name;
    WriteArchive("dealctrl2.wad", {}, {"deal3_4a.bmp"});
    DealCtrl2 missing(&screen_, IDD_DEALCTRL);
    EXPECT_FALSE(missing.Create(kPath));

    // The rows: all five, or false at the first one missing.
    SeatCards* rows[5] = {rows_[0].get(), rows_[1].get(), nullptr, rows_[3].get(), rows_[4].get()};
    EXPECT_FALSE(missing.SetSeatCards(rows));
    rows[2] = rows_[2].get();
    EXPECT_TRUE(missing.SetSeatCards(rows));
}

TEST_F(DealTest, OnlyCardsWithAPlaceAreQueued) {
    const struct {
        int card, target, group;
        bool queued;
    } cases[] = {
        {0x3D, 0, 0, true},        {-1, 1, 1, true},
        {Card(0, 1), 4, 0, true},  {-1, 5, 0, true},
        {0x0E, 0, 0, false},                             // rank 14
        {0x40, 0, 0, false},                             // suit 4
        {-2, 0, 0, false},         {0x30, 0, 0, false},  // rank 0
        {Card(0, 5), 6, 0, false}, {Card(0, 5), -1, 0, false},
        {Card(0, 5), 2, 2, false},  // a seat shows groups 0 and 1
        {Card(0, 5), 3, 3, false}, {Card(0, 5), 0, -1, false},
        {Card(0, 5), 4, 1, false},  // the banker one row
        {Card(0, 5), 5, 1, false},
    };
    for (const auto& c : cases) {
        deal_->ClearDealItemList();
        deal_->AddDealItem(c.card, c.target, c.group, 7);
        deal_->AddPlacedDealItem(c.card, c.target, c.group);
        EXPECT_EQ(deal_->Items().size(), c.queued ? 2u : 0u)
            << c.card << " " << c.target << " " << c.group;
    }
    deal_->ClearDealItemList();
    deal_->AddDealItem(0x3D, 0, 0, 7);
    deal_->AddPlacedDealItem(0x3D, 0, 0);
    DealCtrl2::Item head{};
    ASSERT_TRUE(deal_->GetHeadItem(head));
    EXPECT_EQ(head.payout, 7);
    EXPECT_EQ(head.state, DealCtrl2::ITEM_QUEUED);
    EXPECT_EQ(deal_->Items().back().state, DealCtrl2::ITEM_TURN_ONLY);
    deal_->ClearDealItemList();
    EXPECT_FALSE(deal_->GetHeadItem(head));
    // Without its rows the control deals only to the waste pile.
    DealCtrl2 unbound(&screen_, IDD_DEALCTRL);
    ASSERT_TRUE(unbound.Create(kPath));
    unbound.AddDealItem(Card(0, 5), 0, 0, 0);
    unbound.AddDealItem(Card(0, 5), 4, 0, 0);
    unbound.AddDealItem(-1, 5, 0, 0);
    EXPECT_EQ(unbound.Items().size(), 1u);
}

TEST_F(DealTest, AFaceUpCardFliesTurnsAndLands) {
    ASSERT_TRUE(Build([](std::string s) {
        return WithValue(s, "DEAL1_IMG", "3 resource/deal1_%d.bmp resource/deal1_%da.bmp");
    }));
    ASSERT_EQ(deal_->FrameCount(1), 3);
    deal_->AddDealItem(Card(2, 12), 1, 0, 0);
    deal_->SetDealMsg(154);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_FLY);
    EXPECT_EQ(deal_->Items().front().state, DealCtrl2::ITEM_DEALING);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_NONE);  // the head is being dealt
    // Three flight frames, then eight turn images, each at least 40 ms after the one before.
    struct Seen {
        int result, frame, turn;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 12; ++i) {
        // Less than 40 ms after the last step nothing moves; the landing waits for nothing.
        if (i < 11) {
            EXPECT_EQ(Anima(39), 0) << i;
            EXPECT_EQ(Flying(1), i == 0 ? -1 : seen.back().frame) << i;
        }
        const int result = Anima(i < 11 ? 1 : 40);
        seen.push_back({result, Flying(1), Turning(1)});
    }
    const std::vector<Seen> want{{1, 0, -1}, {0, 1, -1}, {0, 2, -1}, {3, -1, 0},
                                 {0, -1, 1}, {0, -1, 2}, {0, -1, 3}, {0, -1, 4},
                                 {0, -1, 5}, {0, -1, 6}, {0, -1, 7}, {2, -1, -1}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(seen[i] == want[i])
            << i << ": " << seen[i].result << " " << seen[i].frame << " " << seen[i].turn;
    EXPECT_FALSE(deal_->IsRunning());
    EXPECT_EQ(Anima(40), 0);
    // The turn lay over the card's slot; the card lands there.
    Point aim{};
    rows_[1]->GetCardScreenPos(0, 0, aim.x, aim.y);
    EXPECT_EQ(At(deal_->m_pTurn[1].Get()), aim);
    EXPECT_TRUE(rows_[1]->m_Cards[0].empty());
    EXPECT_EQ(deal_->FinishHeadItem(), DealCtrl2::SPECIAL_NONE);
    EXPECT_EQ(rows_[1]->m_Cards[0], (std::vector<int>{Card(2, 12)}));
    EXPECT_TRUE(rows_[1]->CardPicture(0, 0)->IsVisible());
    // The queue reports its end once; the message stays for the frame to take.
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_DONE);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_NONE);
    EXPECT_EQ(deal_->GetDealMsg(), 154);
    EXPECT_EQ(deal_->GetLastSeat(), 1);
    EXPECT_EQ(deal_->GetLastGroup(), 0);
}

TEST_F(DealTest, AFaceDownCardAndTheBurnAreNeverTurned) {
    for (int target : {4, 5}) {
        deal_->AddDealItem(-1, target, 0, 0);
        ASSERT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_FLY);
        std::vector<int> results;
        int result = 0;
        for (int i = 0; i < 20 && result != DealCtrl2::ANIMA_LANDED; ++i) {
            result = Anima(40);
            results.push_back(result);
            EXPECT_EQ(Turning(target), -1);
        }
        // Eight frames (1, then 0s), the skipped turn (0), the landing (2).
        std::vector<int> want(9, 0);
        want[0] = 1;
        want.push_back(2);
        EXPECT_EQ(results, want) << target;
        deal_->FinishHeadItem();
        EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_DONE);
    }
    EXPECT_EQ(rows_[4]->m_Cards[0], (std::vector<int>{-1}));
    EXPECT_EQ(rows_[4]->CardPicture(0, 0)->image, pool_[POOL_MIDDLEBACK]);
}

TEST_F(DealTest, ACardOnTheTableTurnsAfterItsWait) {
    Deal(*rows_[4], {Card(2, 10)});  // the hidden card already left the banker's list
    deal_->AddPlacedDealItem(Card(2, 2), 4, 0);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_TURN);
    Point aim{};
    rows_[4]->GetCardScreenPos(0, 1, aim.x, aim.y);
    EXPECT_EQ(At(deal_->m_pTurn[4].Get()), (Point{aim.x - 20, aim.y - 20}));
    EXPECT_EQ(deal_->GetStep(), DealCtrl2::STEP_WAIT);
    EXPECT_EQ(Anima(1999), 0);
    EXPECT_EQ(deal_->GetStep(), DealCtrl2::STEP_WAIT);
    EXPECT_EQ(Anima(1), 0);
    EXPECT_EQ(deal_->GetStep(), DealCtrl2::STEP_TURN);
    EXPECT_EQ(Anima(0), 3);  // at once: the wait was longer than a step
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(Anima(40), 0);
    EXPECT_EQ(Anima(40), 2);
    deal_->FinishHeadItem();
    EXPECT_EQ(rows_[4]->m_Cards[0], (std::vector<int>{Card(2, 10), Card(2, 2)}));
}

TEST_F(DealTest, TheTurnOfSeat0sSecondHandAimsAtItsFirstCard) {
    Deal(*rows_[0], {Card(0, 8)}, {Card(1, 8), Card(1, 3)});
    deal_->AddDealItem(Card(2, 5), 0, 1, 0);
    deal_->UpdateDealItemList();
    Point first{}, third{};
    rows_[0]->GetCardScreenPos(1, 0, first.x, first.y);
    rows_[0]->GetCardScreenPos(1, 2, third.x, third.y);
    EXPECT_EQ(At(deal_->m_pTurn[0].Get()), (Point{first.x, third.y}));
    // Another seat aims at the slot itself.
    Deal(*rows_[2], {Card(0, 8)}, {Card(1, 8), Card(1, 3)});
    deal_->ClearDealItemList();
    deal_->AddDealItem(Card(2, 5), 2, 1, 0);
    deal_->UpdateDealItemList();
    rows_[2]->GetCardScreenPos(1, 2, third.x, third.y);
    EXPECT_EQ(At(deal_->m_pTurn[2].Get()), third);
}

// A landed card goes into its row, which shows the special hand the frame names for it; the
// jackpot's card stays at the head of the queue.
TEST_F(DealTest, ALandedCardShowsTheSpecialHandItIsGiven) {
    const struct {
        int place;
        int special;
    } cases[] = {
        {0, DealCtrl2::SPECIAL_NONE},      {1, DealCtrl2::SPECIAL_SEVENS},
        {2, DealCtrl2::SPECIAL_SPADES},    {3, DealCtrl2::SPECIAL_FIVE},
        {0, DealCtrl2::SPECIAL_BLACKJACK}, {1, DealCtrl2::SPECIAL_JACKPOT},
        {4, DealCtrl2::SPECIAL_BLACKJACK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.special * 10 + c.place);
        deal_->ClearDealItemList();
        SeatCards& row = *rows_[c.place];
        row.ClearHand();
        deal_->AddDealItem(Card(1, 13), c.place, 0, 300, 1);
        EXPECT_EQ(DealHead(c.special), c.special);
        EXPECT_EQ(row.m_Cards[0], (std::vector<int>{Card(1, 13)}));
        EXPECT_EQ(row.EffectState() == 0, c.special >= 0 && c.special <= 3);
        EXPECT_EQ(deal_->Items().front().state, c.special == DealCtrl2::SPECIAL_JACKPOT
                                                    ? DealCtrl2::ITEM_HELD
                                                    : DealCtrl2::ITEM_PLACED);
    }
    // The waste pile takes the card and shows nothing; an empty queue has nothing to place.
    deal_->ClearDealItemList();
    deal_->AddDealItem(Card(0, 1), 5, 0, 0);
    EXPECT_EQ(DealHead(DealCtrl2::SPECIAL_BLACKJACK), DealCtrl2::SPECIAL_NONE);
    deal_->ClearDealItemList();
    EXPECT_EQ(deal_->FinishHeadItem(DealCtrl2::SPECIAL_BLACKJACK), DealCtrl2::SPECIAL_NONE);
}

TEST_F(DealTest, TheJackpotHoldsTheDealUntilItIsReleased) {
    rows_[1]->AddCard(0, 0x31);
    rows_[1]->SetJackpot();
    deal_->AddDealItem(0x3B, 1, 0, 0);
    deal_->AddDealItem(Card(0, 9), 2, 0, 0);
    ASSERT_EQ(DealHead(DealCtrl2::SPECIAL_JACKPOT), DealCtrl2::SPECIAL_JACKPOT);
    deal_->ArmJackpot();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_NONE);
        EXPECT_EQ(Anima(40), DealCtrl2::ANIMA_JACKPOT);
    }
    deal_->ReleaseJackpot();
    EXPECT_FALSE(deal_->IsRunning());
    EXPECT_EQ(deal_->GetStep(), DealCtrl2::STEP_END);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_NEXT);
    EXPECT_EQ(DealHead(), DealCtrl2::SPECIAL_NONE);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_DONE);
    // Released outside the hold, nothing changes.
    deal_->ReleaseJackpot();
    EXPECT_EQ(deal_->GetStep(), DealCtrl2::STEP_END);
}

TEST_F(DealTest, CardsWithoutRoomAreRefusedAndTheDealGoesOn) {
    // A hand holding five cards takes no sixth: refused before it flies, and the queue ends.
    for (int i = 0; i < 5; ++i)
        rows_[3]->AddCard(0, Card(0, 1 + i));
    deal_->AddDealItem(Card(2, 9), 3, 0, 0);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_DONE);
    EXPECT_FALSE(deal_->IsRunning());
    EXPECT_EQ(rows_[3]->m_Cards[0].size(), 5u);
    // With more cards behind it, the next one flies at once.
    deal_->AddDealItem(Card(2, 9), 3, 0, 0);
    deal_->AddDealItem(Card(2, 9), 2, 1, 0);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_FLY);
    EXPECT_EQ(deal_->CurrentTarget(), 2);
    EXPECT_EQ(deal_->Items().size(), 1u);
}

TEST_F(DealTest, ACardInFlightWhenTheQueueIsClearedPlacesNothingNew) {
    deal_->AddDealItem(Card(0, 9), 0, 0, 0);
    deal_->UpdateDealItemList();
    for (int i = 0; i < 3; ++i)
        Anima(40);
    // A new deal clears the queue while the old card is still in the air.
    deal_->ClearDealItemList();
    deal_->AddDealItem(Card(1, 9), 1, 0, 0);
    int result = 0;
    for (int i = 0; i < 30 && result != DealCtrl2::ANIMA_LANDED; ++i)
        result = Anima(40);
    ASSERT_EQ(result, DealCtrl2::ANIMA_LANDED);
    EXPECT_EQ(deal_->FinishHeadItem(), DealCtrl2::SPECIAL_NONE);
    EXPECT_TRUE(rows_[1]->m_Cards[0].empty());
    EXPECT_TRUE(rows_[0]->m_Cards[0].empty());  // the cleared card is gone with its deal
    EXPECT_EQ(deal_->Items().front().state, DealCtrl2::ITEM_QUEUED);
    EXPECT_EQ(DealHead(), DealCtrl2::SPECIAL_NONE);
    EXPECT_EQ(rows_[1]->m_Cards[0], (std::vector<int>{Card(1, 9)}));
}

TEST_F(DealTest, CompleteAllPutsEveryWaitingCardInPlace) {
    deal_->AddDealItem(-1, 5, 0, 0);
    deal_->AddDealItem(Card(0, 9), 0, 0, 0);
    deal_->AddDealItem(Card(1, 9), 1, 1, 0);
    deal_->AddDealItem(Card(2, 9), 4, 0, 0);
    deal_->SetDealMsg(154);
    EXPECT_EQ(DealHead(), DealCtrl2::SPECIAL_NONE);  // the burn has landed
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_NEXT);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_FLY);
    deal_->CompleteAllDealItem();
    EXPECT_TRUE(deal_->Items().empty());
    EXPECT_EQ(deal_->GetDealMsg(), 154);
    EXPECT_EQ(rows_[0]->m_Cards[0], (std::vector<int>{Card(0, 9)}));
    EXPECT_EQ(rows_[1]->m_Cards[1], (std::vector<int>{Card(1, 9)}));
    EXPECT_EQ(rows_[4]->m_Cards[0], (std::vector<int>{Card(2, 9)}));
    EXPECT_TRUE(rows_[0]->CardPicture(0, 0)->IsVisible());
    // The card that was in the air lands on nothing.
    int result = 0;
    for (int i = 0; i < 30 && result != DealCtrl2::ANIMA_LANDED; ++i)
        result = Anima(40);
    EXPECT_EQ(deal_->FinishHeadItem(), DealCtrl2::SPECIAL_NONE);
    EXPECT_EQ(rows_[0]->m_Cards[0].size(), 1u);
    EXPECT_EQ(deal_->UpdateDealItemList(), DealCtrl2::UPDATE_NONE);
}

TEST_F(DealTest, GoldenPictures) {
    Deal(*rows_[0], {Card(0, 1)});
    Deal(*rows_[1], {Card(1, 10)});
    Deal(*rows_[4], {Card(3, 12)});
    // A card in the air to seat 2, and one turning over seat 0's second slot.
    deal_->AddDealItem(Card(2, 5), 0, 0, 0);
    deal_->UpdateDealItemList();
    for (int i = 0; i < 8 + 4; ++i)
        Anima(40);
    EXPECT_EQ(Turning(0), 3);
    EXPECT_EQ(CompareGolden("cards_turning", screen_), "");
    while (Anima(40) != DealCtrl2::ANIMA_LANDED) {
    }
    deal_->FinishHeadItem();
    deal_->UpdateDealItemList();
    deal_->AddDealItem(Card(2, 6), 2, 0, 0);
    deal_->UpdateDealItemList();
    for (int i = 0; i < 4; ++i)
        Anima(40);
    EXPECT_EQ(Flying(2), 3);
    EXPECT_EQ(CompareGolden("cards_flying", screen_), "");
}

}  // namespace
