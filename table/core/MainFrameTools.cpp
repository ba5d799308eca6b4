// The tools and settings at the frame: the tool bar, auto-play (its dialog, its requests and the
// server's answers), the rules book, the settings dialog and the kept settings, and the rule
// that keeps one of the tool dialogs open at a time.
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "SystemDlg.h"
#include "SystemSetting.h"
#include "plat/trace.h"

namespace {

// The gap given to ExplainWatch each time the rules book is opened or closed.
constexpr std::uint16_t kExplainGap = 80;

}  // namespace

// ---- The tool bar ----

bool CMainFrame::FunctionDlg() {
    // Builds the tool bar and shows it; returns false when building fails.
    if (!BuildWidget(m_pFunction, IDD_FUNCTION)) return false;
    m_pFunction->Show();
    return true;
}

// ---- Auto-play ----

bool CMainFrame::IsOwnAuto(int seat, int freeid) const {
    // On a one-player table the member's seat is taken as 2 whatever the message says. For
    // example, seat 0 in the message with my free ID, and SeatedPlayerID[2] equal to it, counts as
    // my own auto-play.
    const int seated = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    return freeid == m_MyFreeID && IsPlayerSeat(seated) &&
           g_SeatCtrl.SeatedPlayerID[seated] == freeid;
}

void CMainFrame::OnAuto(const GameMessage& m) {
    // A message that does not parse is dropped.
    auto a = ScAuto::Parse(m);
    if (!a) return;
    if (IsOwnAuto(a->seat, a->freeid))
        OwnAutoPlay(*a);
    else
        OtherAutoPlay(*a);
}

void CMainFrame::AutoPlayLine(int seat, const char* onOff) {
    // No board line is written while FLAG_LIMITOUT is on.
    if (m_FlagCtrl.IsTrue(FLAG_LIMITOUT)) return;
    // A seat that is not a player seat gives an empty name, so the line starts with a space.
    // snprintf cuts it to fit the 256-byte buffer.
    const std::string name = IsPlayerSeat(seat) ? NameOf(m_SeatToFreeID[seat]) : std::string();
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %s%s功能。", name.c_str(), onOff, "代打");
    LogMessage((NoticePrefix() + buf).c_str(), kBoardNotice);
}

// Besides turning the buttons, this hides the action panel. NextSeat_MyTurn offers nothing while
// FLAG_AUTOPLAY is on, so the panel would otherwise stay stale.
void CMainFrame::AutoPlayOn(int seat, int dealsLeft) {
    m_FlagCtrl.On(FLAG_AUTOPLAY);
    // The pinch mark needs a seat; a message without one still turns the member's auto-play.
    if (EffectCtrl* effect = m_pEffectCtrl.Get(); effect && IsPlayerSeat(seat))
        effect->SetPinch(seat);
    if (Function* function = m_pFunction.Get()) {
        function->SetAutoPlayButton(false, function->IsAutoPlayEnabled());
        function->SetAutoPlayOnButton(true, true);
        function->SetAutoPlayCount(dealsLeft);
        function->ShowAutoPlayCount(true);
        function->ShowReserve();
        function->DisableReserve();
    }
    IfLoaded(m_pAutoSelect, &AutoSelect::HideAll);
}

// buttonEnabled decides whether the auto-play button can be clicked again. OwnAutoPlay passes true
// for a normal stop and false for a failure with state 0.
void CMainFrame::AutoPlayOff(int seat, bool buttonEnabled) {
    m_FlagCtrl.Off(FLAG_AUTOPLAY);
    if (EffectCtrl* effect = m_pEffectCtrl.Get(); effect && IsPlayerSeat(seat))
        effect->ClearPinch(seat);
    Function* function = m_pFunction.Get();
    if (!function) return;
    function->SetAutoPlayButton(true, buttonEnabled);
    function->SetAutoPlayOnButton(false, function->IsAutoPlayOnEnabled());
    function->ShowAutoPlayCount(false);
    function->ShowReserve();
}

