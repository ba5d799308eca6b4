// Operations of the frame whose own parts (the message board, the seats, the command switch,
// the table animations and the zone binding) fill them in. Until then they trace what they
// were asked and change nothing.
#include "MainFrame.h"
#include "plat/trace.h"

void CMainFrame::ActionEmotion(int seat, int emotion) {
    plat::Trace("emotion %d at seat %d", emotion, seat);
}

void CMainFrame::OnLButtonDown(int) {}

void CMainFrame::PressEnter(int, int) {}

// The deal animation and the special-hand effects come with the deal control and the seat
// cards; their loader registers these.
std::uint16_t CMainFrame::UpdateDealCtrl2(std::uint32_t, std::uint16_t) {
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::SpecialHandEffect(std::uint32_t, std::uint16_t) {
    return TIMEDACTION_RUNNING;
}
