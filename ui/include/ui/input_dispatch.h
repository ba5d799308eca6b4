// The input walk of a window full of dialogs: mouse and typed characters go to the element
// under the pointer or with the focus, and the element's dialog hears of them through
// OnCtrlEvent. The dialogs are taken from an open-dialog list (the last record topmost), which
// the owner keeps in step with the screen's drawing order.
#pragma once
#include <functional>
#include <vector>

#include "plat/window.h"
#include "ui/dialog_base.h"

class InputDispatch {
public:
    explicit InputDispatch(std::vector<DialogRecord>& dialogs) : dialogs_(dialogs) {}

    // The owner's hooks: after the dialog's own event, a press and a click report the control
    // id; Enter on a focus element reports the dialog id and the control id.
    std::function<void(int controlId)> onPress;
    std::function<void(int controlId)> onClick;
    std::function<void(int dialogId, int controlId)> onEnter;

    void MouseMove(int x, int y);
    void LButtonDown(int x, int y);
    void LButtonUp(int x, int y);
    // key: a byte, or a two-byte character as lead << 8 | trail.
    void Char(int key, int flags);
    // The window got or lost the keyboard focus. Losing it also lets go of the element pressed
    // (see EndPress): the button's release will not come here.
    void SetFocus();
    void KillFocus();
    // The button came up where no enabled element takes it (outside the window, with the mouse
    // captured), or the window lost the mouse: the element pressed, while the mouse is still on
    // it, gets its release and leaves the hover (its dialog hears the leave), without a click.
    void EndPress();
    // Handles the mouse, character and focus messages of the window; false for others.
    bool HandleMessage(const plat::Message& m);

    // Drops the hover and focus elements that belong to a dialog that is leaving.
    void Forget(DialogBase* dialog);
    // Gives the focus to e of dialog (the old focus element loses it).
    void FocusElement(DialogBase* dialog, Element* e);

    Element* hover = nullptr;
    DialogBase* hoverDialog = nullptr;
    Element* focus = nullptr;
    DialogBase* focusDialog = nullptr;
    // The element the button went down on, until it comes up.
    Element* pressed = nullptr;

private:
    struct Hit {
        DialogBase* dialog = nullptr;
        Element* element = nullptr;
    };
    // The topmost element under (x, y). With leave set, every dialog the walk passes without an
    // element takes the hover away (the mouse has left it).
    Hit Walk(int x, int y, bool leave);
    void LeaveHover(bool tell);

    std::vector<DialogRecord>& dialogs_;
};