// Four cases are handled. ENABLE turns auto-play on with a board line. DISABLE turns it off with a
// line. FAIL with state 1 turns it on silently. FAIL with state 0 turns it off with the button
// dark. Any other mode and state pair changes nothing.
void CMainFrame::OwnAutoPlay(const ScAuto& a) {
    const int seat = a.seat;
    if (a.mode == AUTO_ENABLE) {
        AutoPlayOn(seat, a.dealsLeft);
        AutoPlayLine(seat, "開啟");
        // What the member was being asked is auto-play's to answer now.
        if (Round().m_ServerPhase == PHASE_BETTING && m_pBetDlg.Get()) m_pBetDlg->Hide();
        if ((Round().m_ServerPhase == PHASE_QUERING_INSUR ||
             Round().m_ServerPhase == PHASE_QUERING_INSUR2 ||
             Round().m_ServerPhase == PHASE_PLAYING) &&
            m_pInsuranceDlg.Get() && !m_pInsuranceDlg->hidden)
            m_pInsuranceDlg->Hide();
    } else if (a.mode == AUTO_DISABLE) {
        // Ending auto-play also clears FLAG_SPECTATOR.
        m_FlagCtrl.Off(FLAG_SPECTATOR);
        AutoPlayOff(seat, true);
        if (m_pFunction.Get()) ReserveAfterAutoPlay(seat, a.state);
        AutoPlayLine(seat, "關閉");
    } else if (a.mode == AUTO_FAIL && a.state == 1) {
        AutoPlayOn(seat, a.dealsLeft);
    } else if (a.mode == AUTO_FAIL && a.state == 0) {
        AutoPlayOff(seat, false);
        if (Function* function = m_pFunction.Get()) {
            // A reservation is allowed only up to the betting phase.
            if (Round().m_ServerPhase <= PHASE_BETTING)
                function->EnableReserve();
            else
                function->DisableReserve();
        }
    }
}

// Needs m_pFunction loaded, because it is dereferenced at once; the caller checks. Before a bet is
// placed or sent, the reserve is only ever enabled, and only for state 0. After that, any bet on
// the seat or a sent bet disables it.
void CMainFrame::ReserveAfterAutoPlay(int seat, int state) {
    Function& function = *m_pFunction;
    const bool betSent = m_FlagCtrl.IsTrue(FLAG_BETSENT);
    if (Round().m_ServerPhase <= PHASE_BETTING && !betSent) {
        if (state == 0) function.EnableReserve();
        return;
    }
    // On a one-player table only seat 2 counts, and any bet at the table counts as its bet.
    const bool bet = g_ServerInfo.IsOnePlayerTable()
                         ? seat == 2 && g_SeatCtrl.AnyBet()
                         : IsPlayerSeat(seat) && g_SeatCtrl.HasBet(seat);
    if (bet || betSent)
        function.DisableReserve();
    else
        function.EnableReserve();
}

void CMainFrame::OtherAutoPlay(const ScAuto& a) {
    // Another player's seat: its mark and its name need the seat.
    const int seat = a.seat;
    // Another player's message with no player seat is ignored entirely.
    if (!IsPlayerSeat(seat)) return;
    EffectCtrl* effect = m_pEffectCtrl.Get();
    if (a.mode == AUTO_DISABLE) {
        if (effect) effect->ClearPinch(seat);
        AutoPlayLine(seat, "關閉");
    } else if (a.mode == AUTO_ENABLE) {
        if (effect) effect->SetPinch(seat);
        AutoPlayLine(seat, "開啟");
    } else if (a.mode == AUTO_FAIL && effect) {
        // A dealsLeft of 1 sets the mark and 0 clears it; other values leave it as it is.
        if (a.dealsLeft == 1) effect->SetPinch(seat);
        if (a.dealsLeft == 0) effect->ClearPinch(seat);
    }
}

