/*
 * Builds the chip stacks from the widget script and keeps their amounts and pictures in step.
 * Build reads the chip images and the denominations, places every chip picture through ReadChipSet
 * and every amount box and plate through ReadStackParts, then derives the animation paths from
 * where those pictures ended up and sets every amount to zero. Setting an amount only splits it
 * into counts per denomination. The Refresh methods then turn those counts into chip images, clear
 * the unused pictures and show or hide each box and plate. The script's keys are read in a fixed
 * order: images before the elements that use them, and chips before the paths.
 */
#include "ChipDlg.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "ChipPlaces.h"
#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

using chip_places::kBetPlateLeft;
using chip_places::kPathDrop;
using chip_places::kPlateDrop;
constexpr int kAmountSpacing = -6;  // amount digits overlap their cells

// seat must be 0..kSeats-1 and group 0..kGroups-1.
bool ValidStack(int seat, int group) {
    return seat >= 0 && seat < ChipDlg::kSeats && group >= 0 && group < ChipDlg::kGroups;
}

// Splits amount over the denominations, the largest first. Denominations are positive and
// ascending (Create refuses others), so the loop ends.
void CountChips(int amount, const std::vector<std::int32_t>& units,
                std::array<int, ChipDlg::kKinds>& count) {
    // A zero or negative amount leaves every count at 0. A remainder below the smallest unit is
    // dropped. For example, with units of only 1, 5 and 10, an amount of 27 gives two 10s, one 5
    // and two 1s.
    count.fill(0);
    for (int kind = static_cast<int>(units.size()) - 1; kind >= 0 && amount > 0; --kind)
        while (amount - units[kind] >= 0) {
            amount -= units[kind];
            ++count[kind];
        }
}

// A path of N points from a toward b: points 0..N-2 a whole number of steps of (b - a) /
// divisor apart (truncated toward zero), the last point b itself. The player's path divides by
// 11 for its 12 points, the others by 6 for their 8, so that their last step is short.
template <std::size_t N>
void MakePath(std::array<Point, N>& path, Point a, Point b, int divisor) {
    // For example, a (0,0), b (100,0) and divisor 6 give dx 16. Points 0 to 6 are at x 0, 16, ...,
    // 96, and point 7 is at 100, so the last step is 4 pixels.
    const int dx = (b.x - a.x) / divisor, dy = (b.y - a.y) / divisor;
    for (int k = 0; k + 1 < static_cast<int>(N); ++k)
        path[k] = {a.x + k * dx, a.y + k * dy};
    path[N - 1] = b;
}

// A null element gives the default point.
Point ScreenOf(const Element* e) {
    return e ? Point{e->screenX, e->screenY} : Point{};
}

}  // namespace

// "KEY = x y w h n" then n lines (two a seat when lines is 2): the chip pictures of each stack,
// chip k at the line's point moved by k chip offsets.
bool ChipDlg::ReadChipSet(WidgetScript& s, const char* key, int lines) {
    Box chip;
    int n = 0;
    // m_ChipOffset must already have been read, since every chip's box is moved by it.
    if (!s.Key(key, chip) || !s.ReadCount(n, kSeats, kSeats)) return false;
    for (int seat = 0; seat < kSeats; ++seat)
        for (int line = 0; line < lines; ++line) {
            Point at;
            if (!s.Next(at)) return false;
            auto place = [&](auto& stack) {
                for (std::size_t k = 0; k < stack.chip.size(); ++k) {
                    const int i = static_cast<int>(k);
                    // Chip k's box is the key's box moved to the line's point plus k chip offsets.
                    const Box b = chip.Moved(at.x + i * m_ChipOffset.x, at.y + i * m_ChipOffset.y);
                    // Every chip starts with the first (smallest) image. RefreshStack gives it its
                    // real one later.
                    if (!AddPicture(*panel, stack.chip[k], b, m_pChipImage[0].Get())) return false;
                }
                return true;
            };
            const std::string_view name = key;
            // With two lines per seat, the line picks the group. With one line, GROUP_CHIPSET1
            // fills group 1 and any other key fills group 0.
            const int group = lines == 2 ? line : (name == "GROUP_CHIPSET1" ? 1 : 0);
            const int index = seat * kGroups + group;
            const bool ok = name == "BANKER_CHIPSET"  ? place(m_Banker[index])
                            : name == "INSUR_CHIPSET" ? place(m_Insur[index])
                                                      : place(m_Player[index]);
            if (!ok) return s.Fail("a chip picture cannot be made");
            if (name == "INSUR_CHIPSET" && line == 0) m_InsurPayOffset[seat] = at;
            if (name == "INSUR_CHIPSET" && line == 1)
                m_InsurPayOffset[seat] = {m_InsurPayOffset[seat].x - at.x,
                                          m_InsurPayOffset[seat].y - at.y};
        }
    return true;
}

