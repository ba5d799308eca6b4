/*
 * Builds the action panel from its script and places its backing and buttons beside the acting
 * seat. SetCanDoFlag stores an offer and calls Layout. Layout prunes unaffordable actions, picks
 * the backing and offset row by how many buttons remain, and positions them. HideAll and
 * DisableAll act on the same elements between offers.
 */
#include "AutoSelect.h"

#include <string>

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

constexpr const char* kButtonKeys[AutoSelect::kButtons] = {"HIT_BTN", "DOUBLE_BTN", "STAND_BTN",
                                                           "SPLIT_BTN", "SURRENDER_BTN"};
// Every card of the acting hand beyond two lifts the panel this far.
constexpr int kRaisePerCard = 20;

}  // namespace

bool AutoSelect::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    // Backing k for k + 1 buttons, one line each after the key.
    if (!s.LoadList("BACK_PIC", m_pBackPic)) return false;
    // The backing starts on the one-button picture; Layout swaps it for the picture that fits the
    // count actually shown.
    if (!s.Key("BACK_IMG", box) || !AddPicture(*panel, m_pBack, box, m_pBackPic[0].Get()))
        return false;
    for (int k = 0; k < kButtons; ++k)
        if (!s.Key(kButtonKeys[k], box, names) || !s.Load(m_pButtonPic[k], names) ||
            !AddButton(*panel, m_pButton[k], kFirstControl + k, box, m_pButtonPic[k].Get()))
            return false;

    if (!s.List("SEAT2POS", m_SeatPos)) return false;
    // Row n: the key's count c, then c points; the points past c stay at the seat's own point.
    // A row holds five points: lines beyond them are not read.
    for (int n = 1; n <= kButtons; ++n) {
        int count = 0;
        // Keys are numbered from 1, so BUTTON2SEAT3 fills row 2, which is used when three buttons
        // show.
        if (!s.Key(("BUTTON2SEAT" + std::to_string(n)).c_str(), count)) return false;
        auto& row = m_ButtonOffset[n - 1];
        row.fill(Point{});
        for (int j = 0; j < count && j < kButtons; ++j)
            if (!s.Next(row[j])) return false;
    }
    return true;
}

Image* AutoSelect::BackPicture(int n) const {
    if (n < 1 || n > kButtons) return nullptr;
    return m_pBackPic[n - 1].Get();
}

void AutoSelect::SetCanDoFlag(int canDoFlag, int seat, int money, int betMoney, int cardSize) {
    if (seat < -1 || seat >= kSeats) return;
    m_CanDoFlag = canDoFlag;
    m_CurrSeat = seat;
    m_CurrMoney = money;
    m_BetMoney = betMoney;
    m_CardSize = cardSize;
    Layout();
}

void AutoSelect::Layout() {
    if (m_CurrSeat < 0 || m_CurrSeat >= kSeats) {
        for (auto& button : m_pButton)
            if (button.Get()) button->Hide();
        return;
    }
    // A second bet (double, split) needs the money of the first.
    int shown = 0;
    for (int k = 0; k < kButtons; ++k) {
        const int bit = 1 << k;
        if (!(m_CanDoFlag & bit)) continue;
        // The bit is cleared, not just skipped, so the second loop hides the button and CanDoFlag
        // reports the pruned offer. For example, flag 15 with money 50 and bet 100 becomes 5, with
        // shown = 2.
        if ((k == DOUBLE || k == SPLIT) && m_CurrMoney < m_BetMoney) {
            m_CanDoFlag &= ~bit;
            continue;
        }
        ++shown;
    }
    // Negative values move up the screen: four cards give (2 - 4) * 20 = -40.
    const int raise = m_CardSize >= 3 ? (2 - m_CardSize) * kRaisePerCard : 0;
    const Point seat = m_SeatPos[m_CurrSeat];
    // Coordinates are summed in 64 bits before ToCoord, so adding seat, offset and raise cannot
    // overflow an int.
    auto place = [](Element& e, long long x, long long y) {
        e.screenX = ToCoord(x);
        e.screenY = ToCoord(y);
    };
    if (Picture* back = m_pBack.Get()) {
        if (shown == 0)
            back->Hide();
        else
            back->SetImage(BackPicture(shown), nullptr);
        place(*back, seat.x, static_cast<long long>(seat.y) + raise);
    }
    const auto& row = m_ButtonOffset[shown > 0 ? shown - 1 : 0];
    int j = 0;
    for (int k = 0; k < kButtons; ++k) {
        Button* button = m_pButton[k].Get();
        if (!button) continue;
        if (!(m_CanDoFlag & (1 << k))) {
            button->Hide();
            continue;
        }
        // j counts the buttons placed so far, so offered buttons take the row's points in action
        // order. In the example above, HIT gets row[0] and STAND gets row[1].
        place(*button, static_cast<long long>(row[j].x) + seat.x,
              static_cast<long long>(row[j].y) + seat.y + raise);
        button->Show();
        // The button is enabled again so that one left disabled by DisableAll works on the next
        // offer.
        button->Enable();
        ++j;
    }
}

void AutoSelect::HideAll() {
    if (m_pBack.Get()) m_pBack->Hide();
    for (auto& button : m_pButton)
        if (button.Get()) {
            button->Hide();
            button->Enable();
        }
}

void AutoSelect::DisableAll() {
    for (auto& button : m_pButton)
        if (button.Get()) button->Disable();
}
