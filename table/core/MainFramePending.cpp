// Operations of the frame whose own parts (the message board, the seats, the command switch,
// the table animations and the zone binding) fill them in. Until then they trace what they
// were asked and change nothing.
#include "MainFrame.h"
#include "plat/trace.h"

void CMainFrame::ActionEmotion(int seat, int emotion) {
    plat::Trace("emotion %d at seat %d", emotion, seat);
}

void CMainFrame::OnLButtonDown(int) {}

void CMainFrame::OnLButtonUp(int controlId) {
    plat::Trace("click on control %d", controlId);
}

void CMainFrame::PressEnter(int, int) {}
