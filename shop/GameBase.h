// CGameBase: what the shop's frame window knows of the program's one game object. The frame
// hands it creation, closing, every message it does not handle itself and the idle ticks; the
// shop's game (CShopGame) derives from it and CreateGame makes it.
#pragma once
#include <cstdint>
#include <string>

#include "plat/loop.h"
#include "plat/window.h"

class CMainFrame;

// The window's size and its placement on a desktop: a desktop exactly as high as the game loses
// the caption and is filled; on any other the client area of width x height is centred.
struct FrameLayout {
    bool caption = true;
    int x = 0, y = 0;           // the window's top-left corner
    int width = 0, height = 0;  // the window's size, frame included
};
// desktopW x desktopH: the desktop; frameW x frameH: the window's outer size with a client area
// of clientW x clientH (their difference is the frame's decoration).
FrameLayout LayoutFrame(int desktopW, int desktopH, int frameW, int frameH, int clientW,
                        int clientH, int width, int height);

class CGameBase {
public:
    CGameBase() = default;
    CGameBase(const CGameBase&) = delete;
    CGameBase& operator=(const CGameBase&) = delete;
    virtual ~CGameBase();

    // The window class and style hooks of the platform have no equivalent here: the frame's
    // window has no menu, sizing border or maximize box by construction.
    virtual void PreCreateWindow() {}
    virtual void Attach(CMainFrame* frame);
    // Titles the frame with the game's name.
    virtual void Layout();
    virtual bool OnCreate() { return true; }
    virtual bool CanClose() { return true; }
    // 0 ends the message there; nonzero lets the frame's default processing run.
    virtual int WndProc(const plat::Message& m);
    virtual int PreTranslate(const plat::Message& m);
    virtual int OnCopyData(const plat::CopyData& data);
    virtual void Tick() {}
    // Milliseconds until the game next has work for a tick (0: at once), or
    // plat::kIdleUntilMessage when only a message, timer or watched descriptor can bring any.
    virtual long IdleWait() const { return plat::kIdleUntilMessage; }
    // The process of the lobby the game serves, once it has found it (0 before).
    virtual std::uint32_t LobbyProcess() const { return 0; }

    CMainFrame* Frame() const { return m_pFrame; }
    plat::WindowId FrameWindow() const { return m_hFrame; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const std::string& Name() const { return m_Name; }

protected:
    CMainFrame* m_pFrame = nullptr;
    plat::WindowId m_hFrame = 0;
    int m_Width = 800;
    int m_Height = 600;
    std::string m_Name = "QNVGame";
};

// Makes the program's game object; null when it cannot be made.
CGameBase* CreateGame();
