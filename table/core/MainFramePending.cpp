// Operations of the frame whose own parts (the table animations) fill them in. Until then they
// change nothing.
#include "MainFrame.h"

// The deal animation and the special-hand effects come with the deal control and the seat
// cards; their loader registers these.
std::uint16_t CMainFrame::UpdateDealCtrl2(std::uint32_t, std::uint16_t) {
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::SpecialHandEffect(std::uint32_t, std::uint16_t) {
    return TIMEDACTION_RUNNING;
}
