// Chips that move between the players and the banker during a round: insurance stakes and
// payouts, the banker's payouts of instant wins and even money, lost stacks and settled stacks
// fading. The money book takes each payout when its chips arrive, and the server hears of it
// then; without the chip dialog (or with no chips to move) both happen at once.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"

namespace {

constexpr std::uint16_t kChipGap = 40;

}  // namespace

void CMainFrame::InsurAnima(const ScInsurAnima& a) {
    const bool even = a.IsEvenMoney();
    if (a.accepted && !even) {
        m_Payout.SetInsurance(a.seat);
        RefreshMoney();
    }
    if (even)
        ShowActionBubble(a.seat, a.accepted ? "現賠" : "不現賠");
    else if (!a.accepted)
        ShowActionBubble(a.seat, "不保險");
    ChipDlg* chips = m_pChipDlg.Get();
    if (chips && a.accepted && IsPlayerSeat(a.seat) && a.amount > 0) {
        if (even) {
            SendPayoutChips(a.seat, 0, a.amount, MSG_EVENMONEY);
        } else {
            chips->SetAnimaChip_P2I(a.seat, a.amount, MSG_INSURANCE_STAKE);
            AddTimedAction(&CMainFrame::AnimaInsur, kChipGap, 3);
        }
        return;
    }
    if (a.accepted && even) {
        PayoutArrived(a.seat, 0, MSG_EVENMONEY);
        return;
    }
    if (FormatInsurResult(m_StrBuf, a.seat, even ? CS_EVENMONEY : CS_INSURANCE_REPLY))
        SendToServer();
}

void CMainFrame::InstantWin(int messageId, const ScInstantWin& w) {
    const int chipMessage = InstantWinChipMessage(messageId, w.kind);
    if (chipMessage < 0) return;
    if (m_pChipDlg.Get() && w.amount > 0 && IsPlayerSeat(w.seat) && IsPlayedGroup(w.group)) {
        SendPayoutChips(w.seat, w.group, w.amount, chipMessage);
        return;
    }
    PayoutArrived(w.seat, w.group, chipMessage);
}

void CMainFrame::SendPayoutChips(int seat, int group, int amount, int kind) {
    m_pChipDlg->SetAnimaChip_B2P(seat, group, amount, kind);
    AddTimedAction(&CMainFrame::AnimaChip_B2P, kChipGap, 3);
    m_PayoutOnTheWay[seat][group] = kind;
}

void CMainFrame::PayInsuranceChips(int seat, int stake) {
    if (ChipDlg* chips = m_pChipDlg.Get(); chips && stake > 0) {
        chips->SetAnimaChip_I2P(seat, stake, MSG_INSURANCE_PAYOUT);
        AddTimedAction(&CMainFrame::AnimaInsurPay, kChipGap, 3);
        m_PayoutOnTheWay[seat][0] = MSG_INSURANCE_PAYOUT;
        return;
    }
    m_Payout.PayInsurance(seat);
    RefreshMoney();
}

bool CMainFrame::BookPayout(int seat, int group, int kind) {
    switch (kind) {
        case MSG_EVENMONEY:
            m_Payout.PayEvenMoney(seat);
            return true;
        case MSG_INSTANTWIN_BJ_BEGIN:
            m_Payout.PayHand(seat, group, 2);
            return true;
        case MSG_INSTANTWIN_CLASSICBJ_BEGIN:
            m_Payout.PayHand(seat, group, 5);
            return true;
        case MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN:
            m_Payout.PayHand(seat, group, 4);
            return true;
        case MSG_INSURANCE_PAYOUT:
            m_Payout.PayInsurance(seat);
            return true;
        default:
            // Chips of a won hand or of a kind without a booking.
            return false;
    }
}

void CMainFrame::PayoutArrived(int seat, int group, int kind) {
    const bool hand = IsPlayerSeat(seat) && IsPlayedGroup(group);
    if (hand && m_PayoutOnTheWay[seat][group] == kind) m_PayoutOnTheWay[seat][group] = kNoPayout;
    if (!BookPayout(seat, group, kind)) return;
    bool formatted = false;
    switch (kind) {
        case MSG_EVENMONEY:
            formatted = FormatInsurResult(m_StrBuf, seat, CS_EVENMONEY);
            break;
        case MSG_INSTANTWIN_BJ_BEGIN:
            formatted = FormatInstantWinDone(m_StrBuf, seat);
            break;
        case MSG_INSTANTWIN_CLASSICBJ_BEGIN:
        case MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN:
            formatted = FormatClassicBjDone(m_StrBuf, seat);
            break;
        default:
            break;
    }
    // The hand is settled: its cards leave before the server goes on.
    if (SeatCards* row = hand ? m_pSeatCards[seat].Get() : nullptr) {
        row->SetCurrGroup(group);
        row->InitAnimaClean(plat::NowMs(), 0);
    }
    if (formatted) SendToServer();
    RefreshMoney();
}