bool ChipDlg::Build(WidgetScript& s, const Box&) {
    PicturePair names;
    Unused count;
    // The count after CHIP_PIC is read and dropped. The loop takes exactly kKinds pairs.
    if (!s.Key("CHIP_PIC", count)) return false;
    for (auto& image : m_pChipImage)
        if (!s.Next(names) || !s.Load(image, names)) return false;
    // Nine denominations, positive and ascending: the split of an amount must end.
    if (!s.Key("MONEY_UNIT", count)) return false;
    m_MoneyUnit.clear();
    for (int kind = 0; kind < kKinds; ++kind) {
        int unit = 0;
        if (!s.Next(unit)) return false;
        // Each unit must be positive and above the one before it, so the loop in CountChips always
        // ends.
        if (unit <= 0 || (kind > 0 && unit <= m_MoneyUnit.back()))
            return s.Fail("money units must be positive and ascending");
        m_MoneyUnit.push_back(unit);
    }
    Point unused;
    // The DOUBLE_OFFSET and GROUP_OFFSET values are read and dropped.
    if (!s.Key("CHIP_OFFSET", m_ChipOffset) || !s.Key("DOUBLE_OFFSET", unused) ||
        !s.Key("GROUP_OFFSET", unused))
        return false;
    // The chip pictures must exist before ComputePaths, which reads their screen positions.
    if (!ReadChipSet(s, "GROUP_CHIPSET1", 1) || !ReadChipSet(s, "GROUP_CHIPSET2", 1) ||
        !ReadChipSet(s, "BANKER_CHIPSET", 2) || !ReadChipSet(s, "INSUR_CHIPSET", 2))
        return false;
    // The digit image is loaded before CHIP_NUM builds boxes with it, and the plate image before
    // the _IMG keys.
    if (!s.Key("NUM_PIC", names) || !s.Load(m_pDigitImage, names)) return false;
    if (!ReadStackParts(s, "CHIP_NUM", 1)) return false;
    if (!s.Key("MONEY_PIC", names) || !s.Load(m_pPlateImage, names)) return false;
    if (!ReadStackParts(s, "MONEY_IMG", 1) || !ReadStackParts(s, "INSUR_NUM", 1) ||
        !ReadStackParts(s, "INSURM_IMG", 1) || !ReadStackParts(s, "BANKER_NUM", 2) ||
        !ReadStackParts(s, "BANKER_IMG", 2))
        return false;
    // Initialize (ResetAll) then zeroes every amount and redraws, leaving all stacks empty.
    ComputePaths();
    return Initialize();
}

namespace {

// The stacks that an amount-box or plate key places, in the order of its lines: player
// (group 1 at the line's point, group 0 moved by (dx, dy)), insurance (group 0 at the point,
// group 1 moved), banker (each group its own line, both moved).
struct Placement {
    int group;
    bool moved;
};
Placement PlacementOf(std::string_view key, int line, int item) {
    // Player parts: item 0 goes to group 1 at the point, and item 1 goes to group 0 moved by (dx,
    // dy).
    if (key == "CHIP_NUM" || key == "MONEY_IMG") return {item == 0 ? 1 : 0, item == 1};
    // Insurance parts: item 0 goes to group 0 at the point, and item 1 goes to group 1 moved.
    if (key == "INSUR_NUM" || key == "INSURM_IMG") return {item, item == 1};
    // Banker parts: the line picks the group, and the part is always moved.
    return {line, true};
}

}  // namespace