void CMainFrame::OnAutoNum(const GameMessage& m) {
    // Only the member's own count is shown.
    if (auto a = ScAutoNum::Parse(m); a && IsOwnAuto(a->seat, a->freeid) && m_pFunction.Get())
        m_pFunction->SetAutoPlayCount(a->dealsLeft);
}

void CMainFrame::OnPinchOpen(int) {
    // The auto-play button stays dark while the dialog is open.
    IfLoaded(m_pFunction, &Function::EnableAutoPlayButton, false);
    // The dialog is built on first use and kept afterwards.
    if (!m_pPinchDlg.Get() && !LoadPinchDlg()) {
        // No dialog to open: the button stays usable.
        IfLoaded(m_pFunction, &Function::EnableAutoPlayButton, true);
        return;
    }
    m_pPinchDlg->Show();
    BringDialogToTop(m_pPinchDlg.Get());
    // Run before reading m_SeatToMoneyIO so the money shown is current. A member who is not
    // seated, or has no player seat, is shown 0.
    Calculate_MoneyIO();
    const int own = GetMySeat();
    const bool seated = IsPlayerSeat(own) && OwnType() == SEATED;
    m_pPinchDlg->SetPlayerMoney(seated ? ClampMoney(Money().m_SeatToMoneyIO[own]) : 0);
    m_FlagCtrl.On(FLAG_PINCHOPEN);
}

// Called with 1 by OnPinchStart and 0 by OnPinchClose. The seat switches are rebuilt from the last
// bets and written back into g_PinchSetting as well. Stakes are sent only for mode 1. For example,
// in mode 1 with seat 1's last bet at 100, the seat gets switch 1 and its group-0 payout bet.
void CMainFrame::SendAutoPlay(int mode) {
    const int own = GetMySeat();
    if (!IsPlayerSeat(own)) return;
    AutoPlayBlock block;
    block.point = g_PinchSetting.point;
    block.count = g_PinchSetting.count;
    block.money = g_PinchSetting.money;
    for (int i = 0; i < 3; ++i)
        block.options[i] = g_PinchSetting.options[i];
    for (int seat = 0; seat < 4; ++seat) {
        // With no chip dialog, every seat's switch is 0.
        const bool recorded = m_pChipDlg.Get() && Money().m_LastBet[seat] > 0;
        g_PinchSetting.seatSwitches[seat] = recorded ? 1 : 0;
        block.seatSwitches[seat] = g_PinchSetting.seatSwitches[seat];
        block.bets[seat] = mode == 1 ? Money().m_Payout.Bet(seat, 0) : 0;
    }
    if (FormatAuto(m_StrBuf, own, mode, block)) SendToServer();
}

void CMainFrame::OnPinchClose(int) {
    if (Function* function = m_pFunction.Get()) {
        const Button* on = function->GetButton(Function::BTN_PINCH_CLOSE);
        // The on-button's visibility follows the pinch-close button's, and it is left disabled
        // until the server answers.
        function->SetAutoPlayOnButton(on && on->IsVisible(), false);
    }
    IfLoaded(m_pPinchDlg, &PinchDlg::Hide);
    SendAutoPlay(0);
}

void CMainFrame::OnPinchStart(int) {
    IfLoaded(m_pPinchDlg, &PinchDlg::Hide);
    SendAutoPlay(1);
}

// Cancel sends nothing to the server: it only puts the buttons back and clears FLAG_PINCHOPEN.
void CMainFrame::OnPinchCancel(int) {
    if (Function* function = m_pFunction.Get()) {
        function->SetAutoPlayButton(true, true);
        function->SetAutoPlayOnButton(false, function->IsAutoPlayOnEnabled());
        function->ShowAutoPlayCount(false);
    }
    IfLoaded(m_pPinchDlg, &PinchDlg::Hide);
    m_FlagCtrl.Off(FLAG_PINCHOPEN);
}

bool CMainFrame::LoadPinchDlg() {
    if (!BuildWidget(m_pPinchDlg, IDD_PINCH)) return false;
    m_pPinchDlg->Hide();
    m_FlagCtrl.Off(FLAG_PINCHOPEN);
    // The dialog is built hidden; its tick is registered here, once for each build.
    AddTimedAction(&CMainFrame::PinchTick, kQuickGap, 3);
    return true;
}

