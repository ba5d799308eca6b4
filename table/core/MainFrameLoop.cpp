// The frame loop: the frame tick, timed actions, presentation, screenshots, the keyboard poll,
// the child view's procedure, the open-dialog list and the command switch that sends a click on
// a control to its area's command.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "Screenshot.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/files.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/shell.h"
#include "plat/trace.h"
#include "ui/panel.h"
#include "ui/screen.h"

namespace {

constexpr std::uint32_t kFrameGap = 40;
constexpr std::uint32_t kKeyGap = 80;
// After a handled key the next poll waits this much longer, so a held key repeats every 280 ms.
constexpr std::uint32_t kKeyRepeatDelay = 200;

constexpr std::uint16_t kScreenshotNoticeColour = 0xFFFF;

}  // namespace

// ---- Frame tick ----

void CMainFrame::FrameTick() {
    std::uint32_t now = plat::NowMs();
    if (static_cast<std::uint32_t>(now - m_FrameTime) < kFrameGap) return;
    PollKeyboard();
    RunTimedActions(now);
    IfLoaded(m_pScreen, &Screen::Render);
    PresentFrame();
    m_FrameTime = now;
    // The frame timer's next period starts with this tick, whichever way it came: the timer and
    // the idle handler's next tick then fall due together, one wake-up for both.
    if (m_bFrameTimer) plat::SetTimer(m_hWnd, TIMER_FRAME, kFrameGap);
}

long CMainFrame::IdleTick() {
    FrameTick();
    const std::uint32_t since = plat::NowMs() - m_FrameTime;
    return since >= kFrameGap ? 0 : static_cast<long>(kFrameGap - since);
}

void CMainFrame::PresentFrame() {
    if (!m_pDisplay || !m_pScreen.Get()) return;
    // The screen knows where its pixels changed: the rest of the frame is not looked at again.
    std::vector<plat::FrameRect> areas;
    for (const Rect& r : m_pScreen->TakeChanges())
        areas.push_back(plat::FrameRect{r.left, r.top, r.Width(), r.Height()});
    m_pDisplay->PresentAreas(m_pScreen->Pixels(), m_pScreen->pitch, areas);
}

void CMainFrame::AddTimedAction(Action member, std::uint16_t interval, std::uint16_t argument) {
    if (!member) return;
    m_TimedActions.Add(this, member, interval, argument);
    // Its first run is a step of its own in the picture. The money it moved reaches the panels
    // with the message, command or pass that added it.
    IfLoaded(m_pScreen, &Screen::Render);
    PresentFrame();
}

void CMainFrame::RemoveTimedAction(Action member) {
    m_TimedActions.Remove(member);
}

bool CMainFrame::HasTimedAction(Action member) const {
    return m_TimedActions.IsRunning(member);
}

void CMainFrame::ClearTimedActions() {
    m_TimedActions.Clear();
}

void CMainFrame::RunTimedActions(std::uint32_t now) {
    m_TimedActions.Run(now);
    RefreshSeat_MoneyIO();
}

// ---- Screenshots ----

void CMainFrame::TakeScreenshot() {
    plat::MakeDirectory(kPictureFolder);
    std::string path = NextScreenshotPath();
    // Only a screenshot that was written whole is announced.
    if (!SaveScreenshot(path.c_str())) {
        plat::Trace("screenshot %s not written", path.c_str());
        return;
    }
    m_StrBuf.Format("遊戲畫面已存至 %s.", path.c_str());
    if (m_FlagCtrl.IsFalse(FLAG_LIMITOUT)) LogMessage(m_StrBuf.c_str(), kScreenshotNoticeColour);
}

bool CMainFrame::SaveScreenshot(const char* path) {
    if (!m_pScreen.Get() || !path) return false;
    PresentFrame();
    return WriteScreenshot(path, m_pScreen->Pixels(), m_pScreen->pitch, m_pScreen->width,
                           m_pScreen->height);
}

void CMainFrame::OpenPictureFolder() {
    plat::MakeDirectory(kPictureFolder);
    plat::OpenFolderInDesktop(kPictureFolder);
}

// ---- Keyboard ----

void CMainFrame::PollKeyboard() {
    if (!m_InputDevice) return;
    std::uint32_t now = plat::NowMs();
    // The keys are read only once the gate is open: what was pressed and released meanwhile
    // is gathered by the device until then, so that a short tap between two polls still acts.
    if (static_cast<std::int32_t>(now - m_KeyTime) < static_cast<std::int32_t>(kKeyGap)) return;
    m_InputDevice->Update();
    if (!plat::WindowHasFocus(m_hWnd)) return;

    auto active = [this](int code) { return m_InputDevice->KeyState(code) != 0; };
    const bool ctrl = active(plat::key::kLeftCtrl) || active(plat::key::kRightCtrl);
    auto handled = [&] {
        m_InputDevice->ClearKeyStates();
        m_KeyTime = now + kKeyRepeatDelay;
    };

    if (active(plat::key::kEnter)) {
        FocusChatBox();
        return handled();
    }
    for (int code : {plat::key::kEscape, plat::key::kSpace, plat::key::kTab, plat::key::kLeft,
                     plat::key::kRight, plat::key::kUp, plat::key::kDown, plat::key::kPageUp,
                     plat::key::kPageDown})
        if (active(code)) return handled();
    // In this order; the keys without an emotion are taken all the same.
    for (char key : std::string_view("1234567890abcdefghijklmnopqrw"))
        if (active(key)) {
            OnEmotionKey(key, ctrl);
            return handled();
        }
    for (int f = plat::key::kF1; f <= plat::key::kF1 + 7; ++f)
        if (active(f)) return handled();
    if (active(plat::key::kF1 + 10)) {  // F11
        OpenPictureFolder();
        return handled();
    }
    if (active(plat::key::kF1 + 11) || active(plat::key::kPrintScreen)) {  // F12
        TakeScreenshot();
        return handled();
    }
    m_InputDevice->ClearKeyStates();
    m_KeyTime = now;
}

