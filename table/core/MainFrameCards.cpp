// The cards at the frame: the deal animation and the special hands as the cards land, the
// banker's voice as each place's hand grows, the acknowledgement of a dealt message once its
// last card has landed, the split and the banker's collect at the end of a round.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/trace.h"

namespace {

constexpr std::uint16_t kCardActionGap = 40;
constexpr std::uint16_t kChipGap = 40;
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
// The banker's states (BankerDlg) that show his hand.
enum BankerShow : int {
    SHOW_BLACKJACK = 6,
    SHOW_POINT = 7,
    SHOW_HIT = 8,
    SHOW_HITAGAIN = 9,
    SHOW_OVER21 = 10,
    SHOW_21 = 11,
};

bool IsAce(CardCode card) {
    return card != kFaceDownCard && CardRank(card) == 1;
}

}  // namespace

// ---- Acknowledgements ----

void CMainFrame::AwaitDeal(int messageId, int seat, int group) {
    // The deal control answers when its queue has landed. Without it the cards are in place,
    // and a message whose every card was refused leaves nothing to land: answered now.
    DealCtrl2* deal = m_pDealCtrl.Get();
    if (deal && !deal->Items().empty()) return;
    if (deal) deal->ClearDealMsg();
    DealComplete(messageId, seat, group);
}

void CMainFrame::QueueCard(int card, int place, int group, int payout, int messageId) {
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->AddDealItem(card, place, group, payout);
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

// ---- What the banker says ----

Hand CMainFrame::PlaceHand(int place, int group) const {
    if (place < 0 || place > kBankerSeat || group < 0 || group >= HandRecord::kGroups) return {};
    const SeatCards* row = place == kBankerSeat ? m_pBankerCards.Get() : m_pSeatCards[place].Get();
    return row ? Hand(row->m_Cards[group]) : m_Hands[place].Cards(group);
}

// The banker's two cards, the second turned up: blackjack, 17..20 or up to 16.
void CMainFrame::AnnounceBankerPair(Hand hand) {
    const int total = HandBestTotal(hand);
    if (IsBlackjack(hand)) {
        ShowBanker(SHOW_BLACKJACK, 4);
        PlayBankerSound(LINE_BANKER_BLACKJACK);
    } else if (total >= 17 && total <= 20) {
        ShowBanker(SHOW_POINT, total);
        PlayBankerSound(26 - total);  // lines 9, 8, 7, 6 for 17, 18, 19, 20
    } else if (total <= 16) {
        ShowBanker(SHOW_HIT, total);
        PlayBankerSound(LINE_BANKER_TWO_UNDER_17);
    }
}

void CMainFrame::AnnounceCard(int place, int group) {
    const Hand hand = PlaceHand(place, group);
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
        const Hand second = PlaceHand(place, 1);
        const bool splitAces = !second.empty() && IsAce(second[0]);
        IsBlackjack(hand) && !splitAces ? PlayBankerSound(LINE_BLACKJACK)
                                        : PlayBankerNumSound(total);
    } else {
        total > 21 ? PlayBankerSound(LINE_BUST) : PlayBankerNumSound(total);
    }
}

