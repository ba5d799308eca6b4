// The exit button (1700) and the shoe counter (dialog 33): a picture of the card shoe and the
// number of cards left in it. The frame sets the count, takes one off for every card dealt,
// shows and hides the shoe, enables the button when a player arrives, and closes the table on a
// click of the button while it is usable.
#pragma once
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

inline constexpr int IDC_EXIT = 1700;

class ExitDlg : public ScriptWidget {
public:
    // Hidden; the frame puts the panel on the screen at the end of loading.
    ExitDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // The number shows count, which is kept; no range is checked (a number wider than its box
    // is cut at the screen's edge).
    void SetShoe(int count);
    // One card fewer, never below 0; the number shows it.
    void SubtractOneShoe();
    int GetShoe() const { return m_Shoe; }

    // The exit button enabled (normal state) or disabled.
    void EnableButton(bool enabled);
    // The button in its normal state: a click on it may close the table.
    bool IsExitUsable() const;
    // The shoe picture and its number shown or hidden.
    void ShowShoe(bool shown);
    bool IsShoeShown() const;

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pExitImage;
    OwnedPtr<Image> m_pShoeImage;
    OwnedPtr<Image> m_pDigitImage;
    OwnedPtr<Button> m_pExitBtn;
    OwnedPtr<Picture> m_pShoe;
    OwnedPtr<NumberBox> m_pShoeNum;

private:
    // Builds the panel from its script ("resource//exitdlg.scp"); the exit button starts
    // disabled, the shoe and its number hidden.
    bool Build(WidgetScript& s, const Box& group) override;

    std::int32_t m_Shoe = 0;
};
