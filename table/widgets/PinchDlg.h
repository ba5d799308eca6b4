// The auto-play settings dialog (dialog 54): three numbers set with spinner buttons (POINT,
// COUNT and MONEY), kept in the room's ranges, a held spinner repeating its step faster the
// longer it is held; three rule check boxes; START (2707) commits the three numbers to the
// auto-play record and CANCEL (2708) leaves it. The dialog sends nothing: the frame's command
// switch hides it and sends the auto-play request after START.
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
struct PinchSetting;

// Control ids of the auto-play dialog.
inline constexpr int IDC_PINCH_POINT_UP = 2701;
inline constexpr int IDC_PINCH_POINT_DOWN = 2702;
inline constexpr int IDC_PINCH_COUNT_UP = 2703;
inline constexpr int IDC_PINCH_COUNT_DOWN = 2704;
inline constexpr int IDC_PINCH_MONEY_UP = 2705;
inline constexpr int IDC_PINCH_MONEY_DOWN = 2706;
inline constexpr int IDC_PINCH_START = 2707;
inline constexpr int IDC_PINCH_CANCEL = 2708;
inline constexpr int IDC_PINCH_RULE0 = 2709;  // rule boxes 1..3: 2709..2711

class PinchDlg : public ScriptWidget {
public:
    enum SpinnerIndex : int { SPIN_POINT, SPIN_COUNT, SPIN_MONEY, SPIN_COUNT_ALL };
    static constexpr int kRules = 3;
    // Bits of the record's lock mask.
    static constexpr int kLockPoint = 1;
    static constexpr int kLockCount = 2;
    static constexpr int kLockMoney = 4;
    static constexpr int kLockRule0 = 8;  // rules 1..3: 8, 16, 32
    // The hold repeat's pace: it runs at most every kTickGap ms; POINT and MONEY repeat after
    // kFirstRepeat ms every kSlowRepeat ms, and after kFastAfter ms on every pass; COUNT steps by
    // one after kCountOnes ms, by tens after kCountTens and by hundreds after kCountHundreds.
    static constexpr std::uint32_t kTickGap = 40;
    static constexpr std::uint32_t kFirstRepeat = 500;
    static constexpr std::uint32_t kSlowRepeat = 300;
    static constexpr std::uint32_t kFastAfter = 3000;
    static constexpr std::uint32_t kCountOnes = 1000;
    static constexpr std::uint32_t kCountTens = 2000;
    static constexpr std::uint32_t kCountHundreds = 4000;

    // Hidden, and appended to the screen's drawing list at once.
    PinchDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // The room's bets and the auto-play record come from here; Create fails without it.
    void SetHost(TableHost* host) { m_pHost = host; }

    // The record's start values in the boxes (MONEY kept within the table's bets, the kept value
    // written back), its locks on the spinners and rule boxes, its rule flags on the boxes.
    void LoadValues();
    // The member's money at the seat (0 when not seated): MONEY never steps up past it.
    void SetPlayerMoney(int money) { m_PlayerMoney = money; }

    // Press (0) starts the hold of a spinner, click (1) steps, commits or keeps a rule flag, and
    // leave (5) ends the hold; a click or a press also ends it.
    void OnCtrlEvent(int controlId, int event) override;
    // The hold repeat, called by the frame every 40 ms with the time. Returns 0.
    int HoldTick(std::uint32_t now);

    // One step of a number (up or down), shown in its box.
    void StepPoint(bool up);
    void StepCount(bool up);  // wraps round at the ends
    // By unit (10 or 100) to the next multiple of unit, held at the ends.
    void StepCountBy(int unit, bool up);
    void StepMoney(bool up);
    // The boxes' numbers to the record's committed POINT, COUNT and MONEY.
    void Commit();
    // Rule k (0..2) is on while its box is checked or locked.
    void SetOption(int rule);

    int Value(int spinner) const;
    // The spinner held down now, or -1.
    int HeldSpinner() const;

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pBackImage;
    OwnedPtr<Image> m_pCancelImage;
    OwnedPtr<Image> m_pStartImage;
    OwnedPtr<Image> m_pUpImage, m_pDownImage, m_pRightImage, m_pLeftImage;
    OwnedPtr<Image> m_pDigitImage;
    OwnedPtr<Image> m_pCheckImage;
    OwnedPtr<Picture> m_pShadow;  // owns its picture; takes every click on it
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<Button> m_pCancelBtn;
    OwnedPtr<Button> m_pStartBtn;
    // Up and down of each spinner, in SpinnerIndex order.
    std::array<OwnedPtr<Button>, SPIN_COUNT_ALL> m_pUpBtn, m_pDownBtn;
    std::array<OwnedPtr<NumberBox>, SPIN_COUNT_ALL> m_pNumber;
    std::array<OwnedPtr<CheckBox>, kRules> m_pRule;

private:
    // Builds the dialog from its script ("resource\pinchdlg.scp"), then LoadValues.
    bool Build(WidgetScript& s, const Box& group) override;

    void ShowValue(int spinner, long long v);
    void Step(int spinner, bool up);
    void EndHold() { m_Hold = {}; }

    TableHost* m_pHost = nullptr;
    std::array<std::uint8_t, SPIN_COUNT_ALL> m_Hold{};
    std::uint8_t m_HoldUp = 0;
    std::uint32_t m_LastTick = 0;
    std::uint32_t m_PressTime = 0;
    std::uint32_t m_LastStep = 0;
    int m_PlayerMoney = 0;
};
