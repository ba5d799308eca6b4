// The seat marks (dialog 31): the auto-play mark of a seat played automatically, and the reserve
// mark of a reserved seat with the time it stays reserved, in seconds below a minute and in
// whole minutes from a minute on. The frame turns the marks on and off from the game messages
// and polls Tick every 160 ms.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ScriptWidget.h"
#include "SeatTimes.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class EffectCtrl : public ScriptWidget {
public:
    static constexpr int kSeats = kSeatCount;
    static constexpr int kSoundRows = 8;
    static constexpr int kSoundsPerRow = 65;
    static constexpr std::uint32_t kDisplayTime = 2000;
    static constexpr std::uint32_t kRefreshTime = 1000;
    // Where the minutes or seconds sign and the number lie from their rectangles.
    static constexpr Point kSignOffset{49, 35};
    static constexpr Point kNumberOffset{30, 36};

    // Hidden; the frame puts the panel on the screen at the end of loading.
    EffectCtrl(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // Every operation takes seats 0..3 and ignores any other.
    // Hides the auto-play marks (the reserve marks stay). Always true.
    bool HideAll();
    void SetPinch(int seat);
    void ClearPinch(int seat);
    // Hides the auto-play mark but keeps the seat's auto-play flag.
    void ClearPause(int seat);
    void SetReserve(int seat, int seconds);
    void ClearReserve(int seat);
    // seconds is taken modulo 65536.
    void StartReserveCountdown(int seat, int seconds);
    void ShowReserveTime(int seat, int seconds);
    // True when the whole seconds left changed since they were last shown.
    bool TickReserveCountdown(int seat);
    // Renews the marks whose time has come. Always false.
    bool Tick(std::uint32_t now);

    bool IsPinch(int seat) const { return IsPlayerSeat(seat) && m_Pinch[seat]; }
    bool IsReserve(int seat) const { return IsPlayerSeat(seat) && m_Reserve[seat]; }
    bool IsCounting(int seat) const { return IsPlayerSeat(seat) && m_Counting[seat]; }
    // The sound name of row 0..7, column 0..64; null outside the table.
    const char* SoundName(int row, int column) const;

    OwnedPtr<Image> m_pPauseImage;
    OwnedPtr<Image> m_pPinchImage;
    OwnedPtr<Image> m_pReserveImage;
    OwnedPtr<Image> m_pMinImage;
    OwnedPtr<Image> m_pSecImage;
    OwnedPtr<Image> m_pDigits;
    std::array<OwnedPtr<Picture>, kSeats> m_pEffect;   // the auto-play mark
    std::array<OwnedPtr<Picture>, kSeats> m_pReserve;  // the reserve mark
    std::array<OwnedPtr<Picture>, kSeats> m_pMin;
    std::array<OwnedPtr<Picture>, kSeats> m_pSec;
    std::array<OwnedPtr<NumberBox>, kSeats> m_pNumber;

private:
    // Builds the marks from the script ("resource//effectctrl.scp"), then HideAll.
    bool Build(WidgetScript& s, const Box& group) override;

    void HideReserveParts(int seat);

    std::array<std::string, kSoundRows * kSoundsPerRow> m_SoundName;
    std::array<std::uint32_t, kSeats> m_RefreshTime{};
    SeatTimes m_EffectTimes{kDisplayTime};  // the auto-play marks
    std::array<int, kSeats> m_StartSeconds{};
    std::array<int, kSeats> m_ShownSeconds{};
    std::array<std::uint32_t, kSeats> m_StartTime{};
    std::array<bool, kSeats> m_Counting{};
    std::array<bool, kSeats> m_Pinch{};
    std::array<bool, kSeats> m_Reserve{};
};
