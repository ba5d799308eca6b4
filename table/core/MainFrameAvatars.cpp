// The seats' avatars: each seat's avatar is stepped by a timed action of its own while it has
// animated layers (the scheduler keeps one entry per member, so each seat has its member).
#include "AllWidgets.h"
#include "MainFrame.h"

namespace {

constexpr std::uint16_t kAvatarGap = 40;

}  // namespace

void CMainFrame::SetAvatarAction(int seat) {
    static constexpr Action kTicks[4] = {&CMainFrame::AvatarTick0, &CMainFrame::AvatarTick1,
                                         &CMainFrame::AvatarTick2, &CMainFrame::AvatarTick3};
    if (!IsPlayerSeat(seat)) return;
    const InfoDialog* panel = m_pInfoDialog[seat].Get();
    if (panel && panel->IsAvatarAnimated())
        AddTimedAction(kTicks[seat], kAvatarGap, 3);
    else
        RemoveTimedAction(kTicks[seat]);
}

std::uint16_t CMainFrame::AvatarTick(int seat, std::uint32_t now) {
    InfoDialog* panel = m_pInfoDialog[seat].Get();
    if (!panel) return TIMEDACTION_FINISHED;
    panel->m_pAvatarCtrl->Tick(now);
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::AvatarTick0(std::uint32_t now, std::uint16_t) {
    return AvatarTick(0, now);
}

std::uint16_t CMainFrame::AvatarTick1(std::uint32_t now, std::uint16_t) {
    return AvatarTick(1, now);
}

std::uint16_t CMainFrame::AvatarTick2(std::uint32_t now, std::uint16_t) {
    return AvatarTick(2, now);
}

std::uint16_t CMainFrame::AvatarTick3(std::uint32_t now, std::uint16_t) {
    return AvatarTick(3, now);
}
