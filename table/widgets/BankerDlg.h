// The banker panel (dialog 55): the dealer at the head of the table, a picture that slides open
// and closed, and while open the caption of the moment of the deal with its countdown or the
// banker's total. It also holds three dealer sets of four pictures and 42 voice lines each; the
// server chooses the set. The frame drives it (SetState, the countdown, AnimaSlide) and plays
// the voice lines it names; it never calls the frame.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;
class WidgetScript;

class BankerDlg : public ScriptWidget {
public:
    static constexpr int kSets = 3;
    static constexpr int kPicturesPerSet = 4;
    static constexpr int kLinesPerSet = 42;

    // The moments of the deal (SetState).
    enum State : int {
        STATE_NONE = 0,
        STATE_BET = 1,            // betting starts
        STATE_BET_COUNTDOWN = 2,  // betting, with the countdown
        STATE_DEAL = 3,
        STATE_INSURANCE = 4,  // with a 5 s countdown
        STATE_MYTURN = 5,
        STATE_BLACKJACK = 6,
        STATE_POINT = 7,  // the banker's total, the state's value
        STATE_HIT = 8,
        STATE_HITAGAIN = 9,
        STATE_OVER21 = 10,
        STATE_21 = 11,
        STATE_CLOSE = 12,
    };

    // The captions, in the order of their keys (10POINT_IMG .. POINT_IMG).
    enum Caption : int {
        CAP_10POINT,  // the insurance question
        CAP_21POINT,
        CAP_COUNTDOWN,   // betting, over the countdown
        CAP_COUNTDOWN2,  // betting starts
        CAP_BJ,
        CAP_YES,  // built, never shown
        CAP_OVER21,
        CAP_MYTURN,
        CAP_START,
        CAP_HIT,
        CAP_HITAGAIN,
        CAP_POINT,
        CAP_COUNT
    };

    // Hidden, and appended to the screen's drawing list at once.
    BankerDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // Hides the state elements and starts closing. Always true.
    bool Reset();
    void HideStateElements();
    // 1..11 open the panel (their elements show once it is open), 12 closes it, 0 only hides
    // the elements; other states change nothing.
    void SetState(int state, int value);
    void ShowStateElements();
    // One step of the slide, at most every 40 ms, 80 pixels: 1 when the panel has just opened,
    // 2 when it has just closed, else 0.
    std::int16_t AnimaSlide(std::uint32_t now);

    // The seconds countdown, on the platform clock.
    void StartCountdown(std::uint16_t seconds);
    // True when the seconds on display changed (the zero is reported once, then it stops).
    bool TickCountdown();
    int GetCountdown() const { return m_CountdownShown; }

    // Dealer set 0..2; other values change nothing.
    void SetDealerSet(int set);
    // The voice file of line 0..41 of the current set ("" when the script left it empty); null
    // for a line above 41.
    const char* GetSoundName(std::uint16_t line) const;
    // The line that speaks the banker's total 2..21; null for other totals.
    const char* GetPointSoundName(int point) const;

    int GetState() const { return m_State; }
    int GetStateValue() const { return m_StateValue; }
    int GetDealerSet() const { return m_DealerSet; }
    bool IsSlideDone() const { return m_SlideDone; }
    bool IsOpening() const { return m_Opening; }
    // Picture 0..3 of dealer set 0..2.
    Image* DealerPicture(int set, int picture) const;

    // Pictures before the elements that show them.
    std::array<OwnedPtr<Image>, kSets * kPicturesPerSet> m_pDealerPic;
    OwnedPtr<Image> m_pBigDigits;
    OwnedPtr<Image> m_pSmallDigits;
    std::array<OwnedPtr<Image>, CAP_COUNT> m_pCaptionPic;
    OwnedPtr<Picture> m_pBanker;  // the sliding dealer
    std::array<OwnedPtr<Picture>, CAP_COUNT> m_pCaption;
    OwnedPtr<NumberBox> m_pCountdownNum1;  // small digits
    OwnedPtr<NumberBox> m_pCountdownNum2;  // big digits, never shown
    OwnedPtr<NumberBox> m_pPointNum;

private:
    // Builds the panel from its script (its archive "resource//bankerdlg.wad"); closed after.
    bool Build(WidgetScript& s, const Box& group) override;

    bool ReadCaption(WidgetScript& s, const char* key, int caption);
    bool ReadNumber(WidgetScript& s, const char* key, OwnedPtr<NumberBox>& box, Image* digits);
    void SetDealerPicture(int picture);

    std::uint32_t m_SlideTime = 0;
    bool m_Opening = false;
    bool m_SlideDone = false;
    int m_State = 0;
    int m_StateValue = 0;
    int m_SlideWidth = 0;
    int m_CountdownStart = 0;
    int m_CountdownShown = 0;
    std::uint32_t m_CountdownTime = 0;
    bool m_CountdownRunning = false;
    std::array<std::string, kSets * kLinesPerSet> m_SoundName;
    int m_DealerSet = 0;
};