// "KEY = n x y w h dx dy" then n lines (two a seat when lines is 2): the amount boxes (a key
// ending "_NUM") or the plates of the stacks the key names.
bool ChipDlg::ReadStackParts(WidgetScript& s, const char* key, int lines) {
    int n = 0;
    Box box;
    Point d;
    if (!s.Key(key) || !s.ReadCount(n, kSeats, kSeats) || !s.Read(box, d)) return false;
    const std::string_view k = key;
    // Keys ending in _NUM make amount boxes, and any other key makes plates.
    const bool amounts = k.ends_with("_NUM");
    for (int seat = 0; seat < kSeats; ++seat)
        for (int line = 0; line < lines; ++line) {
            Point at;
            if (!s.Next(at)) return false;
            // With two lines per seat, each line makes one part. Otherwise one line makes both
            // groups' parts.
            for (int item = 0; item < (lines == 2 ? 1 : 2); ++item) {
                const Placement p = PlacementOf(k, line, item);
                // For example, a line at (200,300) with d (20,0) places a moved part at (220,300)
                // and an unmoved part at (200,300).
                const Box b = box.Moved(at.x + (p.moved ? d.x : 0), at.y + (p.moved ? d.y : 0));
                const int i = seat * kGroups + p.group;
                auto make = [&](auto& stack) {
                    return amounts ? AddNumberBox(*panel, stack.amountBox, b, m_pDigitImage.Get(),
                                                  kAmountSpacing, 0)
                                   : AddPicture(*panel, stack.plate, b, m_pPlateImage.Get());
                };
                // The key's prefix picks the stacks: CHIP and MONEY the player's, INSUR (which
                // covers INSURM_IMG) the insurance, and anything else the banker's.
                const bool made = k.starts_with("CHIP") || k.starts_with("MONEY")
                                      ? make(m_Player[i])
                                  : k.starts_with("INSUR") ? make(m_Insur[i])
                                                           : make(m_Banker[i]);
                if (!made) return s.Fail("an amount box or a plate cannot be made");
            }
        }
    return true;
}

void ChipDlg::ComputePaths() {
    for (int i = 0; i < kStacks; ++i) {
        const Point p = ScreenOf(m_Player[i].chip[0].Get());
        // The divisor of 11 spreads the 12 points from the player's bottom chip to kBankerPlace.
        MakePath(m_PlayerPath[i], p, kBankerPlace, kPlayerPath - 1);
        // The banker path ends kPathDrop below the player's bottom chip, with 8 points at a
        // divisor of 6.
        MakePath(m_BankerPath[i], ScreenOf(m_Banker[i].chip[0].Get()), {p.x, p.y + kPathDrop},
                 kShortPath - 2);
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        const Point bet = ScreenOf(m_Player[seat * kGroups].chip[0].Get());
        // The insurance path runs from kPathDrop below the seat's group-0 bet to the stake's own
        // bottom chip.
        MakePath(m_InsurPath[seat], {bet.x, bet.y + kPathDrop},
                 ScreenOf(m_Insur[seat * kGroups].chip[0].Get()), kShortPath - 2);
    }
}

// ---- Amounts ----

void ChipDlg::SetMoney(int seat, int group, int money) {
    if (!ValidStack(seat, group)) return;
    // Nothing is redrawn; RefreshChip must follow for the pictures to change.
    m_Money[seat][group] = money;
    CountChips(money, m_MoneyUnit, m_Player[seat * kGroups + group].count);
}

