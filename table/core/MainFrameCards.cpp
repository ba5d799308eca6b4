// The cards at the frame: the deal and its acknowledgement once its last card has landed, the
// cards of hits, splits and doubles, the special hands as the cards land, the banker's voice as
// each place's hand grows, the split's move and the banker's collect at the end of a round.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

namespace {

// Tick interval given to AddTimedAction for the split move, which AnimaSplit drives.
constexpr std::uint16_t kCardActionGap = 40;
// Tick interval for BankerRelayoutTick, the banker row's collect at the end of a round.
constexpr std::uint16_t kBankerRelayoutGap = 80;

// The banker's voice lines (Part of its dealer set) for the hands of the deal.
enum BankerLine : int {
    LINE_BANKER_BLACKJACK = 5,
    LINE_BANKER_TWO_UNDER_17 = 10,
    LINE_BANKER_UNDER_17 = 11,
    LINE_BANKER_21 = 12,
    LINE_BANKER_BUST = 13,
    LINE_ACE = 14,
    LINE_BUST = 35,
    LINE_BLACKJACK = 36,
    LINE_FIVE_CARDS = 37,
    LINE_SEVENS = 38,
};

// A face-down card has no rank to read, so it is never taken for an ace.
bool IsAce(CardCode card) {
    return card != kFaceDownCard && CardRank(card) == 1;
}

}  // namespace

// ---- The deal ----

void CMainFrame::OnDealCard(const GameMessage& message) {
    // A message that fails to parse is dropped with no effect on the table.
    auto deal = ScDealCard::Parse(message);
    if (!deal) return;
    const ScDealCard& m = *deal;
    // A jackpot win rolls into its seat's money as the winning card lands, when a display and
    // a deal are there to roll it.
    const Deal taken = TakeDealCard(m, m_pJPDlg.Get() && m_pDealCtrl.Get());
    // When TakeDealCard reports nothing dealt, nothing is queued and no answer is sent.
    if (!taken.dealt) return;
    if (taken.jackpotWin) DealJackpotWin(m);
    // The deal control's list is cleared first, so items left from an earlier message don't join
    // this deal.
    if (DealCtrl2* dealCtrl = m_pDealCtrl.Get()) {
        dealCtrl->ClearDealItemList();
        dealCtrl->AddDealItem(-1, 5, 0, 0);  // the burn card
    }
    // Cards are queued in dealing order. Each seat's and group's first card comes first, then the
    // banker's first, then the second round in the same way. handCards is the size the hand has
    // once that card lands (1 in round 0, 2 in round 1), and AnnounceCard later cuts the hand to
    // that size. A group holding one card is skipped in round 1 by the size check.
    for (std::size_t round = 0; round < 2; ++round) {
        const int cards = static_cast<int>(round) + 1;
        for (int seat = 0; seat < 4; ++seat)
            for (int group = 0; group < HandRecord::kGroups; ++group)
                if (m.hands[seat].group[group].size() > round)
                    QueueCard(m.hands[seat].group[group][round], seat, group, 0, SC_DEALCARD,
                              cards);
        // The banker's place has a single group, so only group 0 is dealt to it.
        if (m.hands[kBankerSeat].group[0].size() > round)
            QueueCard(m.hands[kBankerSeat].group[0][round], kBankerSeat, 0, 0, SC_DEALCARD, cards);
    }
    ShowBanker(BankerDlg::STATE_DEAL, 0);
    PlayBankerSound(1);
    // With a non-empty queue this waits for UpdateDealCtrl2's UPDATE_DONE; otherwise the deal is
    // answered here at once.
    AwaitDeal(SC_DEALCARD, -1, -1);
}

// Marks the winner's row, shows the amount on the jackpot display and hides its seat lines; at a
// one-player table the formatted win report is also sent.
void CMainFrame::DealJackpotWin(const ScDealCard& m) {
    IfLoaded(m_pSeatCards[m.winnerSeat], &SeatCards::SetJackpot);
    if (m_pJPDlg.Get()) {
        m_pJPDlg->SetAmount(m.winnerSeat, m.jackpotAmount);
        m_pJPDlg->HideSeatLines();
    }
    if (g_ServerInfo.IsOnePlayerTable() &&
        FormatJackpotWin(m_StrBuf, m.winnerFreeid, m.jackpotAmount, m.winnerSeat,
                         NameOf(m.winnerFreeid)))
        SendToServer();
}

