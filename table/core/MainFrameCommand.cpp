// The command switch: every click on an enabled element of a widget ends here, after the
// widget's own handling. These are the cases of the table's tools: auto-play, the rules book,
// the settings dialog and the exit button.
#include <algorithm>
#include <cstdint>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "plat/trace.h"

namespace {

constexpr int IDC_FUNCTION_AUTOPLAY = 510;
constexpr int IDC_FUNCTION_AUTOPLAY_OFF = 511;
constexpr int IDC_FUNCTION_RULES = 512;
constexpr int IDC_FUNCTION_SETTING = 513;
constexpr int kExplainGap = 80;

}  // namespace

void CMainFrame::OnLButtonUp(int controlId) {
    switch (controlId) {
        case IDC_FUNCTION_AUTOPLAY:
            OpenAutoPlay();
            break;
        case IDC_FUNCTION_AUTOPLAY_OFF:
            if (m_pFunction.Get()) m_pFunction->SetAutoPlayOnButton(true, false);
            if (m_pPinchDlg.Get()) m_pPinchDlg->Hide();
            SendAutoPlay(false);
            break;
        case IDC_FUNCTION_RULES:
            ToggleRulesBook();
            break;
        case IDC_FUNCTION_SETTING:
            ToggleSettings();
            break;
        case IDC_SETTING_BGM:
        case IDC_SETTING_TABLE:
        case IDC_SETTING_PICTURE:
        case IDC_SETTING_BUBBLE:
            OnSettingButton(controlId);
            WriteSettings();
            break;
        case IDC_SETTING_CLOSE:
            ReleaseSystemDlg();
            break;
        case IDC_EXIT:
            // Only a button pressed and released on it (back in its normal state) closes.
            if (m_pExitDlg.Get() && m_pExitDlg->IsExitUsable())
                CloseWindow("OnLButtonUp() <EXIT_BTN>");
            break;
        case IDC_PINCH_START:
            if (m_pPinchDlg.Get()) m_pPinchDlg->Hide();
            SendAutoPlay(true);
            break;
        case IDC_PINCH_CANCEL:
            if (Function* bar = m_pFunction.Get()) {
                bar->SetAutoPlayButton(true, true);
                bar->SetAutoPlayOnButton(false, bar->autoPlayOnEnabled);
                bar->ShowAutoPlayCount(false);
            }
            if (m_pPinchDlg.Get()) m_pPinchDlg->Hide();
            m_FlagCtrl.Off(FLAG_PINCHOPEN);
            break;
        case IDC_EXPLAIN_NEXT:
            if (ExplainDlg* book = m_pExplainDlg.Get()) {
                book->NextPage();
                if (book->GetPage() == ExplainDlg::kLastPage)
                    book->EnablePageButton(IDC_EXPLAIN_NEXT, false);
                book->EnablePageButton(IDC_EXPLAIN_LAST, true);
            }
            break;
        case IDC_EXPLAIN_LAST:
            if (ExplainDlg* book = m_pExplainDlg.Get()) {
                book->PrevPage();
                if (book->GetPage() == 0) book->EnablePageButton(IDC_EXPLAIN_LAST, false);
                book->EnablePageButton(IDC_EXPLAIN_NEXT, true);
            }
            break;
        case IDC_EXPLAIN_CLOSE:
            if (ExplainDlg* book = m_pExplainDlg.Get()) {
                book->SetOpen(false);
                AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
            }
            break;
        default:
            plat::Trace("click on control %d", controlId);
            break;
    }
}

void CMainFrame::OpenAutoPlay() {
    if (m_pFunction.Get()) m_pFunction->EnableAutoPlayButton(false);
    if (!m_pPinchDlg.Get() && !LoadPinchDlg()) return;
    PinchDlg* dialog = m_pPinchDlg.Get();
    dialog->Show();
    BringDialogToTop(dialog);
    Calculate_MoneyIO();
    RefreshSeat_MoneyIO();
    const int seat = GetMySeat();
    const bool seated = seat >= 0 && seat < 4 && OwnType() == SEATED;
    dialog->SetPlayerMoney(
        seated ? static_cast<int>(std::clamp<std::int64_t>(m_SeatToMoneyIO[seat], 0, INT32_MAX))
               : 0);
    m_FlagCtrl.On(FLAG_PINCHOPEN);
}

void CMainFrame::SendAutoPlay(bool start) {
    const int seat = GetMySeat();
    if (seat < 0 || seat > 4) return;
    AutoPlayBlock block;
    block.point = g_PinchSetting.point;
    block.count = g_PinchSetting.count;
    block.money = g_PinchSetting.money;
    for (int k = 0; k < 3; ++k)
        block.options[k] = g_PinchSetting.options[k];
    for (int s = 0; s < 4; ++s) {
        const bool recorded = m_pChipDlg.Get() && m_pChipDlg->m_RecordMoney[s] > 0;
        g_PinchSetting.seatSwitches[s] = recorded ? 1 : 0;
        block.seatSwitches[s] = g_PinchSetting.seatSwitches[s];
        block.bets[s] = start ? m_Payout.Bet(s, 0) : 0;
    }
    if (FormatAuto(m_StrBuf, seat, start ? 1 : 0, block)) SendToServer();
}

void CMainFrame::ToggleRulesBook() {
    if (ExplainDlg* book = m_pExplainDlg.Get()) {
        book->SetOpen(!book->IsOpen());
    } else {
        if (!LoadExplainDlg()) return;
        m_pExplainDlg->Show();
        ReleaseEmotionDlg();
        ReleaseMiracleDlg();
        ReleaseSystemDlg();
    }
    AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
}

void CMainFrame::ToggleSettings() {
    if (m_pSystemDlg.Get()) {
        ReleaseSystemDlg();
        return;
    }
    LoadSystemDlg();
    ReleaseEmotionDlg();
    ReleaseMiracleDlg();
    if (m_pExplainDlg.Get()) m_pExplainDlg->SetOpen(false);
    ReleaseExplainDlg();
}

std::uint16_t CMainFrame::ExplainWatch(std::uint32_t now, std::uint16_t) {
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return TIMEDACTION_FINISHED;
    switch (book->Anima(now)) {
        case ExplainDlg::ANIMA_OPENED:
            return TIMEDACTION_FINISHED;
        case ExplainDlg::ANIMA_CLOSED:
            ReleaseExplainDlg();
            return TIMEDACTION_FINISHED;
        default:
            return TIMEDACTION_RUNNING;
    }
}
