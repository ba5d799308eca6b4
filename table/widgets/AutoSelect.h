// The action panel (dialog 8): the buttons HIT 400, DOUBLE 401, STAND 402, SPLIT 403 and
// SURRENDER 404 on a backing that fits their number, beside the acting seat. It shows the
// actions the server offers, drops DOUBLE and SPLIT when the seat cannot cover a second bet,
// and rises 20 pixels for every card of the acting hand beyond two. Its panel covers the whole
// screen and stays shown; only its elements come and go.
#pragma once
#include <array>

#include "ScriptWidget.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class AutoSelect : public ScriptWidget {
public:
    static constexpr int kButtons = 5;
    static constexpr int kSeats = 4;
    // The buttons in their fixed order; button k stands for bit 1 << k of the offered actions.
    enum Action : int { HIT = 0, DOUBLE, STAND, SPLIT, SURRENDER };
    static constexpr int kFirstControl = 400;
    static constexpr int CANDO_HIT = 1, CANDO_DOUBLE = 2, CANDO_STAND = 4, CANDO_SPLIT = 8,
                         CANDO_SURRENDER = 16;

    // Hidden; the frame puts its panel on the screen with the others at the end of loading.
    AutoSelect(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // The offered actions of the acting seat (-1 to 3), its money, its bet and the number of
    // cards in its acting hand; a seat outside -1..3 changes nothing. Lays the panel out.
    void SetCanDoFlag(int canDoFlag, int seat, int money, int betMoney, int cardSize);
    // Hides the backing and the buttons; the buttons are enabled again for the next offer.
    void HideAll();
    // Every button drawn disabled and deaf to the mouse; what shows stays.
    void DisableAll();

    // The offered actions as laid out (DOUBLE and SPLIT dropped when money is short).
    int CanDoFlag() const { return m_CanDoFlag; }
    int CurrSeat() const { return m_CurrSeat; }
    // The backing picture for n buttons (1..5); null for other counts.
    Image* BackPicture(int n) const;

    // Pictures before the elements that show them.
    std::array<OwnedPtr<Image>, kButtons> m_pBackPic;
    OwnedPtr<Picture> m_pBack;
    std::array<OwnedPtr<Image>, kButtons> m_pButtonPic;
    std::array<OwnedPtr<Button>, kButtons> m_pButton;

private:
    // Builds the panel from its script ("resource//autoselect.scp"); the backing and the five
    // buttons are left visible until the frame's first SetCanDoFlag and HideAll.
    bool Build(WidgetScript& s, const Box& group) override;

    void Layout();

    int m_CanDoFlag = 0;
    int m_CurrSeat = 0;
    int m_CardSize = 0;
    int m_CurrMoney = 0;
    int m_BetMoney = 0;
    // Absolute screen points of the seats, and per number of buttons n (row n - 1) the points of
    // the shown buttons relative to the seat's point.
    std::array<Point, kSeats> m_SeatPos{};
    std::array<std::array<Point, kButtons>, kButtons> m_ButtonOffset{};
};
