// DialogBase: the base of every script-built dialog and control. It owns one Panel, which it
// registers on the Screen, and keeps the flags that the input dispatch reads.
#pragma once
#include <vector>

#include "ui/owned_ptr.h"
#include "ui/panel.h"

class Screen;
class DialogBase;

// The event kinds that reach OnCtrlEvent.
enum CtrlEvent {
    kCtrlPress = 0,  // the left button went down on an enabled element
    kCtrlClick = 1,  // the left button came up on an enabled element
    kCtrlOver = 4,   // the mouse moved over an enabled element (every move)
    kCtrlLeave = 5,  // the element under the mouse lost it
    kCtrlEnter = 8,  // Enter typed while the focus element belongs to the dialog
    kCtrlSpace = 9,  // Space typed while the focus element belongs to the dialog
};

// One record of the open-dialog list: the input order of the dialogs, the last one topmost.
struct DialogRecord {
    DialogBase* dialog;
    int id;
};

class DialogBase {
public:
    explicit DialogBase(Screen* screen);
    DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;
    // Deletes the owned panel, taking it off the screen first when it is still listed there.
    virtual ~DialogBase();

    // Makes and owns a new panel with rect (an owned old panel is deleted).
    virtual bool Create(Screen* screen, const Rect* rect);
    // Base forms: Hide puts the panel on top of the screen list, Show at its bottom. Widgets use
    // HideKeepOrder and ShowKeepOrder, as does every dialog of the shop's form.
    virtual void Hide();
    virtual void Show();
    // Shows the dialog on top of the screen and at the end of dialogList, as a modal dialog.
    virtual void BringToTop(std::vector<DialogRecord>* dialogList);
    virtual bool PtIn(int x, int y);
    virtual Element* HitTest(int x, int y);
    virtual void OnCtrlEvent(int controlId, int event);
    // The next visible, enabled, focusable child after the child with this id, wrapping round.
    virtual Element* NextFocusable(int id);
    virtual Element* FirstFocusable();
    virtual void Reserved9(int);
    virtual void Reserved10(int);

    void HideKeepOrder();
    void ShowKeepOrder();

    // The first steps of every widget's constructor: with a screen, make and initialise the
    // panel, give it and the dialog dialogId, register the panel on the screen when asked, and
    // start hidden when asked. Without a screen, or when no panel can be made, nothing is done.
    void InitWidget(int dialogId, bool registerOnScreen, bool startHidden = true);

    int id = 0;
    std::uint8_t hidden = 0;
    std::uint8_t onTop = 0;
    std::uint8_t passive = 0;  // a passive dialog takes no input
    Screen* screen = nullptr;
    OwnedPtr<Panel> panel;
    // 1: Hide and Show keep the drawing order (the shop's form).
    std::uint8_t keepOrder = 0;
};
