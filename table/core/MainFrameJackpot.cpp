// The jackpot at the frame: its announcements, text and pool; the display, loaded on first
// need (a jackpot table, a pool or an announcement), whose 40 ms actions roll the pool, run the
// marquee and roll a seat's win, the counted part joining the seat's money on its panel; and a
// jackpot card of the deal.
#include "AllWidgets.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "SoundFiles.h"
#include "plat/clock.h"

namespace {

constexpr std::uint16_t kJackpotGap = 40;
// The jackpot sound buffers: the win's fanfare and the counting.
constexpr int kFanfareBuffer = 0;
constexpr int kRollBuffer = 1;

}  // namespace

void CMainFrame::OnAnnounceJp(const GameMessage& m) {
    auto a = ScAnnounceJp::Parse(m);
    if (!a) return;
    if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT))
        LogMessage((NoticePrefix() + a->text).c_str(), kBoardNotice);
    RunJackpotMarquee(a->text.c_str());
}

void CMainFrame::OnJackpotText(const GameMessage& m) {
    if (auto t = ScJackpotText::Parse(m)) TakeJackpotText(*t);
}

void CMainFrame::OnJackpotStake(const GameMessage& m) {
    auto j = ScJackpotStake::Parse(m);
    if (!j) return;
    TakeJackpotStake(*j);
    NeedJP2Dlg();
    ShowJackpotPool(j->pool);
}

JPDlg2* CMainFrame::NeedJP2Dlg() {
    if (!m_pJPDlg.Get()) LoadJP2Dlg();
    return m_pJPDlg.Get();
}

bool CMainFrame::LoadJP2Dlg() {
    if (!BuildWidget(m_pJPDlg, IDD_JACKPOT)) return false;
    m_pJPDlg->Show();
    return true;
}

void CMainFrame::ShowJackpotPool(int pool) {
    if (JPDlg2* jackpot = m_pJPDlg.Get()) {
        jackpot->SetPool(pool);
        jackpot->ShowPool();
        AddTimedAction(&CMainFrame::JackpotPoolTick, kJackpotGap, 3);
    }
}

void CMainFrame::RunJackpotMarquee(const char* text) {
    if (JPDlg2* jackpot = NeedJP2Dlg()) {
        jackpot->ResetMarquee(text);
        AddTimedAction(&CMainFrame::JackpotMarqueeTick, kJackpotGap, 3);
    }
}

// The seat that won the jackpot: its display rolls the win, and the deal holds the landed card
// until the roll ends (AnimaJackpot2 releases it). Held before the roll starts, because the
// roll's action runs once as it is registered; when nothing rolls the card is let go at once,
// so that the deal never waits for a display that is not there.
void CMainFrame::StartJackpotWin(DealCtrl2& deal, int seat) {
    deal.ArmJackpot();
    const bool rolls = StartSeatJackpot(seat);
    if (!rolls) deal.ReleaseJackpot();
    JackpotLanded(rolls);
}

bool CMainFrame::StartSeatJackpot(int seat) {
    JPDlg2* jackpot = m_pJPDlg.Get();
    const bool rolls = jackpot && IsPlayerSeat(seat);
    if (rolls) {
        ShowJackpotPool(Round().m_JackpotPool);
        jackpot->ShowSeatLine(seat);
        jackpot->StartRoll(seat, plat::NowMs());
        AddTimedAction(&CMainFrame::AnimaJackpot2, kJackpotGap, 3);
    }
    if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT)) {
        LogMessage(Round().m_JackpotText.c_str(), kBoardNotice);
        RunJackpotMarquee(Round().m_JackpotText.c_str());
    }
    return rolls;
}

std::uint16_t CMainFrame::JackpotPoolTick(std::uint32_t now, std::uint16_t) {
    JPDlg2* jackpot = m_pJPDlg.Get();
    return !jackpot || jackpot->AnimaPool(now) == 2 ? TIMEDACTION_FINISHED : TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::JackpotMarqueeTick(std::uint32_t now, std::uint16_t) {
    JPDlg2* jackpot = m_pJPDlg.Get();
    return !jackpot || jackpot->AnimaMarquee(now) != 0 ? TIMEDACTION_FINISHED : TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::AnimaJackpot2(std::uint32_t now, std::uint16_t) {
    JPDlg2* jackpot = m_pJPDlg.Get();
    const int result = jackpot ? jackpot->AnimaStep(now) : 2;
    if (result == 2) {
        // The roll is over: the deal that waited for it goes on.
        StopSound_JP();
        IfLoaded(m_pDealCtrl, &DealCtrl2::ReleaseJackpot);
        return TIMEDACTION_FINISHED;
    }
    if (result != 0) return TIMEDACTION_RUNNING;
    for (int seat = 0; seat < 4; ++seat) {
        if (!jackpot->IsRolling(seat)) continue;
        switch (jackpot->GetRollCode(seat)) {
            case JPDlg2::ROLL_APPEAR:
                PlaySound_JP(SND_JP, kFanfareBuffer);
                break;
            case JPDlg2::ROLL_COUNT:
                PlaySound_JP(SND_JPROLL, kRollBuffer);
                RollJackpot(seat, jackpot->GetCounted(seat));
                break;
            default:
                break;
        }
    }
    return TIMEDACTION_RUNNING;
}
