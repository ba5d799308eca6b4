// The frame loop: the frame tick, timed actions, presentation, screenshots, the keyboard poll
// and the child view's procedure.
#include <string_view>

#include "AllWidgets.h"
#include "MainFrame.h"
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
    if (m_pScreen.Get()) m_pScreen->Render();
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
    if (m_pScreen.Get()) m_pScreen->Render();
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

void CMainFrame::FocusChatBox() {
    if (IsSpectator()) return;
    if (m_Input.focus && m_Input.focus->id == IDC_CHAT_EDIT) return;
    ChatInfoDlg* chat = m_pChatInfoDlg.Get();
    Element* edit = FindControl(chat, IDC_CHAT_EDIT);
    if (!edit) return;
    m_Input.FocusElement(chat, edit);
}

void CMainFrame::OnEmotionKey(int key, bool ctrl) {
    if (IsSpectator() || !ctrl || !m_pEmotionCtrl.Get()) return;
    if (m_Input.focus && m_Input.focus->id == IDC_CHAT_EDIT) return;
    int emotion = -1;
    if (key >= '1' && key <= '9')
        emotion = key - '1';
    else if (key == '0')
        emotion = 9;
    else if (key == 'q')
        emotion = 10;
    else if (key == 'w')
        emotion = 11;
    else if (key == 'e')
        emotion = 12;
    else if (key == 'r')
        emotion = 13;
    if (emotion >= 0) ActionEmotion(GetMySeat(), emotion);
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
