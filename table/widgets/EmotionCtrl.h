// The emotion bubbles (dialog 40): over each of the four seats a speech bubble with one of the
// fourteen emotion pictures and a text, gone by itself after 2500 ms. It keeps the fourteen
// emotion texts the lobby sends. The display takes no clicks; the frame shows an emotion, marks
// the seat busy while it shows and polls Tick every 200 ms.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ScriptWidget.h"
#include "SeatTimes.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;

class EmotionCtrl : public ScriptWidget {
public:
    static constexpr int kSeats = kSeatCount;
    static constexpr int kEmotions = 14;
    static constexpr std::uint32_t kDisplayTime = 2500;
    static constexpr int kSpriteFrameHeight = 93;

    // Hidden; the frame puts the panel on the screen at the end of loading.
    EmotionCtrl(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    using ScriptWidget::Show;
    // Shows emotion 0..13 at seat 0..3 with text (null: the emotion's own text, "" when it has
    // none), from now on the clock; other seats and emotions change nothing. The busy flag is
    // not touched. A text longer than a box holds is cut after a whole character.
    void Show(int seat, int emotion, const char* text);
    // Marks a seat whose bubble shows busy; false (and nothing marked) otherwise.
    bool SetBusy(int seat);
    // False for a seat outside 0..3.
    bool IsBusy(int seat) const;
    // Hides seat 0..3's bubble at once and frees the seat; other seats are ignored.
    void HideBubble(int seat);
    // Hides the bubbles shown more than 2500 ms before now and frees their seats; frees a seat
    // whose bubble is hidden. Always false.
    bool Tick(std::uint32_t now);
    // Keeps a copy of text as emotion index (0..13); any other index is ignored.
    void SetEmotionText(int index, const char* text);
    // The kept text of an emotion; the empty text when none.
    const char* GetEmotionText(int index) const;
    bool IsShowing(int seat) const;

    std::array<OwnedPtr<Picture>, kSeats> m_pBubble;
    std::array<OwnedPtr<Picture>, kSeats> m_pEmotion;
    std::array<OwnedPtr<TextBox>, kSeats> m_pText;
    OwnedPtr<Image> m_pBubbleImage;
    std::array<OwnedPtr<Image>, kEmotions> m_pEmotionImage;
    std::array<std::string, kEmotions> m_Text;
    OwnedPtr<Image> m_pSpriteImage;
    OwnedPtr<FrameSprite> m_pSprite;

private:
    // Builds the bubbles from the script ("resource//emoctrl.scp"); the bubbles and the emotion
    // pictures start hidden, the texts shown (with one blank).
    bool Build(WidgetScript& s, const Box& group) override;

    SeatTimes m_Times{kDisplayTime};
    std::array<bool, kSeats> m_Busy{};
};
