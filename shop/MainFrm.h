// CMainFrame: the shop's one frame window. It knows only CGameBase: it makes the game object,
// hands it creation, closing, copy-data and every other message, and shows what the game draws
// through the machine's display.
#pragma once
#include <memory>

#include "GameBase.h"
#include "plat/display.h"
#include "plat/window.h"

// The application's title: the frame's first title, the caption of its own boxes and the name
// of its single-instance lock.
inline constexpr const char* kAppTitle = "QNVClient";

class CMainFrame {
public:
    // Makes the game object (CreateGame).
    CMainFrame();
    // Deletes the game object, then the window if it still stands.
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Creates the window; false when the game refused its creation (or there is no game).
    bool Create();
    // Shows the window, with its icon, on the machine's display.
    void ShowWindow();

    plat::WindowId GetSafeHwnd() const { return m_hWnd; }
    CGameBase* Game() const { return m_pGame.get(); }
    // The machine's window, or null before ShowWindow and after the window is gone.
    plat::Display* GetDisplay() const { return m_pDisplay.get(); }
    // Replaces the display (tests use a null one), and gives it the icon.
    void SetDisplay(std::unique_ptr<plat::Display> display) {
        m_pDisplay = std::move(display);
        SetIcon();
    }

    // The loop's idle pass: the game's tick. Answers how long the loop may sleep before the
    // next (CGameBase::IdleWait).
    long Tick();

    plat::LResult WindowProc(const plat::Message& m);

private:
    int OnCreate(plat::WindowId window);
    void SetIcon();
    void OnClose();

    std::unique_ptr<CGameBase> m_pGame;
    plat::WindowId m_hWnd = 0;
    std::unique_ptr<plat::Display> m_pDisplay;
};