// A finish-deal message ends the deal at once: the banker dialog is hidden and every queued card
// is completed.
void CMainFrame::OnFinishDeal(const GameMessage&) {
    HideBanker();
    FinishDeal();
}

void CMainFrame::FinishDeal() {
    int msg = 0;
    // CompleteAllDealItem lands every queued card now. The stored message is read before it is
    // cleared, so the reply still goes for that message, with seat and group -1.
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->CompleteAllDealItem();
        msg = deal->GetDealMsg();
        deal->ClearDealMsg();
    }
    DealComplete(msg, -1, -1);
}

// Every dealt message is answered here, whether its queue landed, was finished early or was
// answered at once. DealLanded is told first, then the reply for the message is formatted and
// sent; any other id, SC_BANKER_ACTION among them, sends nothing.
void CMainFrame::DealComplete(int messageId, int seat, int group) {
    DealLanded(messageId);
    const int own = GetMySeat();
    bool formatted = false;
    switch (messageId) {
        case SC_DEALCARD:
            formatted = FormatFinishDeal(m_StrBuf, own);
            break;
        case SC_HIT:
            formatted = FormatHitReply(m_StrBuf, own);
            break;
        case SC_SPLIT:
            formatted = FormatSplitReply(m_StrBuf, own);
            break;
        case SC_HIT_STAND:
            formatted = FormatHitStandReply(m_StrBuf, own);
            break;
        case SC_DOUBLE:
            formatted = FormatDoubleReply(m_StrBuf, own);
            break;
        default:
            break;
    }
    if (formatted) SendToServer();
    // Only hits and doubles check the hand for a bust, five cards or three sevens; a split's hits
    // arrive as SC_HIT with group -1.
    if (messageId == SC_HIT || messageId == SC_DOUBLE) CheckHandEnd(seat, group);
}

void CMainFrame::AwaitDeal(int messageId, int seat, int group) {
    // The deal control answers when its queue has landed. Without it the cards are in place,
    // and a message whose every card was refused leaves nothing to land: answered now.
    DealCtrl2* deal = m_pDealCtrl.Get();
    // A non-empty queue will reach UPDATE_DONE, which calls DealComplete; answering here too would
    // send the reply twice.
    if (deal && !deal->Items().empty()) return;
    // The message id that QueueCard stored is cleared because this message is answered now.
    if (deal) deal->ClearDealMsg();
    DealComplete(messageId, seat, group);
}

// With a deal control, the card joins its animated queue and messageId is set again on each call
// for the final answer. Without one, the card is added straight to the place's row and redrawn. A
// place that is neither the banker nor a player seat is dropped.
void CMainFrame::QueueCard(int card, int place, int group, int payout, int messageId,
                           int handCards) {
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->AddDealItem(card, place, group, payout, handCards);
        deal->SetDealMsg(messageId);
        return;
    }
    SeatCards* row = place == kBankerSeat  ? m_pBankerCards.Get()
                     : IsPlayerSeat(place) ? m_pSeatCards[place].Get()
                                           : nullptr;
    if (!row) return;
    row->AddCard(group, card);
    row->Refresh();
    row->RefreshAll();
}

void CMainFrame::OnHandCard(const GameMessage&) {
    TakeHandCard();
}

