/*
 * Builds the bet dialog from its script and places it relative to a fixed base point and to the
 * chosen seat. Build reads each button's picture and rectangle and keeps the rectangle's corner as
 * an offset. It ends with SetChipSetByBaseBet, which picks seat 0 and the chip set for the host's
 * minimum bet. ApplyChipSet and SetSeat both end in Layout, which places every element from the
 * stored offsets. StartChipFly and AnimaChipFly move a copy of a chip face toward the seat's bet
 * place in five timed moves, with the three chips sharing one step timer.
 */
#include "BetDlg.h"

#include <initializer_list>

#include "TableHost.h"
#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// AnimaChipFly moves only once more than this many milliseconds have passed since its last step.
constexpr std::uint32_t kFlyGap = 40;
// A flying chip starts this much lower than its face on the chip button.
constexpr int kFlyDrop = 20;
// Moves per flight; the chip lands on the call after the fifth move.
constexpr int kFlyMoves = 5;

// The chip set that a table's minimum bet offers.
int ChipSetOf(int minBet) {
    // A minimum bet of 25 gives set 2, whose chip buttons use images 2, 3 and 4; a bet of 0, or no
    // host, gives set 0.
    if (minBet <= 5) return 0;
    if (minBet <= 10) return 1;
    if (minBet <= 50) return 2;
    if (minBet <= 100) return 3;
    if (minBet <= 5000) return 4;
    return 0;
}

// A new image with its whole picture, at the position its rectangle gives; shown or hidden as
// it was.
void TakeImageKeepShown(Picture& p, Image* image) {
    // visible is saved and written back around SetImage, so a chip that was hidden stays hidden
    // after the swap.
    const std::uint8_t visible = p.visible;
    p.SetImage(image, nullptr);
    p.visible = visible;
}

void HideAll(std::initializer_list<Element*> elements) {
    for (Element* e : elements)
        if (e) e->Hide();
}

void PlaceAt(Element* e, Point base, Point offset) {
    if (!e) return;
    // The sum is formed in long long so that adding two ints cannot overflow before ToCoord takes
    // it.
    e->screenX = ToCoord(static_cast<long long>(base.x) + offset.x);
    e->screenY = ToCoord(static_cast<long long>(base.y) + offset.y);
}

}  // namespace

bool BetDlg::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    Point point;
    if (!AddPicture(*panel, s, "BACK_PIC", m_pBackImage, "BACK_IMG", m_pBack)) return false;

    // "KEY = x y w h colour alpha": a button with a picture of its own; (x, y) is its offset.
    auto button = [&](const char* key, OwnedPtr<Image>& image, OwnedPtr<Button>& b, int id,
                      bool visible, Point& offset) {
        // The rectangle's corner becomes the button's offset, which Layout later adds to the base
        // or seat point, so the script's positions are relative to those points.
        if (!s.Key(key, box, names) || !s.Load(image, names) ||
            !AddButton(*panel, b, id, box, image.Get(), visible))
            return false;
        offset = {box.x, box.y};
        return true;
    };
    if (!button("LEFT_BTN", m_pLeftImage, m_pLeftBtn, IDC_BET_LEFT, false, m_LeftOffset) ||
        !button("RIGHT_BTN", m_pRightImage, m_pRightBtn, IDC_BET_RIGHT, false, m_RightOffset))
        return false;

    // SELECT_BTN gives one rectangle on each following line, read with Next; all three buttons
    // share one picture.
    if (!s.Key("SELECT_PIC", names) || !s.Load(m_pSelectImage, names) || !s.Key("SELECT_BTN"))
        return false;
    for (int k = 0; k < kChips; ++k) {
        if (!s.Next(box) ||
            !AddButton(*panel, m_pSelectBtn[k], IDC_BET_CHIP0 + k, box, m_pSelectImage.Get()))
            return false;
        m_SelectOffset[k] = {box.x, box.y};
    }
    // CHIP_PIC lists the seven denominations. The faces start with the first and take their set's
    // images in ApplyChipSet.
    if (!s.LoadList("CHIP_PIC", m_pChipImage)) return false;
    if (!s.Key("CHIP_IMG")) return false;
    for (int k = 0; k < kChips; ++k) {
        if (!s.Next(box) || !AddPicture(*panel, m_pChip[k], box, m_pChipImage[0].Get()))
            return false;
        m_ChipOffset[k] = {box.x, box.y};
    }
    // One point per seat for OK, CLEAR and RESET; Layout indexes it by the seat.
    if (!s.List("SEAT2SCREEN", m_SeatScreen)) return false;

    if (!button("CLEAR_BTN", m_pClearImage, m_pClearBtn, IDC_BET_CLEAR, false, m_ClearOffset) ||
        !button("OK_BTN", m_pOkImage, m_pOkBtn, IDC_BET_OK, true, m_OkOffset) ||
        !button("RESET_BTN", m_pResetImage, m_pResetBtn, IDC_BET_RESET, true, m_ResetOffset) ||
        !button("SAME_BTN", m_pSameImage, m_pSameBtn, IDC_BET_SAME, true, m_SameOffset) ||
        !button("FINISH_BTN", m_pFinishImage, m_pFinishBtn, IDC_BET_FINISH, true, m_FinishOffset))
        return false;

    if (!s.List("SEAT_POS", m_SeatPos)) return false;
    // The flying chips lie where the chip faces do until they fly.
    if (!AddPictureList(*panel, s, "CHIP_IMG", m_pFlyChip, m_pChipImage[0].Get(), false))
        return false;

    // The seat spots: a base rectangle on the key's line, one offset a line.
    Box spot;
    if (!s.Key("EMPTY_IMG", spot)) return false;
    for (int seat = 0; seat < 4; ++seat) {
        OwnedPtr<Picture>& p = m_pSeatSpot[seat];
        // Each spot is the base rectangle moved by the offset on its own line. The spots have no
        // image and, through enabled and preciseHit 0, take clicks anywhere in their rectangle.
        if (!s.Next(point) || !AddPicture(*panel, p, spot.Moved(point.x, point.y), nullptr, true,
                                          IDC_BET_SEAT0 + seat))
            return false;
        p->Show();
        p->enabled = 1;
        p->preciseHit = 0;
    }
    // Build ends by choosing seat 0 and the chip set, which also lays out every element.
    return SetChipSetByBaseBet();
}

