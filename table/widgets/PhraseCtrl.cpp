#include "PhraseCtrl.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// The texts: dark grey on a green key, 12 pixels high.
constexpr std::uint32_t kTextColour = 0x3F3F3F;
constexpr std::uint32_t kTextKey = 0x00FF00;
constexpr int kTextHeight = 12;

bool IsSeat(int seat) {
    return seat >= 0 && seat < PhraseCtrl::kSeats;
}

}  // namespace

PhraseCtrl::PhraseCtrl(Screen* screen, int dialogId)
    : ScriptWidget(screen, dialogId, Listing::kByFrame) {
    m_DisplayTime.fill(kLongTime);
}

bool PhraseCtrl::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    // One line per seat after each list key; the key's own value is not read.
    if (!s.Key("BUBBLE_PIC", names) || !s.Load(m_pBubbleImage, names) || !s.Key("BUBBLE_IMG"))
        return false;
    for (auto& bubble : m_pBubble)
        if (!s.Next(box) || !AddPicture(*panel, bubble, box, m_pBubbleImage.Get(), false))
            return false;
    if (!s.Key("BUBBLE_LABEL")) return false;
    for (auto& text : m_pText)
        if (!s.Next(box) ||
            !AddTextBox(*panel, text, box, kTextColour, kTextKey, kTextHeight, false))
            return false;
    return true;
}

void PhraseCtrl::SetBubbleText(int seat, const char* text) {
    if (!IsSeat(seat) || !m_pText[seat].Get()) return;
    m_pText[seat]->SetText(CutForBox(text).c_str());
}

void PhraseCtrl::ShowBubble(int seat, int isShort) {
    if (!IsSeat(seat) || !m_pBubble[seat].Get() || !m_pText[seat].Get()) return;
    m_pBubble[seat]->Show();
    m_pText[seat]->Show();
    m_ShownAt[seat] = plat::NowMs();
    m_DisplayTime[seat] = isShort == 1 ? kShortTime : kLongTime;
}

bool PhraseCtrl::IsShowing(int seat) const {
    return IsSeat(seat) && m_pBubble[seat].Get() && m_pBubble[seat]->IsVisible();
}

std::uint32_t PhraseCtrl::DisplayTime(int seat) const {
    return IsSeat(seat) ? m_DisplayTime[seat] : 0;
}

bool PhraseCtrl::Tick(std::uint32_t now) {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!IsShowing(seat) || now - m_ShownAt[seat] <= m_DisplayTime[seat]) continue;
        m_pBubble[seat]->Hide();
        if (m_pText[seat].Get()) m_pText[seat]->Hide();
        m_DisplayTime[seat] = kLongTime;
    }
    return false;
}
