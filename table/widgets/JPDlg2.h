// The jackpot display (dialog 60): five number lines of up to twelve digit pictures with a dot
// between every group of three, one per seat (0..3) and the pool (line 4). A seat's line
// appears when the seat wins the jackpot, bursts, waits and counts its amount down while the
// frame adds the counted part to the seat's money; the pool line rolls to each new pool; a
// marquee runs a text three times across the screen. The frame drives the rolls and the
// marquee from 40 ms actions and reads the seats' roll codes and counted amounts.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;
class WidgetScript;

class JPDlg2 : public ScriptWidget {
public:
    static constexpr int kSeats = 4;
    static constexpr int kLines = 5;  // the seats, then the pool
    static constexpr int kPoolLine = 4;
    static constexpr int kPlaces = 12;  // digit places, 0 the units
    static constexpr int kDots = 3;     // before places 3, 6 and 9
    static constexpr int kDigitPictures = 11;
    static constexpr int kEffectFrames = 6;
    static constexpr int kMarquees = 3;

    // What a seat's roll last did, for the frame.
    enum RollCode : int {
        ROLL_NONE = 0,
        ROLL_COUNT = 1,   // a counting step
        ROLL_APPEAR = 2,  // the line came into view
    };

    // Hidden, and appended to the screen's drawing list at once.
    JPDlg2(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // A seat's jackpot (seat 0..3, amount 0 or more; else nothing), drawn on its line.
    void SetAmount(int seat, int amount);
    // The pool rolls from the last target to value (0 or more) from now on.
    void SetPool(int value);
    void ShowPool();
    // The seat's line, its digits and dots in use and both effects.
    void ShowSeatLine(int seat);
    // Hides the four seat lines; the pool and the marquee stay.
    void HideSeatLines();
    // The seat's roll starts over: burst, wait, count down, hold.
    void StartRoll(int seat, std::uint32_t now);
    // One step of every rolling seat, at most every 40 ms: 2 when no seat was rolling, else 0.
    int AnimaStep(std::uint32_t now);
    // One step of the pool's roll: 2 once when it has arrived, else 0.
    int AnimaPool(std::uint32_t now);
    // The marquee starts over with text from the right edge.
    void ResetMarquee(const char* text);
    // Moves the marquee 5 pixels, at most every 40 ms: 1 when the third pass has left the
    // screen, else 0.
    int AnimaMarquee(std::uint32_t now);
    // Line 0..4 shows value (0 or more) on its digit places, with its dots.
    void DrawDigits(int line, int value);

    bool IsRolling(int seat) const { return InSeats(seat) && m_Rolling[seat]; }
    int GetRollCode(int seat) const { return InSeats(seat) ? m_RollCode[seat] : ROLL_NONE; }
    int GetCounted(int seat) const { return InSeats(seat) ? m_Counted[seat] : 0; }
    int GetRollState(int seat) const { return InSeats(seat) ? m_RollState[seat] : 0; }
    int GetPoolState() const { return m_PoolState; }
    int GetMarqueePass() const { return m_MarqueePass; }
    int GetMarqueeX() const { return m_MarqueeX; }
    int GetMarqueeWidth() const { return m_MarqueeWidth; }
    bool DigitInUse(int line, int place) const { return m_DigitInUse[line][place]; }
    bool DotInUse(int line, int dot) const { return m_DotInUse[line][dot]; }

    // Members in the order of their keys; pictures before the elements that show them.
    OwnedPtr<Image> m_pBackPic;
    std::array<OwnedPtr<Picture>, kLines> m_pBack;
    OwnedPtr<Image> m_pDotPic;
    std::array<OwnedPtr<Image>, kDigitPictures> m_pDigitPic;
    std::array<std::array<OwnedPtr<Picture>, kDots>, kLines> m_pDot;
    std::array<std::array<OwnedPtr<Picture>, kPlaces>, kLines> m_pDigit;
    bool m_DigitInUse[kLines][kPlaces] = {};
    bool m_DotInUse[kLines][kDots] = {};
    std::array<OwnedPtr<Label>, kMarquees> m_pMarquee;
    std::array<OwnedPtr<Image>, 2 * kEffectFrames> m_pEffectPic;  // set 1, then set 2
    std::array<OwnedPtr<Picture>, kSeats> m_pEffect1;
    std::array<OwnedPtr<Picture>, kSeats> m_pEffect2;
    OwnedPtr<Image> m_pNumPic;
    std::array<OwnedPtr<NumberBox>, kLines> m_pValue;  // the value last drawn; never drawn
    OwnedPtr<Image> m_pMarqueePic;
    OwnedPtr<Picture> m_pMarqueeBack;

private:
    // Builds the display from its archive ("resource//jackpotdlg2.wad"); all hidden after.
    bool Build(WidgetScript& s, const Box& group) override;

    static bool InSeats(int seat) { return seat >= 0 && seat < kSeats; }
    bool ReadDigits(WidgetScript& s, const std::array<Point, kLines>& offsets);
    bool ReadMarquee(WidgetScript& s);
    // The line shows value on its value box and its digits.
    void ShowValue(int line, int value);
    void SetEffectFrame(int seat, int frame);
    void HideEffects(int seat);
    // Shows the digits and dots of the line that are in use.
    void ShowDigitsInUse(int line);

    int m_MarqueeWidth = 0;
    int m_MarqueePass = kMarquees;  // none running
    std::uint32_t m_LastRollTime = 0;
    std::uint32_t m_RollPhaseTime = 0;
    std::array<int, kSeats> m_RollState{};
    std::array<int, kSeats> m_RollCounter{};
    std::array<bool, kSeats> m_Rolling{};
    std::uint32_t m_PoolLastTime = 0;
    int m_PoolState = 0;
    int m_PoolTarget = 0;
    int m_PoolCurrent = 0;
    int m_PoolStep = 0;
    int m_PoolStepCount = 0;
    std::array<int, kLines> m_Amount{};
    std::array<int, kSeats> m_RollStep{};
    std::array<int, kSeats> m_Counted{};
    std::array<int, kSeats> m_RollCode{};
    std::uint32_t m_MarqueeLastTime = 0;
    int m_MarqueeX = 799;
};