void ChipDlg::AddMoney(int seat, int group, int money) {
    if (!ValidStack(seat, group)) return;
    // The sum is formed in long long and clamped. For example, INT_MAX + 1 stays INT_MAX.
    const long long sum = static_cast<long long>(m_Money[seat][group]) + money;
    SetMoney(seat, group, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

void ChipDlg::SetBankerMoney(int seat, int group, int money) {
    if (!ValidStack(seat, group)) return;
    m_BankerMoney[seat][group] = money;
    CountChips(money, m_MoneyUnit, m_Banker[seat * kGroups + group].count);
}

void ChipDlg::SetInsurMoney(int seat, int group, int money) {
    if (!ValidStack(seat, group)) return;
    m_InsurMoney[seat][group] = money;
    CountChips(money, m_MoneyUnit, m_Insur[seat * kGroups + group].count);
}

void ChipDlg::CopyBetToSplit(int seat) {
    // Only a positive bet is copied, and group 0 keeps its amount.
    if (ValidStack(seat, 0) && m_Money[seat][0] > 0) SetMoney(seat, 1, m_Money[seat][0]);
}

void ChipDlg::ResetAll() {
    for (int seat = 0; seat < kSeats; ++seat)
        for (int group = 0; group < kGroups; ++group) {
            SetMoney(seat, group, 0);
            SetBankerMoney(seat, group, 0);
            SetInsurMoney(seat, group, 0);
        }
    // Every running animation stops mid-state, and its pictures stay where they are until the
    // redraws below.
    m_Betting.fill(false);
    m_bStartAnimaInsur.fill(false);
    m_bStartAnimaChip.fill(false);
    m_bStartAnimaBanker.fill(false);
    m_Fade.fill(false);
    m_InsurPlaced.fill(false);
    // -1 redraws every seat and group.
    RefreshChip(-1);
    RefreshBankerChip(-1, -1);
    RefreshInsurChip(-1);
}

bool ChipDlg::Initialize() {
    ResetAll();
    return true;
}

// ---- Redrawing ----

template <int N>
void ChipDlg::RefreshStack(Stack<N>& stack, int amount) {
    // Pictures fill from the bottom with the largest denomination first, and at most N are used.
    // For example, counts of two of kind 8 and one of kind 0 give chips 0 and 1 the kind-8 image
    // and chip 2 the kind-0 image.
    int next = 0;
    for (int kind = kKinds - 1; kind >= 0 && next < N; --kind)
        for (int c = 0; c < stack.count[kind] && next < N; ++c)
            if (Picture* p = stack.chip[next++].Get())
                p->SetImage(m_pChipImage[kind].Get(), nullptr);
    // The rest are cleared, so Reveal finds no image there and reports complete.
    for (; next < N; ++next)
        if (Picture* p = stack.chip[next].Get()) p->Clear();
    NumberBox* box = stack.amountBox.Get();
    Picture* plate = stack.plate.Get();
    // A negative amount shows 0. The box and plate show only when the amount is positive.
    if (box) box->SetNumber(amount > 0 ? amount : 0);
    for (Element* e : {static_cast<Element*>(box), static_cast<Element*>(plate)})
        if (e) amount > 0 ? e->Show() : e->Hide();
}

void ChipDlg::RefreshChip(int seat) {
    // Any seat below -1 or at kSeats or above changes nothing.
    if (seat < -1 || seat >= kSeats) return;
    for (int s = 0; s < kSeats; ++s) {
        if (seat != -1 && s != seat) continue;
        for (int group = 0; group < kGroups; ++group) {
            const int i = s * kGroups + group;
            RefreshStack(m_Player[i], m_Money[s][group]);
            // The plate goes back to the stack's start point, kPlateDrop lower, and group 0's
            // plate also moves kBetPlateLeft to the left.
            if (Picture* plate = m_Player[i].plate.Get()) {
                const Point p = m_PlayerPath[i][0];
                plate->screenX = ToCoord(p.x - (group == 0 ? kBetPlateLeft : 0));
                plate->screenY = ToCoord(p.y + kPlateDrop);
            }
        }
    }
}

void ChipDlg::RefreshBankerChip(int seat, int group) {
    if (seat < -1 || seat >= kSeats || group < -1 || group >= kGroups) return;
    for (int s = 0; s < kSeats; ++s)
        for (int g = 0; g < kGroups; ++g)
            if ((seat == -1 || s == seat) && (group == -1 || g == group))
                RefreshStack(m_Banker[s * kGroups + g], m_BankerMoney[s][g]);
}

void ChipDlg::RefreshInsurChip(int seat) {
    if (seat < -1 || seat >= kSeats) return;
    for (int s = 0; s < kSeats; ++s) {
        if (seat != -1 && s != seat) continue;
        for (int g = 0; g < kGroups; ++g) {
            Stack<kInsurChips>& stack = m_Insur[s * kGroups + g];
            RefreshStack(stack, m_InsurMoney[s][g]);
            // Only stacks with a positive amount get full alpha back. This undoes a fade's
            // dimming, but positions are left as they are.
            if (m_InsurMoney[s][g] <= 0) continue;
            for (auto& c : stack.chip)
                if (c.Get() && c->image) c->SetAlpha(255);
            if (stack.amountBox.Get()) stack.amountBox->SetAlpha(255);
            if (stack.plate.Get()) stack.plate->SetAlpha(255);
        }
    }
}