std::uint16_t CMainFrame::PinchTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pPinchDlg, &PinchDlg::HoldTick, now);
}

// ---- The rules book ----

void CMainFrame::OnRulesButton(int) {
    // Once loaded, each click toggles the book and restarts the watcher, which runs the open or
    // close animation.
    if (ExplainDlg* book = m_pExplainDlg.Get()) {
        m_bExplainOpen = !m_bExplainOpen;
        book->SetOpen(m_bExplainOpen);
        AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
        return;
    }
    if (!LoadExplainDlg()) return;
    m_bExplainOpen = true;
    m_pExplainDlg->Show();
    AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
    // Opening the book drops the three tool dialogs. OnToolButton drops the book in turn, so the
    // book and the tool dialogs are never open together.
    ReleaseEmotionDlg();
    ReleaseMiracleDlg();
    ReleaseSystemDlg();
}

void CMainFrame::OnRulesClose(int) {
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return;
    // Back to the first page, then the book closes; its watcher releases it once shut.
    for (int turns = 0; turns < ExplainDlg::kLastPage && book->GetPage() > 0; ++turns)
        book->PrevPage();
    m_bExplainOpen = false;
    book->SetOpen(false);
    AddTimedAction(&CMainFrame::ExplainWatch, kExplainGap, 3);
}

std::uint16_t CMainFrame::ExplainWatch(std::uint32_t now, std::uint16_t) {
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return TIMEDACTION_FINISHED;
    // An open book stops being watched. A shut one is released along with its flag. Any other
    // result keeps the watcher running.
    switch (book->Anima(now)) {
        case ExplainDlg::ANIMA_OPENED:
            return TIMEDACTION_FINISHED;
        case ExplainDlg::ANIMA_CLOSED:
            m_bExplainOpen = false;
            ReleaseExplainDlg();
            return TIMEDACTION_FINISHED;
        default:
            return TIMEDACTION_RUNNING;
    }
}

void CMainFrame::OnRulesPage(int id) {
    const bool next = id == IDC_EXPLAIN_NEXT;
    ExplainDlg* book = m_pExplainDlg.Get();
    if (!book) return;
    if (next) {
        book->NextPage();
        // For example, going forward from page kLastPage-1 reaches the last page and disables
        // Next. Each move forward re-enables the back button.
        if (book->GetPage() >= ExplainDlg::kLastPage)
            book->EnablePageButton(IDC_EXPLAIN_NEXT, false);
        book->EnablePageButton(IDC_EXPLAIN_LAST, true);
    } else {
        book->PrevPage();
        // Going back to page 0 disables the back button, and each move back re-enables Next.
        if (book->GetPage() <= 0) book->EnablePageButton(IDC_EXPLAIN_LAST, false);
        book->EnablePageButton(IDC_EXPLAIN_NEXT, true);
    }
}

bool CMainFrame::LoadExplainDlg() {
    ExplainDlg* book = BuildWidget(m_pExplainDlg, IDD_EXPLAIN);
    if (!book) return false;
    // Built hidden; OnRulesButton shows it.
    book->Hide();
    if (book->GetPage() == 0) book->EnablePageButton(IDC_EXPLAIN_LAST, false);
    book->EnablePageButton(IDC_EXPLAIN_NEXT, true);
    return true;
}

void CMainFrame::ReleaseExplainDlg() {
    DropWidget(m_pExplainDlg);
}

// ---- The tool dialogs and the settings ----

