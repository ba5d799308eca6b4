// The phrase bubbles (dialog 30): over each of the four seats a bubble with a short text, a
// player's chat line (2500 ms) or the word of a decision (500 ms), gone by itself. The frame
// sets the text, shows the bubble and polls Tick every 160 ms; the bubbles take no clicks.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "SeatTimes.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;

class PhraseCtrl : public ScriptWidget {
public:
    static constexpr int kSeats = kSeatCount;
    static constexpr std::uint32_t kLongTime = 2500;
    static constexpr std::uint32_t kShortTime = 500;

    // Hidden; the frame puts the panel on the screen at the end of loading.
    PhraseCtrl(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // The text of seat 0..3's bubble, wrapped in it (a text longer than the box holds is cut
    // after a whole character); shown or hidden as it was. Other seats are ignored.
    void SetBubbleText(int seat, const char* text);
    // Shows seat 0..3's bubble from now on the clock: 500 ms when isShort is 1, else 2500 ms.
    void ShowBubble(int seat, int isShort);
    // Hides seat 0..3's bubble at once, its time back to long; other seats are ignored.
    void HideBubble(int seat);
    // Hides the bubbles whose time has run out. Always false.
    bool Tick(std::uint32_t now);
    bool IsShowing(int seat) const;
    std::uint32_t DisplayTime(int seat) const;

    std::array<OwnedPtr<TextBox>, kSeats> m_pText;
    std::array<OwnedPtr<Picture>, kSeats> m_pBubble;
    OwnedPtr<Image> m_pBubbleImage;

private:
    // Builds the bubbles from the script ("resource//phrasectrl.scp"), all hidden.
    bool Build(WidgetScript& s, const Box& group) override;

    SeatTimes m_Times{kLongTime};
};
