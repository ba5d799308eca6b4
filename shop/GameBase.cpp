#include "GameBase.h"

#include "MainFrm.h"

FrameLayout LayoutFrame(int desktopW, int desktopH, int frameW, int frameH, int clientW,
                        int clientH, int width, int height) {
    FrameLayout l;
    if (desktopH == height) {
        l.caption = false;
        l.x = (desktopW - width) / 2;
        l.y = (desktopH - height) / 2;
        l.width = width;
        l.height = height;
        return l;
    }
    // The window grows by its decoration so that its client area is width x height; its
    // client area's top then stands at (desktop height - client height) / 2.
    l.width = frameW + width - clientW;
    l.height = frameH + height - clientH;
    const int decorW = l.width - width, decorH = l.height - height;
    l.x = (desktopW - width) / 2;
    l.y = (desktopH - height) / 2 - decorH + decorW / 2;
    return l;
}

CGameBase::~CGameBase() = default;

void CGameBase::Attach(CMainFrame* frame) {
    m_pFrame = frame;
    m_hFrame = frame ? frame->GetSafeHwnd() : 0;
}

void CGameBase::Layout() {
    // The machine's window manager places the window; only its title is the game's.
    if (m_hFrame) plat::SetWindowTitle(m_hFrame, m_Name);
}

int CGameBase::WndProc(const plat::Message&) {
    return 1;
}

int CGameBase::PreTranslate(const plat::Message&) {
    return 1;
}

int CGameBase::OnCopyData(const plat::CopyData&) {
    return 1;
}