// ---- Child view ----

plat::LResult CMainFrame::ChildViewProc(const plat::Message& m) {
    // The mouse stays with the view while the button is held, so that its release is heard
    // wherever it happens; the focus leaving takes the mouse with it.
    if (m.id == plat::msg::kLButtonDown && m_pDisplay) m_pDisplay->CaptureMouse(true);
    if (m.id == plat::msg::kPaint)
        FrameTick();
    else
        m_Input.HandleMessage(m);
    if ((m.id == plat::msg::kLButtonUp || m.id == plat::msg::kKillFocus) && m_pDisplay)
        m_pDisplay->CaptureMouse(false);
    RunTimedActions(plat::NowMs());
    return m_OldViewProc ? m_OldViewProc(m) : 0;
}

// ---- Open-dialog list ----

void CMainFrame::AddDialog(DialogBase* dialog, int id) {
    if (dialog && FindDialog(dialog) < 0) m_DialogList.push_back(DialogRecord{dialog, id});
}

void CMainFrame::DelDialog(DialogBase* dialog, Screen* screen) {
    if (!dialog) return;
    m_Input.Forget(dialog);
    int i = FindDialog(dialog);
    if (i >= 0) m_DialogList.erase(m_DialogList.begin() + i);
    if (screen && dialog->panel.Get()) screen->RemoveEntry(dialog->panel.Get());
}

int CMainFrame::FindDialog(DialogBase* dialog) const {
    for (std::size_t i = 0; i < m_DialogList.size(); ++i)
        if (m_DialogList[i].dialog == dialog) return static_cast<int>(i);
    return -1;
}

void CMainFrame::BringDialogToTop(DialogBase* dialog) {
    auto raise = [this](DialogBase* d) {
        const int i = d ? FindDialog(d) : -1;
        if (i < 0) return;
        const DialogRecord record = m_DialogList[i];
        m_DialogList.erase(m_DialogList.begin() + i);
        m_DialogList.push_back(record);
        if (m_pScreen.Get() && d->panel.Get()) m_pScreen->MoveToEnd(d->panel.Get());
    };
    if (FindDialog(dialog) < 0) return;
    raise(dialog);
    // The auto-play dialog stays above whatever is raised while it is open.
    if (m_FlagCtrl.IsTrue(FLAG_PINCHOPEN)) raise(m_pPinchDlg.Get());
}

void CMainFrame::RaiseUnderOpenDialogs(DialogBase* dialog) {
    BringDialogToTop(dialog);
    const int at = FindDialog(dialog);
    const DialogBase* opened[] = {m_pEmoDlg.Get(), m_pMiracleDlg.Get(), m_pSystemDlg.Get(),
                                  m_pExplainDlg.Get(), m_pPinchDlg.Get()};
    for (int i = 0; i < at; ++i) {
        DialogBase* d = m_DialogList[static_cast<std::size_t>(i)].dialog;
        if (!d || d->hidden ||
            std::find(std::begin(opened), std::end(opened), d) == std::end(opened))
            continue;
        const DialogRecord record = m_DialogList[static_cast<std::size_t>(at)];
        m_DialogList.erase(m_DialogList.begin() + at);
        m_DialogList.insert(m_DialogList.begin() + i, record);
        if (m_pScreen.Get() && dialog->panel.Get() && d->panel.Get())
            m_pScreen->MoveTo(dialog->panel.Get(), m_pScreen->IndexOf(d->panel.Get()));
        return;
    }
}

void CMainFrame::SendDialogToBack(DialogBase* dialog) {
    const int i = dialog ? FindDialog(dialog) : -1;
    if (i < 0) return;
    const DialogRecord record = m_DialogList[i];
    m_DialogList.erase(m_DialogList.begin() + i);
    m_DialogList.insert(m_DialogList.begin(), record);
    if (m_pScreen.Get() && dialog->panel.Get()) m_pScreen->MoveToFront(dialog->panel.Get());
}