void CMainFrame::BookPayoutsOnTheWay() {
    bool booked = false;
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group) {
            int& kind = m_PayoutOnTheWay[seat][group];
            if (kind != kNoPayout) booked = BookPayout(seat, group, kind) || booked;
            kind = kNoPayout;
        }
    if (booked) RefreshMoney();
}

bool CMainFrame::IsPayoutOnTheWay(int seat, int kind) const {
    return IsPlayerSeat(seat) &&
           (m_PayoutOnTheWay[seat][0] == kind || m_PayoutOnTheWay[seat][1] == kind);
}

// ---- The animations ----

namespace {

// One step of a chip animation: a chip shown is heard, a complete insurance stack shows the
// money, and a finished stack's record goes to done; the action ends once nothing moves.
template <typename Done>
std::uint16_t StepChips(CMainFrame& frame, int (ChipDlg::*step)(std::uint32_t), std::uint32_t now,
                        Done done) {
    ChipDlg* chips = frame.m_pChipDlg.Get();
    if (!chips) return TIMEDACTION_FINISHED;
    switch ((chips->*step)(now)) {
        case ChipDlg::ANIMA_IDLE:
            return TIMEDACTION_FINISHED;
        case ChipDlg::ANIMA_STEP:
            frame.PlaySound(SND_MONEY);
            break;
        case ChipDlg::ANIMA_INSUR_FULL:
            frame.RefreshMoney();
            break;
        case ChipDlg::ANIMA_DONE: {
            int seat = 0, group = 0, kind = 0;
            chips->GetLastMsg(seat, group, kind);
            done(*chips, seat, group, kind);
            break;
        }
        default:
            break;
    }
    return TIMEDACTION_RUNNING;
}

}  // namespace

std::uint16_t CMainFrame::AnimaInsur(std::uint32_t now, std::uint16_t) {
    return StepChips(*this, &ChipDlg::AnimaChip_P2I, now, [this](ChipDlg&, int seat, int, int) {
        if (FormatInsurResult(m_StrBuf, seat, CS_INSURANCE_REPLY)) SendToServer();
    });
}

std::uint16_t CMainFrame::AnimaInsurPay(std::uint32_t now, std::uint16_t) {
    return StepChips(*this, &ChipDlg::AnimaChip_I2P, now, [this](ChipDlg&, int seat, int, int) {
        if (IsPayoutOnTheWay(seat, MSG_INSURANCE_PAYOUT)) m_PayoutOnTheWay[seat][0] = kNoPayout;
        m_Payout.PayInsurance(seat);
        RefreshMoney();
    });
}

std::uint16_t CMainFrame::AnimaChip_B2P(std::uint32_t now, std::uint16_t) {
    return StepChips(*this, &ChipDlg::AnimaChip_B2P, now,
                     [this](ChipDlg& chips, int seat, int group, int kind) {
                         PayoutArrived(seat, group, kind);
                         chips.SetAnimaChip_O2D(seat, group, 0, -1);
                         AddTimedAction(&CMainFrame::AnimaChipFade, kChipGap, 3);
                         RefreshMoney();
                     });
}

std::uint16_t CMainFrame::AnimaChip_P2B(std::uint32_t now, std::uint16_t) {
    return StepChips(*this, &ChipDlg::AnimaChip_P2B, now,
                     [this](ChipDlg& chips, int seat, int group, int kind) {
                         // A surrendered hand's other half, set on group 1, fades where it lies.
                         if (kind == MSG_SURRENDERED) {
                             chips.SetAnimaChip_O2D(seat, 1, 0, -1);
                             AddTimedAction(&CMainFrame::AnimaChipFade, kChipGap, 3);
                         } else {
                             chips.SetMoney(seat, group, 0);
                         }
                     });
}

std::uint16_t CMainFrame::AnimaChipFade(std::uint32_t now, std::uint16_t) {
    return StepChips(*this, &ChipDlg::AnimaChip_O2D, now,
                     [this](ChipDlg& chips, int seat, int group, int kind) {
                         chips.SetMoney(seat, group, 0);
                         if (kind != MSG_SETTLED) return;
                         if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get())
                             m_pSeatCards[seat]->SetCurrGroup(group);
                         RefreshMoney();
                     });
}
