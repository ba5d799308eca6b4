// The table's tool bar (dialog 3): reserve and cancel reservation (one pair, one shown at a
// time), the rules book, the settings, the emotions, the miracles, auto-play open and close (one
// pair) and the auto-play count. The bar only builds itself and switches the reserve pair; the
// frame shows, hides, enables and disables the other buttons and the count.
#pragma once
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

// Control ids of the tool bar.
inline constexpr int IDC_PINCH_OPEN = 510;
inline constexpr int IDC_PINCH_CLOSE = 511;
inline constexpr int IDC_RULE = 512;
inline constexpr int IDC_SYSTEM = 513;
inline constexpr int IDC_EMOTION = 514;
inline constexpr int IDC_MIRACLE = 515;
inline constexpr int IDC_RESERVE = 517;
inline constexpr int IDC_RESERVE_CANCEL = 518;

class Function : public ScriptWidget {
public:
    // The buttons in the order of their keys.
    enum ButtonIndex : int {
        BTN_RESERVE,
        BTN_RESERVE_CANCEL,
        BTN_RULE,
        BTN_MIRACLE,
        BTN_EMOTION,
        BTN_SYSTEM,
        BTN_PINCH_OPEN,
        BTN_PINCH_CLOSE,
        BTN_COUNT
    };

    // Hidden; the frame puts the panel on the screen at the end of loading.
    Function(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // The starting state: auto-play open and reserve shown, auto-play close, cancel reservation
    // and the count hidden; the six tool buttons disabled. Always true.
    bool Reset();
    // The reserve pair: each touches only what it names (showing does not enable).
    void ShowReserve();
    void ShowReserveCancel();
    void EnableReserve();
    void DisableReserve();

    // The frame's switches of the other buttons and of the count.
    void SetAutoPlayButton(bool shown, bool enabled);    // auto-play open (510)
    void SetAutoPlayOnButton(bool shown, bool enabled);  // auto-play close (511)
    void EnableAutoPlayButton(bool enabled);
    bool IsAutoPlayEnabled() const;
    bool IsAutoPlayOnEnabled() const;
    void SetAutoPlayCount(int count);
    void ShowAutoPlayCount(bool shown);
    // Rules, settings, emotions and miracles; auto-play open and reserve.
    void EnableToolButtons(bool firstFour, bool lastTwo);
    // Rules, settings, emotions and miracles only.
    void EnableFourTools(bool enabled);

    Button* GetButton(int index) const;

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pButtonImage[BTN_COUNT];
    OwnedPtr<Image> m_pDigits;
    OwnedPtr<Button> m_pButton[BTN_COUNT];
    OwnedPtr<NumberBox> m_pCount;  // the auto-play count

private:
    // Builds the bar from its script ("resource//function.scp"), then Reset.
    bool Build(WidgetScript& s, const Box& group) override;
};