// Timed action run every kQuickGap. It advances the deal control's queue one step and reacts to
// what that step did. It finishes only when there is no deal control.
std::uint16_t CMainFrame::UpdateDealCtrl2(std::uint32_t, std::uint16_t) {
    DealCtrl2* deal = m_pDealCtrl.Get();
    if (!deal) return TIMEDACTION_FINISHED;
    switch (deal->UpdateDealItemList()) {
        // A card starting its flight takes one card off the shoe count in the exit dialog.
        case DealCtrl2::UPDATE_FLY:
            PlaySound(SND_DEAL);
            IfLoaded(m_pExitDlg, &ExitDlg::SubtractOneShoe);
            break;
        case DealCtrl2::UPDATE_TURN:
            PlaySound(SND_DEAL);
            break;
        // A card reaching its row is voiced with its hand cut at handCards, so the hand is read
        // card by card as it grows.
        case DealCtrl2::UPDATE_NEXT:
            AnnounceCard(deal->GetLastSeat(), deal->GetLastGroup(), deal->GetLastHandCards());
            break;
        // The queue is done. The message, place, group and landed count are read before
        // ClearDealMsg. The shoe display is then set from the round's unused count, the hand gets
        // its closing line, and the message is answered.
        case DealCtrl2::UPDATE_DONE: {
            const int message = deal->GetDealMsg();
            const int place = deal->GetLastSeat(), group = deal->GetLastGroup();
            const int landed = deal->GetLastHandCards();
            deal->ClearDealMsg();
            if (m_pExitDlg.Get() && IsShoeCount(Round().m_UnUsedSize))
                m_pExitDlg->SetShoe(Round().m_UnUsedSize);
            AnnounceClosing(place, group, landed);
            DealComplete(message, place, group);
            break;
        }
        default:
            break;
    }
    return TIMEDACTION_RUNNING;
}

// Drives the head item's card animation on the deal control. A sound plays on the first frame and
// another when the card turns face up; the special-hand check runs once the card lands.
std::uint16_t CMainFrame::SpecialHandEffect(std::uint32_t now, std::uint16_t) {
    DealCtrl2* deal = m_pDealCtrl.Get();
    if (!deal) return TIMEDACTION_FINISHED;
    switch (deal->AnimaDealCard(now)) {
        case DealCtrl2::ANIMA_FIRST_FRAME:
            PlaySound(SND_DEAL);
            break;
        case DealCtrl2::ANIMA_FACE:
            PlaySound(SND_FACE);
            break;
        case DealCtrl2::ANIMA_LANDED:
            CardLanded(*deal);
            break;
        default:
            break;
    }
    return TIMEDACTION_RUNNING;
}

// The round's SpecialHand sees only the cards landed so far, cut at the item's handCards.
// FinishHeadItem takes that result and returns the special the control shows. SPECIAL_NONE and the
// banker's place stop here.
void CMainFrame::CardLanded(DealCtrl2& deal) {
    DealCtrl2::Item item{};
    if (!deal.GetHeadItem(item)) return;
    // The round's hand up to the landed card tells its special hand; the deal control shows it.
    const int special =
        deal.FinishHeadItem(Round().SpecialHand(item.target, item.group, item.handCards));
    if (special == SPECIAL_NONE || !IsPlayerSeat(item.target)) return;
    const int seat = item.target, group = item.group;
    // The banker pays a special hand at once: its chips slide to the seat, and the money shows
    // when they arrive (at once when no chips move).
    auto payNow = [&] {
        ChipDlg* chips = m_pChipDlg.Get();
        const bool chipsMove = chips && item.payout > 0;
        PaySpecialHand(seat, group, special, chipsMove);
        if (chipsMove) {
            chips->SetAnimaChip_B2P(seat, group, item.payout, -1);
            AddTimedAction(&CMainFrame::AnimaChip_B2P, kChipGap, 3);
        }
    };
    switch (special) {
        // A plain blackjack only plays its sound here; spades, sevens and five cards are paid at
        // once, and a jackpot hand goes to StartJackpotWin instead.
        case SPECIAL_BLACKJACK:
            PlayEffectSound(0, SND_SBJ);
            break;
        case SPECIAL_SPADES:
            payNow();
            PlayEffectSound(0, SND_BBJ);
            break;
        case SPECIAL_SEVENS:
            payNow();
            PlayEffectSound(0, SND_777);
            break;
        case SPECIAL_FIVE:
            payNow();
            PlayEffectSound(0, SND_PASS5);
            break;
        case SPECIAL_JACKPOT:
            StartJackpotWin(deal, seat);
            break;
        default:
            break;
    }
}

// ---- Hits, splits and doubles ----

