// The acting-seat marker (dialog 29): an animated circle around the seat whose turn it is, and
// beside each seat a light bulb with the seconds left of that seat's turn. The frame steps the
// circle every 80 ms and the countdown every 40 ms and acts on what the countdown returns.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class CurrentSeatCtrl : public ScriptWidget {
public:
    static constexpr int kSeats = 4;
    static constexpr int kFirstCircleControl = 2901;
    static constexpr int kFirstEmptyControl = 2905;
    // What TickCountdown returns besides the end code.
    static constexpr int TICK_NOTHING = -1;
    static constexpr int TICK_STOPPED = -999;

    // Hidden; the frame puts its panel on the screen with the others at the end of loading.
    CurrentSeatCtrl(Screen* screen, int dialogId)
        : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // Hides both circle sets and stops the countdown. Always true.
    bool HideAll();
    // Hides the circles of both sets.
    void HideCircles();
    // The marking circle of seat 0..3 alone; any other seat (-1 arrives as 65535) changes
    // nothing.
    void ShowCircle(std::uint16_t seat);
    // More than 40 ms after its last step: every shown marking circle to its next frame. Always
    // false.
    bool AnimaCircle(std::uint32_t now);

    // Seat 0..3 counts seconds (0 or more) down from now on and ends with code; seat -1 stops
    // the countdown. Anything else changes nothing. The step clock is not reset: a countdown
    // started more than a second after the last step counts its first second at the next poll.
    void StartCountdown(int seat, int seconds, int code);
    // -1 while nothing is due or when a second was counted; the end code at the step that
    // reaches 0; -999 one second later (or at once when none runs), when it stops and hides.
    int TickCountdown(std::uint32_t now);

    // The seconds left of the running countdown (0 when none runs); the frame reads it.
    int SecondsLeft() const { return m_SecondsLeft; }
    int CountdownSeat() const { return m_CountdownSeat; }

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pCirclePic;
    std::array<OwnedPtr<AnimaSprite>, kSeats> m_pCircle;
    OwnedPtr<Image> m_pCirclePic2;
    std::array<OwnedPtr<AnimaSprite>, kSeats> m_pCircle2;  // marks the acting seat
    std::array<OwnedPtr<Picture>, kSeats> m_pEmpty;        // kept, never placed in the panel
    OwnedPtr<Image> m_pBulbPic;
    OwnedPtr<Image> m_pDigitPic;
    std::array<OwnedPtr<Picture>, kSeats> m_pBulb;
    std::array<OwnedPtr<NumberBox>, kSeats> m_pCountdown;

private:
    // Builds the control from its script ("resource//currentctrl.scp"), then HideAll.
    bool Build(WidgetScript& s, const Box& group) override;

    std::uint32_t m_CircleTime = 0;
    int m_CountdownSeat = 0;
    std::uint32_t m_StepTime = 0;
    int m_SecondsLeft = 0;
    int m_EndCode = 0;
};
