/*
 * Shows a speech bubble over each player seat with an emotion picture and a text, and times it
 * out. Show fills the seat's text box and emotion picture, shows the bubble and starts the seat's
 * timer in m_Times. Tick, given the frame's clock, hides through HideBubble the bubbles whose time
 * is over. The busy flags follow bubble visibility: SetBusy marks only a seat whose bubble shows,
 * and Tick clears the flag of any seat whose bubble is hidden.
 */
#include "EmotionCtrl.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// The texts: dark grey on a green key, 12 pixels high.
constexpr std::uint32_t kTextColour = 0x3F3F3F;
constexpr std::uint32_t kTextKey = 0x00FF00;
constexpr int kTextHeight = 12;

}  // namespace

bool EmotionCtrl::Build(WidgetScript& s, const Box&) {
    Box box;
    std::string name;
    PicturePair names;
    // One line per seat or per emotion after each list key; the key's own value is not read.
    if (!s.Key("BUBBLEPIC", name) || !s.LoadKeyed(m_pBubbleImage, name) ||
        !AddPictureList(*panel, s, "BUBBLEIMG", m_pBubble, m_pBubbleImage.Get(), false))
        return false;
    // The fourteen emotion picture names follow this key, one per line, read in array order. The
    // script's order therefore fixes which index each emotion picture gets.
    if (!s.Key("EMOTIONPIC")) return false;
    for (auto& image : m_pEmotionImage)
        if (!s.Next(name) || !s.LoadKeyed(image, name)) return false;
    if (!AddPictureList(*panel, s, "EMOTIONIMG", m_pEmotion, nullptr) ||
        !AddTextBoxList(*panel, s, "CHAT_LABEL", m_pText, kTextColour, kTextKey, kTextHeight, true))
        return false;

    // A frame strip whose first frame always shows, placed on the screen itself.
    if (!s.Key("CTRLANIMAPIC", names) || !s.Load(m_pSpriteImage, names) ||
        !s.Key("CTRLANIMASPR", box))
        return false;
    // The sprite takes one rectangle from CTRLANIMASPR and cuts its strip into frames 93 pixels
    // high.
    m_pSprite.Assign(new FrameSprite);
    const Rect r = box.ToRect();
    if (!m_pSprite->Create(0, &r, m_pSpriteImage.Get(), nullptr, kSpriteFrameHeight, true))
        return false;
    panel->AddChild(m_pSprite.Get(), 0);
    return true;
}

void EmotionCtrl::Show(int seat, int emotion, const char* text) {
    if (!IsPlayerSeat(seat) || emotion < 0 || emotion >= kEmotions) return;
    // A null text falls back to the emotion's kept text, which stays empty until SetEmotionText
    // stores one.
    const std::string shown = CutForBox(text ? text : m_Text[emotion].c_str());
    if (TextBox* box = m_pText[seat].Get()) {
        box->SetText(shown.c_str());
        box->Show();
    }
    if (Picture* picture = m_pEmotion[seat].Get())
        picture->SetImage(m_pEmotionImage[emotion].Get(), nullptr);
    if (Picture* bubble = m_pBubble[seat].Get()) bubble->Show();
    // Showing again restarts the seat's timer, so a bubble stays for the display time after the
    // latest Show.
    m_Times.Start(seat, plat::NowMs());
}

bool EmotionCtrl::IsShowing(int seat) const {
    return IsPlayerSeat(seat) && m_pBubble[seat].Get() && m_pBubble[seat]->IsVisible();
}

bool EmotionCtrl::SetBusy(int seat) {
    if (!IsShowing(seat)) return false;
    m_Busy[seat] = true;
    return true;
}

bool EmotionCtrl::IsBusy(int seat) const {
    return IsPlayerSeat(seat) && m_Busy[seat];
}

bool EmotionCtrl::Tick(std::uint32_t now) {
    for (int seat = 0; seat < kSeats; ++seat) {
        // A hidden bubble frees the seat, whichever call hid it.
        if (!IsShowing(seat)) {
            m_Busy[seat] = false;
            continue;
        }
        if (m_Times.Over(seat, now)) HideBubble(seat);
    }
    return false;
}

void EmotionCtrl::HideBubble(int seat) {
    if (!IsPlayerSeat(seat)) return;
    m_Busy[seat] = false;
    for (Element* e :
         {static_cast<Element*>(m_pEmotion[seat].Get()),
          static_cast<Element*>(m_pBubble[seat].Get()), static_cast<Element*>(m_pText[seat].Get())})
        if (e) e->Hide();
}

void EmotionCtrl::SetEmotionText(int index, const char* text) {
    if (index < 0 || index >= kEmotions || !text) return;
    m_Text[index] = text;
}

const char* EmotionCtrl::GetEmotionText(int index) const {
    return index >= 0 && index < kEmotions ? m_Text[index].c_str() : "";
}