bool BetDlg::SetChipSetByBaseBet() {
    SetSeat(0);
    m_ChipSet = ChipSetOf(m_pHost ? m_pHost->TableMinBet() : 0);
    ApplyChipSet();
    return true;
}

void BetDlg::ApplyChipSet() {
    // A set outside 0..4 falls back to 0, so m_ChipSet + k stays within the seven images: set 4
    // with k = 2 reads image 6.
    if (m_ChipSet < 0 || m_ChipSet >= kChipSets) m_ChipSet = 0;
    for (int k = 0; k < kChips; ++k)
        if (m_pChip[k].Get()) TakeImageKeepShown(*m_pChip[k], m_pChipImage[m_ChipSet + k].Get());
    Layout();
}

void BetDlg::SetSeat(int seat) {
    m_Seat = seat;
    Layout();
}

void BetDlg::Layout() {
    const Point base{kBaseX, kBaseY};
    // A seat outside 0..3 has no entry in m_SeatScreen, so the seat-bound elements and the chips
    // are hidden instead of placed. SAME, FINISH and the seat spots keep their state.
    if (m_Seat < 0 || m_Seat > 3) {
        HideAll({m_pBack.Get(), m_pLeftBtn.Get(), m_pRightBtn.Get(), m_pClearBtn.Get(),
                 m_pOkBtn.Get(), m_pResetBtn.Get()});
        for (int k = 0; k < kChips; ++k)
            HideAll({m_pSelectBtn[k].Get(), m_pChip[k].Get(), m_pFlyChip[k].Get()});
        return;
    }
    // From here on Layout only moves elements; whether each one is shown stays unchanged.
    PlaceAt(m_pBack.Get(), base, {});
    PlaceAt(m_pLeftBtn.Get(), base, m_LeftOffset);
    PlaceAt(m_pRightBtn.Get(), base, m_RightOffset);
    PlaceAt(m_pSameBtn.Get(), base, m_SameOffset);
    PlaceAt(m_pFinishBtn.Get(), base, m_FinishOffset);
    for (int k = 0; k < kChips; ++k) {
        PlaceAt(m_pSelectBtn[k].Get(), base, m_SelectOffset[k]);
        PlaceAt(m_pChip[k].Get(), base, m_ChipOffset[k]);
    }
    const Point seat = m_SeatScreen[m_Seat];
    PlaceAt(m_pClearBtn.Get(), seat, m_ClearOffset);
    PlaceAt(m_pOkBtn.Get(), seat, m_OkOffset);
    PlaceAt(m_pResetBtn.Get(), seat, m_ResetOffset);
}

