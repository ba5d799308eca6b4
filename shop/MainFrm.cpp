/*
 * Wraps the game object in the frame window: the window procedure forwards every message to
 * WindowProc, which attaches and lays out the game on creation, asks it before closing and posts
 * quit on destruction. ShowWindow opens the display once, and Tick drives the game from the loop's
 * idle pass.
 */
#include "MainFrm.h"

#include "FrameIcon.h"

#include "plat/loop.h"
#include "plat/trace.h"

CMainFrame::CMainFrame() : m_pGame(CreateGame()) {}

CMainFrame::~CMainFrame() {
    m_pGame.reset();
    m_pDisplay.reset();
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        // The game is gone: the window goes without reaching it.
        plat::SetWindowProc(m_hWnd, [](const plat::Message&) { return plat::LResult{0}; });
        plat::DestroyWindow(m_hWnd);
    }
}

bool CMainFrame::Create() {
    if (!m_pGame) return false;
    m_pGame->PreCreateWindow();
    plat::WindowDesc desc;
    desc.class_name = kAppTitle;
    desc.title = kAppTitle;
    const plat::WindowId w =
        plat::CreateWindow(desc, [this](const plat::Message& m) { return WindowProc(m); });
    // OnCreate stores the handle while CreateWindow runs; when no window results, that handle is
    // cleared here.
    if (w == 0) m_hWnd = 0;
    return w != 0;
}

void CMainFrame::ShowWindow() {
    if (!m_hWnd || m_pDisplay) return;
    m_pDisplay = plat::CreateDisplay({m_hWnd, m_pGame->Width(), m_pGame->Height()});
    SetIcon();
}

void CMainFrame::SetIcon() {
    if (!m_pDisplay) return;
    const std::vector<std::uint32_t> icon = FrameIcon();
    m_pDisplay->SetIcon(icon.data(), kFrameIconSize, kFrameIconSize);
}

long CMainFrame::Tick() {
    // Once kDestroy has zeroed the handle, the game is no longer ticked.
    if (!m_pGame || !m_hWnd) return plat::kIdleUntilMessage;
    m_pGame->Tick();
    return m_pGame->IdleWait();
}

int CMainFrame::OnCreate(plat::WindowId window) {
    m_hWnd = window;
    m_pGame->Attach(this);
    m_pGame->Layout();
    return m_pGame->OnCreate() ? 0 : -1;
}

void CMainFrame::OnClose() {
    // A game that refuses keeps the window open.
    if (m_pGame->CanClose()) plat::DestroyWindow(m_hWnd);
}

plat::LResult CMainFrame::WindowProc(const plat::Message& m) {
    if (!m_pGame) return 0;
    // Every message passes PreTranslate first; its answer is ignored.
    m_pGame->PreTranslate(m);
    switch (m.id) {
        case plat::msg::kCreate:
            return OnCreate(m.window);
        case plat::msg::kClose:
            OnClose();
            return 0;
        case plat::msg::kDestroy:
            m_pDisplay.reset();
            m_hWnd = 0;
            // The main window is gone: the program ends.
            plat::PostQuitMessage(0);
            return 0;
        case plat::msg::kCopyData: {
            const auto* data = reinterpret_cast<const plat::CopyData*>(m.lparam);
            // A null payload skips the game's copy-data handler, but WndProc still runs.
            if (data) m_pGame->OnCopyData(*data);
            // The default processing of copy-data reaches the game's window procedure too.
            m_pGame->WndProc(m);
            return 0;
        }
        default:
            break;
    }
    // A zero from the game ends the message; otherwise the frame's default processing acts only on
    // kActivate.
    if (m_pGame->WndProc(m) == 0) return 0;
    // The frame's own default processing.
    if (m.id == plat::msg::kActivate) {
        // A second start asks this one to come forward.
        plat::Trace("shop: a second start hands over to this one");
        if (m_pDisplay) m_pDisplay->Raise();
    }
    return 0;
}