void CMainFrame::OnHit(const GameMessage& m) {
    auto h = ScHit::Parse(m);
    if (!h) return;
    // TakeHit runs before Count is read, so handCards is the count the round holds after the hit.
    TakeHit(*h);
    if (IsPlayerSeat(h->seat) && IsPlayedGroup(h->group))
        QueueCard(h->card, h->seat, h->group, h->specialAmount, m.Id(),
                  Round().m_Hands[h->seat].Count(h->group));
    // The turn stops before the card is awaited. The answer comes from AwaitDeal now or later from
    // the deal control's UPDATE_DONE.
    StopTurn();
    AwaitDeal(m.Id(), h->seat, h->group);
}

void CMainFrame::OnHitSplit(const GameMessage& m) {
    auto h = ScHitSplit::Parse(m);
    if (!h) return;
    const bool splitAces = TakeHitSplit(*h);
    // Each split hand gets one card. Both are queued under SC_HIT, so the reply sent is a hit
    // reply.
    if (IsPlayerSeat(h->seat)) {
        QueueCard(h->card0, h->seat, 0, 0, SC_HIT, Round().m_Hands[h->seat].Count(0));
        QueueCard(h->card1, h->seat, 1, 0, SC_HIT, Round().m_Hands[h->seat].Count(1));
    }
    StopTurn();
    // Split aces take no further card.
    if (splitAces) {
        CloseGroup(h->seat, 0, SC_HIT_SPLIT);
        CloseGroup(h->seat, 1, SC_HIT_SPLIT);
    }
    AwaitDeal(SC_HIT, h->seat, -1);
}

// A split answers only after the card move: StartSplit replies at once when the seat has no row,
// and otherwise AnimaSplit replies when the move reports 2.
void CMainFrame::OnSplit(const GameMessage& m) {
    auto s = ScSplit::Parse(m);
    if (!s) return;
    TakeSplit(*s);
    if (m_pChipDlg.Get() && IsPlayerSeat(s->seat)) {
        // The new split hand's chips copy the seat's bet before the row is redrawn.
        m_pChipDlg->CopyBetToSplit(s->seat);
        m_pChipDlg->RefreshChip(s->seat);
    }
    StopTurn();
    // The second card moves to the new hand; the move's end answers.
    StartSplit(s->seat, s->group);
}

// A double queues its one card, then closes the group at once, since the group takes no further
// card. The doubled bet replaces the group's chip amount. The action bubble shows even when the
// seat has no played hand.
void CMainFrame::OnDouble(const GameMessage& m) {
    auto d = ScDouble::Parse(m);
    if (!d) return;
    TakeDouble(*d);
    const bool hand = IsPlayerSeat(d->seat) && IsPlayedGroup(d->group);
    if (hand)
        QueueCard(d->card, d->seat, d->group, d->specialAmount, SC_DOUBLE,
                  Round().m_Hands[d->seat].Count(d->group));
    StopTurn();
    CloseGroup(d->seat, d->group, SC_DOUBLE);
    if (hand && m_pSeatCards[d->seat].Get()) m_pSeatCards[d->seat]->ShowTell(2);
    if (hand && m_pChipDlg.Get()) {
        m_pChipDlg->SetMoney(d->seat, d->group, d->doubledBet);
        m_pChipDlg->RefreshChip(d->seat);
    }
    ShowActionBubble(d->seat, "加倍");
    AwaitDeal(SC_DOUBLE, d->seat, d->group);
}

// Runs after a hit or double lands. A hand whose totals both pass 21 busts: its cards are cleared
// and its whole chip amount slides to the banker. A five-card or triple-seven hand that hasn't
// bust is cleared too, but no chips move.
void CMainFrame::CheckHandEnd(int seat, int group) {
    if (!IsPlayerSeat(seat) || !IsPlayedGroup(group)) return;
    int hard = 0, soft = 0;
    const Hand hand = Round().m_Hands[seat].Cards(group);
    HandTotal(hand, hard, soft);
    SeatCards* row = m_pSeatCards[seat].Get();
    if (hard > 21 && soft > 21) {
        plat::Trace("seat %d group %d busts", seat, group);
        if (row) row->InitAnimaClean(plat::NowMs(), 0);
        if (ChipDlg* chips = m_pChipDlg.Get()) {
            chips->SetAnimaChip_P2B(seat, group, chips->Money(seat, group), -1);
            AddTimedAction(&CMainFrame::AnimaChip_P2B, kChipGap, 3);
        }
    } else {
        if ((hand.size() == 5 || IsTripleSeven(hand)) && row) row->InitAnimaClean(plat::NowMs(), 0);
    }
    // Split cards are reset for every played hand checked, whether it bust or not.
    if (row) row->ResetSplitCards();
}