void BetDlg::ShowSelect() {
    if (m_pOkBtn.Get()) m_pOkBtn->Show();
    if (m_pClearBtn.Get()) m_pClearBtn->Show();
}

void BetDlg::HideSelect() {
    if (m_pOkBtn.Get()) m_pOkBtn->Hide();
    if (m_pClearBtn.Get()) m_pClearBtn->Hide();
}

void BetDlg::StartChipFly(int chip, std::uint32_t) {
    // The bet place of a seat the dialog does not know would be read past its table.
    if (chip < 0 || chip >= kChips || m_Seat < 0 || m_Seat > 3 || !m_pFlyChip[chip].Get()) return;
    // The set is checked again here because the image index is m_ChipSet + chip.
    if (m_ChipSet < 0 || m_ChipSet >= kChipSets) m_ChipSet = 0;
    Picture& fly = *m_pFlyChip[chip];
    TakeImageKeepShown(fly, m_pChipImage[m_ChipSet + chip].Get());
    // The flight starts at the face's position, moved down by kFlyDrop.
    const Point start{kBaseX + m_ChipOffset[chip].x, kBaseY + kFlyDrop + m_ChipOffset[chip].y};
    PlaceAt(&fly, start, {});
    const Point target = m_SeatPos[m_Seat];
    // A whole step is a quarter of the distance. From (400, 300) to (200, 500) the step is (-50,
    // 50), and the moves are (-25, 25), three of (-50, 50), then (-25, 25), which reaches the
    // target.
    m_FlyStep[chip] = {(target.x - start.x) / 4, (target.y - start.y) / 4};
    m_FlightDone[chip] = false;
    m_FlyCount[chip] = 0;
    fly.Show();
}

std::int16_t BetDlg::AnimaChipFly(std::uint32_t now, std::int32_t landed[kChips]) {
    // One timer serves all three chips, so chips started at different times still move on the same
    // ticks.
    if (static_cast<std::uint32_t>(now - m_FlyTime) <= kFlyGap) return 0;
    for (int k = 0; k < kChips; ++k) {
        if (m_FlightDone[k] || !m_pFlyChip[k].Get()) continue;
        Picture& fly = *m_pFlyChip[k];
        // After the fifth move the chip is hidden, and if the caller passed an array its slot gets
        // the current seat. Chips that do not land on this call leave their slot untouched.
        if (m_FlyCount[k] == kFlyMoves) {
            m_FlightDone[k] = true;
            fly.Hide();
            if (landed) landed[k] = m_Seat;
            continue;
        }
        // Half a step at the start and at the end, whole steps between.
        const bool half = m_FlyCount[k] == 0 || m_FlyCount[k] == kFlyMoves - 1;
        const Point step = half ? Point{m_FlyStep[k].x / 2, m_FlyStep[k].y / 2} : m_FlyStep[k];
        // Each move adds the step to the chip's current screen position.
        PlaceAt(&fly, {fly.screenX, fly.screenY}, step);
        ++m_FlyCount[k];
    }
    m_FlyTime = now;
    // Always 0; callers learn of landings only through landed.
    return 0;
}

void BetDlg::SetFinishButton(bool shown, bool enabled) {
    if (!m_pFinishBtn.Get()) return;
    shown ? m_pFinishBtn->Show() : m_pFinishBtn->Hide();
    enabled ? m_pFinishBtn->Enable() : m_pFinishBtn->Disable();
}

void BetDlg::EnableConfirm(bool enabled) {
    if (m_pOkBtn.Get()) enabled ? m_pOkBtn->Enable() : m_pOkBtn->Disable();
}

void BetDlg::EnableRepeat(bool enabled) {
    if (m_pSameBtn.Get()) enabled ? m_pSameBtn->Enable() : m_pSameBtn->Disable();
}

void BetDlg::EnableChips(bool enabled) {
    // Only the three chip buttons change; the faces over them are pictures and are not touched.
    for (auto& b : m_pSelectBtn)
        if (b.Get()) enabled ? b->Enable() : b->Disable();
}