void CMainFrame::OnToolButton(int id) {
    // The ids run IDC_SYSTEM, then +1 for emotions, then +2 for the miracle dialog. Any id outside
    // these three is ignored.
    const int tool = id - IDC_SYSTEM;
    if (tool < 0 || tool >= 3) return;
    const bool open[] = {m_pSystemDlg.Get() != nullptr, m_pEmoDlg.Get() != nullptr,
                         m_pMiracleDlg.Get() != nullptr};
    // Clicking the emotion tool while settings are open gives opening = true, so all three are
    // released and emotions load. Clicking it while emotions are open releases only that dialog
    // and returns.
    const bool opening = !open[tool];
    // Opening one closes the other two; a click on the open one closes it.
    if (tool == 0 || opening) ReleaseSystemDlg();
    if (tool == 1 || opening) ReleaseEmotionDlg();
    if (tool == 2 || opening) ReleaseMiracleDlg();
    if (!opening) return;
    switch (tool) {
        case 0:
            LoadSystemDlg();
            break;
        case 1:
            LoadEmoDlg();
            break;
        default:
            LoadMiracleDlg();
            break;
    }
    // The rules book closes at once.
    IfLoaded(m_pExplainDlg, &ExplainDlg::SetOpen, false);
    m_bExplainOpen = false;
    ReleaseExplainDlg();
}

bool CMainFrame::LoadSystemDlg() {
    // The tool bar is raised both before and after the build, so it sits just under the new
    // settings dialog.
    BringDialogToTop(m_pFunction.Get());
    SystemDlg* settings = BuildWidget(m_pSystemDlg, IDD_SYSTEMDLG, m_pSystemSetting.Get());
    if (!settings) return false;
    BringDialogToTop(m_pFunction.Get());
    BringDialogToTop(settings);
    return true;
}

void CMainFrame::ReleaseSystemDlg() {
    DropWidget(m_pSystemDlg);
}

void CMainFrame::OnSettingItem(int id) {
    OnSettingButton(id);
    // Kept at once: a table that is killed keeps the change.
    WriteSettings();
}

void CMainFrame::OnSettingClose(int) {
    ReleaseSystemDlg();
}

void CMainFrame::ReadSettings() {
    // The profile is opened on first use and shared with WriteSettings. If it cannot be opened,
    // the current values stay.
    if (!m_pProfile) m_pProfile = plat::OpenIniProfile(kProfileKey, kProfileKey);
    if (!m_pProfile) return;
    plat::Profile& p = *m_pProfile;
    m_Tone = p.GetInt(kSettingSection, "Tone", 0);
    // A tone outside 0 to 3 falls back to 0.
    if (m_Tone < 0 || m_Tone > 3) m_Tone = 0;
    if (SystemSetting* s = m_pSystemSetting.Get()) {
        // A missing key reads as 1, which means on, and any nonzero value is stored as 1.
        s->BGM = p.GetInt(kSettingSection, "BGM", 1) != 0 ? 1 : 0;
        s->Table = p.GetInt(kSettingSection, "Table", 1) != 0 ? 1 : 0;
        s->Picture = p.GetInt(kSettingSection, "Picture", 1) != 0 ? 1 : 0;
        s->Bubble = p.GetInt(kSettingSection, "Bubble", 1) != 0 ? 1 : 0;
    }
}

void CMainFrame::WriteSettings() {
    if (!m_pProfile) m_pProfile = plat::OpenIniProfile(kProfileKey, kProfileKey);
    if (!m_pProfile) return;
    plat::Profile& p = *m_pProfile;
    const SystemSetting* s = m_pSystemSetting.Get();
    p.WriteInt(kSettingSection, "Tone", m_Tone);
    // With no SystemSetting loaded, every option is written as 1, which matches what ReadSettings
    // assumes for a missing key.
    p.WriteInt(kSettingSection, "BGM", s ? s->BGM : 1);
    p.WriteInt(kSettingSection, "Table", s ? s->Table : 1);
    p.WriteInt(kSettingSection, "Picture", s ? s->Picture : 1);
    p.WriteInt(kSettingSection, "Bubble", s ? s->Bubble : 1);
    // Sound is written from the SOUND flag, but ReadSettings never reads it back.
    p.WriteInt(kSettingSection, "Sound", m_FlagCtrl.IsTrue(FLAG_SOUND) ? 1 : 0);
}