void CMainFrame::StartSplit(int seat, int group) {
    SeatCards* row = IsPlayerSeat(seat) ? m_pSeatCards[seat].Get() : nullptr;
    if (!row) {
        // Nothing moves: the split is answered at once.
        if (FormatSplitReply(m_StrBuf, GetMySeat())) SendToServer();
        return;
    }
    // A played group becomes the row's current group before the move starts.
    if (IsPlayedGroup(group)) row->SetCurrGroup(group);
    row->InitanimaSplit(plat::NowMs());
    AddTimedAction(&CMainFrame::AnimaSplit, kCardActionGap, 3);
}

std::uint16_t CMainFrame::AnimaSplit(std::uint32_t now, std::uint16_t) {
    // The moving row is not stored, so every row is asked. The first row to report 2 sends the
    // split reply and ends the action.
    for (auto& row : m_pSeatCards)
        if (row.Get() && row->AnimaSplit(now) == 2) {
            if (FormatSplitReply(m_StrBuf, GetMySeat())) SendToServer();
            return TIMEDACTION_FINISHED;
        }
    return TIMEDACTION_RUNNING;
}

// A group a seat's message closed: its total shows alone from now on.
void CMainFrame::CloseGroup(int seat, int group, int message) {
    // Bounds are checked against SeatCards::kGroups because the status array belongs to the row.
    if (!IsPlayerSeat(seat) || group < 0 || group >= SeatCards::kGroups) return;
    if (SeatCards* row = m_pSeatCards[seat].Get()) row->m_GroupStatus[group] = message;
}

// ---- The banker's cards ----

void CMainFrame::TurnBankerCard(int card) {
    // The hidden card leaves the banker's row; the turned card takes its slot when it lands.
    // The pictures stay until the turn starts, so the back shows through the wait.
    if (SeatCards* banker = m_pBankerCards.Get()) {
        std::vector<CardCode>& cards = banker->m_Cards[0];
        // Only a face-down card at the end is removed, so a row whose last card is already turned
        // is left as it is.
        if (!cards.empty() && cards.back() == kFaceDownCard) cards.pop_back();
    }
    // The round's count is passed as handCards, so the banker's announcements read the hand up to
    // and including this card.
    const int cards = Round().m_Hands[kBankerSeat].Count(0);
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->AddPlacedDealItem(card, kBankerSeat, 0, cards);
        // DealComplete sends no reply for SC_BANKER_ACTION; the id only routes the landing to the
        // announcements.
        deal->SetDealMsg(SC_BANKER_ACTION);
    } else {
        QueueCard(card, kBankerSeat, 0, 0, SC_BANKER_ACTION, cards);
    }
}

// The banker's row is cleared at the end of a round. BankerRelayoutTick runs until the clean
// animation reports 2 or the row is gone.
void CMainFrame::CollectBankerCards() {
    if (!m_pBankerCards.Get()) return;
    m_pBankerCards->InitAnimaClean(plat::NowMs(), 0);
    AddTimedAction(&CMainFrame::BankerRelayoutTick, kBankerRelayoutGap, 3);
}

std::uint16_t CMainFrame::BankerRelayoutTick(std::uint32_t now, std::uint16_t) {
    SeatCards* banker = m_pBankerCards.Get();
    if (!banker || banker->AnimaClean(now) == 2) return TIMEDACTION_FINISHED;
    return TIMEDACTION_RUNNING;
}

// ---- What the banker says ----

Hand CMainFrame::PlaceHand(int place, int group, int landed) const {
    // An out-of-range place or group gives an empty hand, which both announcers treat as nothing
    // to say.
    if (place < 0 || place > kBankerSeat || group < 0 || group >= HandRecord::kGroups) return {};
    const CardGroup& cards = Round().m_Hands[place].group[group];
    // landed cuts the hand. With four cards held and landed 2, only the first two are read. A
    // negative landed reads none, and a value above the size is clamped to it.
    const std::size_t count = landed < 0 ? 0 : static_cast<std::size_t>(landed);
    return Hand(cards.data(), std::min(count, cards.size()));
}

