// The bet dialog (dialog 56): three chip buttons of consecutive denominations (the chip set that
// the room's minimum bet chooses), the OK, CLEAR, RESET, SAME and FINISH buttons, four seat spots
// and three chips that fly from a chip button to the bet place of the seat bet on. The dialog
// lays itself out at the screen point (289, 155); OK, CLEAR and RESET follow the seat. Its
// buttons only change their own pictures: the frame's command switch handles every click.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;
class TableHost;

// Control ids of the bet dialog.
inline constexpr int IDC_BET_LEFT = 2801;
inline constexpr int IDC_BET_RIGHT = 2802;
inline constexpr int IDC_BET_CHIP0 = 2803;  // chip buttons 0..2: 2803..2805
inline constexpr int IDC_BET_CLEAR = 2806;
inline constexpr int IDC_BET_OK = 2807;
inline constexpr int IDC_BET_RESET = 2808;
inline constexpr int IDC_BET_SEAT0 = 2809;  // seat spots 0..3: 2809..2812
inline constexpr int IDC_BET_SAME = 2813;
inline constexpr int IDC_BET_FINISH = 2814;

class BetDlg : public ScriptWidget {
public:
    static constexpr int kChips = 3;       // chip buttons, chip faces, flying chips
    static constexpr int kChipImages = 7;  // the first seven denominations
    static constexpr int kChipSets = 5;    // windows 0-2 .. 4-6 over the seven
    static constexpr int kBaseX = 289;
    static constexpr int kBaseY = 155;

    // Hidden, and appended to the screen's drawing list at once.
    BetDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // The room's minimum bet comes from here (none: 0).
    void SetHost(const TableHost* host) { m_pHost = host; }

    // Seat 0, the chip set of the table's minimum bet (up to 5: 0, 6..10: 1, 11..50: 2,
    // 51..100: 3, 101..5000: 4, above 5000: 0), then ApplyChipSet. Always true.
    bool SetChipSetByBaseBet();
    // The chip set's three pictures on the chip buttons, then Layout; a set outside 0..4 is 0.
    void ApplyChipSet();
    // Any value is kept; one outside 0..3 hides the dialog's seat-bound elements.
    void SetSeat(int seat);
    int GetSeat() const { return m_Seat; }
    void Layout();
    // OK and CLEAR shown or hidden.
    void ShowSelect();
    void HideSelect();
    // Flying chip 0..2 starts from below its chip button toward the seat's bet place (seat 0..3;
    // otherwise, and for another chip, nothing).
    void StartChipFly(int chip, std::uint32_t now);
    // One step of the flights, at most every 40 ms: half, three whole and a half step, then the
    // chip lands; landed[k] gets the seat of chip k when it lands in this step. Returns 0.
    std::int16_t AnimaChipFly(std::uint32_t now, std::int32_t landed[kChips]);

    // The frame's switches of the buttons.
    void SetFinishButton(bool shown, bool enabled);
    void EnableConfirm(bool enabled);
    void EnableRepeat(bool enabled);
    void EnableChips(bool enabled);

    int ChipSet() const { return m_ChipSet; }
    bool IsFlying(int chip) const { return chip >= 0 && chip < kChips && !m_FlightDone[chip]; }

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pBackImage;
    OwnedPtr<Image> m_pLeftImage, m_pRightImage, m_pClearImage, m_pOkImage, m_pResetImage,
        m_pSameImage, m_pFinishImage;
    OwnedPtr<Image> m_pSelectImage;
    std::array<OwnedPtr<Image>, kChipImages> m_pChipImage;
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<Button> m_pLeftBtn, m_pRightBtn, m_pClearBtn, m_pOkBtn, m_pResetBtn, m_pSameBtn,
        m_pFinishBtn;
    std::array<OwnedPtr<Button>, kChips> m_pSelectBtn;
    std::array<OwnedPtr<Picture>, kChips> m_pChip;     // the faces on the chip buttons
    std::array<OwnedPtr<Picture>, kChips> m_pFlyChip;  // the chips that fly
    std::array<OwnedPtr<Picture>, 4> m_pSeatSpot;      // image-less, hit by their rectangle

    std::array<Point, 4> m_SeatScreen{};  // where OK, CLEAR and RESET go for each seat
    std::array<Point, 4> m_SeatPos{};     // where a flying chip lands for each seat

private:
    // Builds the dialog from its script (its archive "resource\betdlg.wad"), then chooses the
    // chip set for the minimum bet.
    bool Build(WidgetScript& s, const Box& group) override;

    const TableHost* m_pHost = nullptr;
    int m_Seat = 0;
    int m_ChipSet = 0;
    // The script's positions: LEFT, RIGHT, the chip buttons and faces from the base point;
    // CLEAR, OK, RESET from the seat's point; SAME and FINISH from the base point.
    Point m_LeftOffset, m_RightOffset, m_ClearOffset, m_OkOffset, m_ResetOffset, m_SameOffset,
        m_FinishOffset;
    std::array<Point, kChips> m_SelectOffset{}, m_ChipOffset{};
    std::uint32_t m_FlyTime = 0;
    std::array<bool, kChips> m_FlightDone{true, true, true};
    std::array<Point, kChips> m_FlyStep{};
    std::array<int, kChips> m_FlyCount{};
};