void CMainFrame::AnnounceClosing(int place, int group) {
    const Hand hand = PlaceHand(place, group);
    const int total = HandBestTotal(hand);
    if (hand.empty()) return;
    if (place == kBankerSeat) {
        if (hand.size() == 2 && hand[1] != kFaceDownCard) {
            AnnounceBankerPair(hand);
        } else if (hand.size() >= 3) {
            if (total <= 16) {
                ShowBanker(SHOW_HITAGAIN, total);
                PlayBankerSound(LINE_BANKER_UNDER_17);
            } else if (total > 21) {
                ShowBanker(SHOW_OVER21, total);
                PlayBankerSound(LINE_BANKER_BUST);
            } else if (total == 21) {
                ShowBanker(SHOW_21, 21);
                PlayBankerSound(LINE_BANKER_21);
            } else {
                ShowBanker(SHOW_POINT, total);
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

// ---- The deal ----

std::uint16_t CMainFrame::UpdateDealCtrl2(std::uint32_t, std::uint16_t) {
    DealCtrl2* deal = m_pDealCtrl.Get();
    if (!deal) return TIMEDACTION_FINISHED;
    switch (deal->UpdateDealItemList()) {
        case DealCtrl2::UPDATE_FLY:
            PlaySound(SND_DEAL);
            if (m_pExitDlg.Get()) m_pExitDlg->SubtractOneShoe();
            break;
        case DealCtrl2::UPDATE_TURN:
            PlaySound(SND_DEAL);
            break;
        case DealCtrl2::UPDATE_NEXT:
            AnnounceCard(deal->GetLastSeat(), deal->GetLastGroup());
            break;
        case DealCtrl2::UPDATE_DONE: {
            const int message = deal->GetDealMsg();
            const int place = deal->GetLastSeat(), group = deal->GetLastGroup();
            deal->ClearDealMsg();
            if (m_pExitDlg.Get() && m_UnUsedSize >= 0 && m_UnUsedSize <= 832)
                m_pExitDlg->SetShoe(m_UnUsedSize);
            AnnounceClosing(place, group);
            DealComplete(message, place, group);
            break;
        }
        default:
            break;
    }
    return TIMEDACTION_RUNNING;
}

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

void CMainFrame::CardLanded(DealCtrl2& deal) {
    const int special = deal.FinishHeadItem();
    DealCtrl2::Item item{};
    if (special == DealCtrl2::SPECIAL_NONE || !deal.GetHeadItem(item) || !IsPlayerSeat(item.target))
        return;
    const int seat = item.target, group = item.group;
    // The banker pays a special hand at once: its chips slide to the seat, and the money shows
    // when they arrive (at once when no chips move).
    auto payNow = [&](int handType) {
        if (handType > 0) m_Payout.PayHand(seat, group, handType);
        ChipDlg* chips = m_pChipDlg.Get();
        if (chips && item.payout > 0) {
            chips->SetAnimaChip_B2P(seat, group, item.payout, -1);
            AddTimedAction(&CMainFrame::AnimaChip_B2P, kChipGap, 3);
        } else if (handType > 0) {
            RefreshMoney();
        }
    };
    switch (special) {
        case DealCtrl2::SPECIAL_BLACKJACK:
            PlayEffectSound(0, SND_SBJ);
            break;
        case DealCtrl2::SPECIAL_SPADES:
            payNow(0);
            PlayEffectSound(0, SND_BBJ);
            break;
        case DealCtrl2::SPECIAL_SEVENS:
            payNow(3);
            PlayEffectSound(0, SND_777);
            break;
        case DealCtrl2::SPECIAL_FIVE:
            payNow(1);
            PlayEffectSound(0, SND_PASS5);
            break;
        case DealCtrl2::SPECIAL_JACKPOT:
            StartJackpotWin(deal, seat);
            break;
        default:
            break;
    }
}

// The seat that won the jackpot: its display rolls the win, and the deal holds the landed card
// until the roll ends (AnimaJackpot2 releases it). Held before the roll starts, because the
// roll's action runs once as it is registered; when nothing rolls the card is let go at once,
// so that the deal never waits for a display that is not there.
void CMainFrame::StartJackpotWin(DealCtrl2& deal, int seat) {
    deal.ArmJackpot();
    if (StartSeatJackpot(seat)) {
        m_JackpotUnrolled = 0;  // the roll counts it in
    } else {
        deal.ReleaseJackpot();
        BookUnrolledJackpot();
    }
}

void CMainFrame::BookUnrolledJackpot() {
    if (m_JackpotUnrolled <= 0 || m_JackpotBox < 0 || m_JackpotBox >= 4) return;
    m_SeatToJP[m_JackpotBox] = m_JackpotUnrolled;
    m_JackpotUnrolled = 0;
    RefreshSeat_MoneyIO();
}

// ---- Split and collect ----

void CMainFrame::StartSplit(int seat, int group) {
    SeatCards* row = IsPlayerSeat(seat) ? m_pSeatCards[seat].Get() : nullptr;
    if (!row) {
        // Nothing moves: the split is answered at once.
        if (FormatSplitReply(m_StrBuf, GetMySeat())) SendToServer();
        return;
    }
    if (IsPlayedGroup(group)) row->SetCurrGroup(group);
    row->InitanimaSplit(plat::NowMs());
    AddTimedAction(&CMainFrame::AnimaSplit, kCardActionGap, 3);
}

std::uint16_t CMainFrame::AnimaSplit(std::uint32_t now, std::uint16_t) {
    for (auto& row : m_pSeatCards)
        if (row.Get() && row->AnimaSplit(now) == 2) {
            if (FormatSplitReply(m_StrBuf, GetMySeat())) SendToServer();
            return TIMEDACTION_FINISHED;
        }
    return TIMEDACTION_RUNNING;
}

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

void CMainFrame::TurnBankerCard(int card) {
    // The hidden card leaves the banker's row; the turned card takes its slot when it lands.
    // The pictures stay until the turn starts, so the back shows through the wait.
    if (SeatCards* banker = m_pBankerCards.Get()) {
        std::vector<CardCode>& cards = banker->m_Cards[0];
        if (!cards.empty() && cards.back() == kFaceDownCard) cards.pop_back();
    }
    if (DealCtrl2* deal = m_pDealCtrl.Get()) {
        deal->AddPlacedDealItem(card, kBankerSeat, 0);
        deal->SetDealMsg(SC_BANKER_ACTION);
    } else {
        QueueCard(card, kBankerSeat, 0, 0, SC_BANKER_ACTION);
    }
}

// A group a seat's message closed: its total shows alone from now on.
void CMainFrame::CloseGroup(int seat, int group, int message) {
    if (!IsPlayerSeat(seat) || group < 0 || group >= SeatCards::kGroups) return;
    if (SeatCards* row = m_pSeatCards[seat].Get()) row->m_GroupStatus[group] = message;
}
