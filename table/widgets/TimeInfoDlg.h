// The turn clock (dialog 12): a clock face (three clock frames, a turning pointer, two-digit
// seconds in white or red, a grey clock) that is built and kept hidden, and the limit panel, a
// picture that slides in from the right edge of the screen at the start of betting and then
// shows the table's maximum and minimum bet on two labels, and slides out again.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;

class TimeInfoDlg : public ScriptWidget {
public:
    static constexpr int kClockFrames = 3;
    // The limit panel's full width, and the screen column it is drawn up to.
    static constexpr int kLimitWidth = 142;
    static constexpr int kLimitStep = 29;
    static constexpr std::uint32_t kLimitGap = 40;
    // The second label stands this far below the first.
    static constexpr int kLabelGap = 29;

    // Hidden; the frame puts its panel on the screen with the others at the end of loading.
    TimeInfoDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // The seconds box takes the white digits (it stays hidden); seconds (their low 16 bits)
    // and the time are kept, and the clock counts as started.
    void Start(int seconds);
    // Hides the clock face: clock, grey clock, seconds and pointer.
    void Stop();
    // Stop, and the limit panel collapsed at the right edge with its labels hidden. Always true.
    bool HideLimit();
    // The panel starts sliding in from nothing (or out from its full width) at now.
    void StartLimitIn(std::uint32_t now);
    void StartLimitOut(std::uint32_t now);
    // One slide step, at most every 40 ms, 29 pixels: 1 when the panel has arrived (in, with its
    // labels shown, or collapsed), else -1.
    int AnimaLimitIn(std::uint32_t now);
    int AnimaLimitOut(std::uint32_t now);
    // The first label shows the maximum bet, the second the minimum (their visibility stays).
    void SetLimit(int maxBet, int minBet);
    // Both labels hidden (a new room record waits for the next slide in).
    void HideLimitLabels();
    // The limit picture and both labels hidden outright (the table is reset).
    void HideLimitPanel();
    // The panel stands in: its first label shows.
    bool IsLimitIn() const;
    // The visible width of the limit panel, 0..142.
    int LimitWidth() const { return m_LimitWidth; }
    // What the last Start kept.
    int StartSeconds() const { return m_Seconds; }
    std::uint32_t StartTime() const { return m_StartTime; }

    // Read and cleared by the frame when it stops the turn clocks.
    int m_SecondsLeft = 0;
    bool m_Started = false;

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pPointerPic;
    OwnedPtr<AnimaSprite> m_pPointer;
    std::array<OwnedPtr<Image>, kClockFrames> m_pClockPic;
    OwnedPtr<Picture> m_pClock;
    std::array<OwnedPtr<Image>, kClockFrames> m_pGreyClockPic;
    OwnedPtr<Picture> m_pGreyClock;
    OwnedPtr<Image> m_pWhiteDigits;
    OwnedPtr<Image> m_pRedDigits;
    OwnedPtr<NumberBox> m_pSeconds;
    OwnedPtr<Picture> m_pLimit;  // owns its picture
    std::array<OwnedPtr<Label>, 2> m_pLimitLabel;

private:
    // Builds the dialog from its script ("resource//timeinfo.scp"), then HideLimit.
    bool Build(WidgetScript& s, const Box& group) override;

    // The limit picture drawn from its left edge, width pixels of it, its left at screen x.
    void PlaceLimit(int width, int x);
    void ShowLabels(bool show);

    int m_Seconds = 0;
    std::uint32_t m_StartTime = 0;
    std::uint32_t m_LimitTime = 0;
    int m_LimitWidth = 0;
};