// The banker's two cards, the second turned up: blackjack, 17..20 or up to 16.
void CMainFrame::AnnounceBankerPair(Hand hand) {
    const int total = HandBestTotal(hand);
    if (IsBlackjack(hand)) {
        ShowBanker(BankerDlg::STATE_BLACKJACK, 4);
        PlayBankerSound(LINE_BANKER_BLACKJACK);
    } else if (total >= 17 && total <= 20) {
        ShowBanker(BankerDlg::STATE_POINT, total);
        PlayBankerSound(26 - total);  // lines 9, 8, 7, 6 for 17, 18, 19, 20
    } else if (total <= 16) {
        ShowBanker(BankerDlg::STATE_HIT, total);
        PlayBankerSound(LINE_BANKER_TWO_UNDER_17);
    }
}

// Banker: one card is voiced as an ace or as its number, and two cards are voiced as a pair only
// once the second is face up. Player: two cards say blackjack unless the seat's second group
// starts with an ace; three or more cards say bust above 21, otherwise the total.
void CMainFrame::AnnounceCard(int place, int group, int landed) {
    const Hand hand = PlaceHand(place, group, landed);
    const int total = HandBestTotal(hand);
    if (hand.empty()) return;
    if (place == kBankerSeat) {
        if (hand.size() == 1)
            IsAce(hand[0]) ? PlayBankerSound(LINE_ACE) : PlayBankerNumSound(total);
        else if (hand.size() == 2 && hand[1] != kFaceDownCard)
            AnnounceBankerPair(hand);
        return;
    }
    if (!IsPlayerSeat(place)) return;
    if (hand.size() == 1) {
        IsAce(hand[0]) ? PlayBankerSound(LINE_ACE) : PlayBankerNumSound(total);
    } else if (hand.size() == 2) {
        // A blackjack after split aces counts as 21.
        const Hand second = Round().m_Hands[place].Cards(1);
        const bool splitAces = !second.empty() && IsAce(second[0]);
        IsBlackjack(hand) && !splitAces ? PlayBankerSound(LINE_BLACKJACK)
                                        : PlayBankerNumSound(total);
    } else {
        total > 21 ? PlayBankerSound(LINE_BUST) : PlayBankerNumSound(total);
    }
}

// Runs once the whole queue has landed, for the last card's place. For three or more banker cards,
// the dialog and voice follow the total: up to 16 means hit again, over 21 bust, then 21, and
// otherwise 17..20 through the same 26 - total lines. A player's hand is checked for bust first,
// then three sevens, then five cards under 22.
void CMainFrame::AnnounceClosing(int place, int group, int landed) {
    const Hand hand = PlaceHand(place, group, landed);
    const int total = HandBestTotal(hand);
    if (hand.empty()) return;
    if (place == kBankerSeat) {
        if (hand.size() == 2 && hand[1] != kFaceDownCard) {
            AnnounceBankerPair(hand);
        } else if (hand.size() >= 3) {
            if (total <= 16) {
                ShowBanker(BankerDlg::STATE_HITAGAIN, total);
                PlayBankerSound(LINE_BANKER_UNDER_17);
            } else if (total > 21) {
                ShowBanker(BankerDlg::STATE_OVER21, total);
                PlayBankerSound(LINE_BANKER_BUST);
            } else if (total == 21) {
                ShowBanker(BankerDlg::STATE_21, 21);
                PlayBankerSound(LINE_BANKER_21);
            } else {
                ShowBanker(BankerDlg::STATE_POINT, total);
                PlayBankerSound(26 - total);
            }
        }
        return;
    }
    if (!IsPlayerSeat(place)) return;
    if (total >= 22)
        PlayBankerSound(LINE_BUST);
    else if (IsTripleSeven(hand))
        PlayBankerSound(LINE_SEVENS);
    else if (IsFiveCardUnder22(hand))
        PlayBankerSound(LINE_FIVE_CARDS);
    else
        PlayBankerNumSound(total);
}

// ---- The card rows and the deal control ----