void CMainFrame::RestoreDialogOrder() {
    // The last raised is topmost; widgets that are not loaded are passed over.
    for (auto& row : m_pSeatCards)
        BringDialogToTop(row.Get());
    BringDialogToTop(m_pChipDlg.Get());
    for (auto& info : m_pInfoDialog)
        BringDialogToTop(info.Get());
    // The bubbles, which stand on the seat panels, stay under the dialogs the member opened.
    for (DialogBase* d : std::initializer_list<DialogBase*>{
             m_pChatInfoDlg.Get(), m_pExitDlg.Get(), m_pJPDlg.Get(), m_pDealCtrl.Get(),
             m_pBankerDlg.Get(), m_pFunction.Get(), m_pCurrentSeatCtrl.Get(), m_pEmotionCtrl.Get(),
             m_pPhraseCtrl.Get(), m_pEmoDlg.Get(), m_pMiracleDlg.Get(), m_pSystemDlg.Get(),
             m_pExplainDlg.Get(), m_pEffectCtrl.Get(), m_pMiracleCtrl.Get(), m_pPinchDlg.Get(),
             m_pBetDlg.Get()})
        BringDialogToTop(d);
}

// ---- The command switch ----

Element* FindControl(DialogBase* dialog, int id) {
    if (!dialog || !dialog->panel.Get()) return nullptr;
    for (const auto& child : dialog->panel->Children())
        if (child.element && child.element->id == id) return child.element;
    return nullptr;
}

void EnableControl(DialogBase* dialog, int id, bool enabled) {
    Element* e = FindControl(dialog, id);
    if (!e) return;
    if (!enabled)
        e->Disable();
    else if (auto* button = dynamic_cast<Button*>(e))
        button->Enable();
}

void CMainFrame::OnLButtonDown(int) {}

std::span<const CMainFrame::CommandRoute> CMainFrame::CommandRoutes() {
    using F = CMainFrame;
    constexpr int kActions = AutoSelect::kFirstControl;
    constexpr int kAnswers = InsuranceDlg::kFirstControl;
    static constexpr CommandRoute kRoutes[] = {
        // Turns and insurance.
        {kActions + AutoSelect::HIT, kActions + AutoSelect::SURRENDER, &F::OnActionButton},
        {kAnswers + InsuranceDlg::INSUR_YES, kAnswers + InsuranceDlg::EVEN_NO,
         &F::OnInsuranceButton},
        // Betting.
        {IDC_BET_CHIP0, IDC_BET_CHIP0 + 2, &F::OnBetChip},
        {IDC_BET_CLEAR, IDC_BET_CLEAR, &F::OnBetClear},
        {IDC_BET_OK, IDC_BET_OK, &F::OnBetOk},
        {IDC_BET_SEAT0, IDC_BET_SEAT0 + 3, &F::OnBetSeat},
        {IDC_BET_SAME, IDC_BET_SAME, &F::OnBetSame},
        {IDC_BET_FINISH, IDC_BET_FINISH, &F::OnBetFinish},
        // Round flow.
        {IDC_RESERVE, IDC_RESERVE_CANCEL, &F::OnReserveButton},
        // Seats.
        {kJoinControl, kJoinControl + 3, &F::OnJoinButton},
        // Connection.
        {IDC_EXIT, IDC_EXIT, &F::OnExitButton},
        // Community.
        {IDC_EMO_FIRST, IDC_EMO_FIRST + EmotionCtrl::kEmotions - 1, &F::OnEmotionButton},
        {IDC_EMO_CLOSE, IDC_EMO_CLOSE, &F::OnEmotionPickerClose},
        {IDC_MIRACLE_FIRST, IDC_MIRACLE_FIRST + 6, &F::OnMiracleButton},
        {IDC_MIRACLE_CLOSE, IDC_MIRACLE_CLOSE, &F::OnMiracleMenuClose},
        // Tools and settings.
        {IDC_PINCH_OPEN, IDC_PINCH_OPEN, &F::OnPinchOpen},
        {IDC_PINCH_CLOSE, IDC_PINCH_CLOSE, &F::OnPinchClose},
        {IDC_PINCH_START, IDC_PINCH_START, &F::OnPinchStart},
        {IDC_PINCH_CANCEL, IDC_PINCH_CANCEL, &F::OnPinchCancel},
        {IDC_RULE, IDC_RULE, &F::OnRulesButton},
        {IDC_SYSTEM, IDC_MIRACLE, &F::OnToolButton},
        {IDC_EXPLAIN_NEXT, IDC_EXPLAIN_LAST, &F::OnRulesPage},
        {IDC_EXPLAIN_CLOSE, IDC_EXPLAIN_CLOSE, &F::OnRulesClose},
        {IDC_SETTING_BGM, IDC_SETTING_TABLE, &F::OnSettingItem},
        {IDC_SETTING_PICTURE, IDC_SETTING_BUBBLE, &F::OnSettingItem},
        {IDC_SETTING_CLOSE, IDC_SETTING_CLOSE, &F::OnSettingClose},
    };
    return kRoutes;
}

const CMainFrame::CommandRoute* CMainFrame::FindCommand(int controlId) {
    for (const CommandRoute& route : CommandRoutes())
        if (controlId >= route.first && controlId <= route.last) return &route;
    return nullptr;
}

void CMainFrame::OnLButtonUp(int id) {
    if (const CommandRoute* route = FindCommand(id)) (this->*route->command)(id);
    RefreshSeat_MoneyIO();
}
