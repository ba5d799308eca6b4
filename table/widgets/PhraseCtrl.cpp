/*
 * Shows a text bubble over a seat for a set time. Build reads one shared bubble picture and, per
 * seat, a bubble picture and a text box. SetBubbleText cuts and sets the text. ShowBubble shows
 * both parts and starts the seat's timer with its length, and Tick hides each visible bubble whose
 * time is over. The per-seat start and length live in SeatTimes, which DisplayTime reads back.
 */
#include "PhraseCtrl.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// The texts: dark grey on a green key, 12 pixels high.
constexpr std::uint32_t kTextColour = 0x3F3F3F;
constexpr std::uint32_t kTextKey = 0x00FF00;
constexpr int kTextHeight = 12;

}  // namespace

bool PhraseCtrl::Build(WidgetScript& s, const Box&) {
    PicturePair names;
    // One line per seat after each list key.
    return s.Key("BUBBLE_PIC", names) && s.Load(m_pBubbleImage, names) &&
           AddPictureList(*panel, s, "BUBBLE_IMG", m_pBubble, m_pBubbleImage.Get(), false) &&
           AddTextBoxList(*panel, s, "BUBBLE_LABEL", m_pText, kTextColour, kTextKey, kTextHeight,
                          false);
}

void PhraseCtrl::SetBubbleText(int seat, const char* text) {
    if (!IsPlayerSeat(seat) || !m_pText[seat].Get()) return;
    m_pText[seat]->SetText(CutForBox(text).c_str());
}

void PhraseCtrl::ShowBubble(int seat, int isShort) {
    if (!IsPlayerSeat(seat) || !m_pBubble[seat].Get() || !m_pText[seat].Get()) return;
    m_pBubble[seat]->Show();
    m_pText[seat]->Show();
    m_Times.Start(seat, plat::NowMs());
    // Any isShort other than 1, 0 and 2 included, gets the long 2500 ms.
    m_Times.SetShownFor(seat, isShort == 1 ? kShortTime : kLongTime);
}

bool PhraseCtrl::IsShowing(int seat) const {
    return IsPlayerSeat(seat) && m_pBubble[seat].Get() && m_pBubble[seat]->IsVisible();
}

std::uint32_t PhraseCtrl::DisplayTime(int seat) const {
    return IsPlayerSeat(seat) ? m_Times.ShownFor(seat) : 0;
}

void PhraseCtrl::HideBubble(int seat) {
    if (!IsPlayerSeat(seat)) return;
    if (m_pBubble[seat].Get()) m_pBubble[seat]->Hide();
    if (m_pText[seat].Get()) m_pText[seat]->Hide();
    // The length goes back to long, so DisplayTime on a hidden bubble gives 2500 until the next
    // ShowBubble sets it.
    m_Times.SetShownFor(seat, kLongTime);
}

bool PhraseCtrl::Tick(std::uint32_t now) {
    for (int seat = 0; seat < kSeats; ++seat)
        if (IsShowing(seat) && m_Times.Over(seat, now)) HideBubble(seat);
    return false;
}