void CMainFrame::LoadMiddlePool(WadFile* archive) {
    // Each pool picture loads its colour and alpha files from the archive into its shared slot.
    for (int p : {POOL_MIDDLE, POOL_MIDDLE_GREY, POOL_MIDDLEBACK_GREY, POOL_MIDDLEBACK}) {
        const PictureFiles names = PoolPicture(p);
        LoadShared(m_pPoolPic[p], archive, names.colour, names.alpha);
    }
}

void CMainFrame::LoadJackpotPool(WadFile* archive) {
    for (int p : {POOL_JACKPOT, POOL_JACKPOT_GREY}) {
        const PictureFiles names = PoolPicture(p);
        LoadShared(m_pPoolPic[p], archive, names.colour, names.alpha);
    }
}

// The seat cards' tables. Nothing here is reported: a missing script or picture ends the
// reading, and what was loaded stays.
void CMainFrame::LoadSeatCardsRes() {
    std::string error;
    if (!m_SeatCardPics.Load(kSeatCardResArchive, error))
        plat::Trace("seat-card pictures: %s", error.c_str());
}

// The rows must exist before LoadDealCtrl2, which refuses to run without all four seat rows. Seat
// ids count down, so seat 2 takes IDD_SEATCARDS0 - 2. A failed seat stops the rest, so the banker
// row and SeatCardsTick are skipped as well.
void CMainFrame::LoadSeatCards() {
    LoadSeatCardsRes();
    Image* pool[POOL_COUNT];
    for (int p = 0; p < POOL_COUNT; ++p)
        pool[p] = m_pPoolPic[p].Get();
    const SeatCardPictures tables = m_SeatCardPics.Tables();
    // Each failed build is reported and its holder dropped, so a half-created row is never kept.
    auto build = [&](OwnedPtr<SeatCards>& holder, int id, bool banker) {
        holder.Assign(new SeatCards(m_pScreen.Get(), id));
        holder->SetBanker(banker);
        holder->SetResources(pool);
        holder->SetResourceTables(tables);
        const char* path = WidgetPath(id);
        if (banker ? holder->CreateBanker(path) : holder->Create(path)) return true;
        ReportLoadFailure(id);
        DropWidget(holder);
        return false;
    };
    for (int seat = 0; seat < 4; ++seat) {
        if (!build(m_pSeatCards[seat], IDD_SEATCARDS0 - seat, false)) return;
        AddDialog(m_pSeatCards[seat].Get(), IDD_SEATCARDS0 - seat);
    }
    // The banker's row takes no input: it is not listed.
    if (build(m_pBankerCards, IDD_BANKERCARDS, true))
        AddTimedAction(&CMainFrame::SeatCardsTick, kQuickGap, 3);
}

bool CMainFrame::LoadDealCtrl2() {
    DealCtrl2* deal = BuildWidget(m_pDealCtrl, IDD_DEALCTRL);
    if (!deal) return false;
    // rows[4] is the banker row as loaded; the four seat rows must all exist.
    SeatCards* rows[5] = {};
    for (int seat = 0; seat < 4; ++seat) {
        rows[seat] = m_pSeatCards[seat].Get();
        if (!rows[seat]) {
            plat::MessageBox(m_hWnd, "seatcard dialog is empty!!", kErrorTitle,
                             plat::box::kIconError);
            // A deal control without its rows would hold every dealt message's answer.
            DropWidget(m_pDealCtrl);
            return false;
        }
    }
    rows[4] = m_pBankerCards.Get();
    deal->SetSeatCards(rows);
    deal->Show();
    // Both deal timed actions are added only after the rows are set on the control.
    AddTimedAction(&CMainFrame::UpdateDealCtrl2, kQuickGap, 3);
    AddTimedAction(&CMainFrame::SpecialHandEffect, kQuickGap, 3);
    return true;
}

// Steps the clean, tell and effect animations of every seat row on each tick, and never finishes;
// the banker row's clean is driven by BankerRelayoutTick instead.
std::uint16_t CMainFrame::SeatCardsTick(std::uint32_t now, std::uint16_t) {
    for (auto& row : m_pSeatCards)
        if (SeatCards* r = row.Get()) {
            r->AnimaClean(now);
            r->AnimaTell(now);
            r->AnimaEffect(now);
        }
    return TIMEDACTION_RUNNING;
}
