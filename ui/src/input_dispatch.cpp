/*
 * Routes platform messages to the dialog list. Walk finds the topmost dialog element under the
 * mouse, and move, press and release update the hover, focus and pressed elements, call their
 * handlers and report the control id to the dialog's OnCtrlEvent and to the optional callbacks.
 * Keys go to the focused element. The three element pointers and their dialogs are plain pointers
 * shared by every handler, so Forget must clear them before a dialog's elements go away.
 */
#include "ui/input_dispatch.h"

#include "plat/input.h"

InputDispatch::Hit InputDispatch::Walk(int x, int y, bool leave) {
    // Later records are tried first, so the last dialog in dialogs_ is the top one.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        DialogBase* d = it->dialog;
        // A hidden or passive dialog is skipped even when it is onTop, so it blocks nothing.
        if (!d || d->hidden || d->passive) continue;
        if (d->PtIn(x, y))
            if (Element* e = d->HitTest(x, y)) return Hit{d, e};
        // On a move the hover is dropped at each dialog the point misses, before any hit further
        // down; only an enabled hover gets the leave notice.
        if (leave && hover) LeaveHover(hover->enabled != 0);
        // A modal dialog keeps the mouse from every dialog below it.
        if (d->onTop) break;
    }
    return {};
}

void InputDispatch::LeaveHover(bool tell) {
    Element* old = hover;
    DialogBase* oldDialog = hoverDialog;
    hover = nullptr;
    hoverDialog = nullptr;
    if (!tell || !old) return;
    old->OnMouseLeave();
    if (oldDialog) oldDialog->OnCtrlEvent(old->id, kCtrlLeave);
}

void InputDispatch::MouseMove(int x, int y) {
    Hit h = Walk(x, y, true);
    if (!h.element) return;
    if (!h.element->enabled) {
        // A disabled element under the mouse never becomes the hover, but it still ends the old
        // one.
        if (hover && hover != h.element) LeaveHover(true);
        return;
    }
    if (h.element != hover) {
        if (hover) LeaveHover(true);
        hover = h.element;
        hoverDialog = h.dialog;
    }
    // Sent on every move over the element, not only when the element is first entered.
    h.element->OnMouseOver();
    h.dialog->OnCtrlEvent(h.element->id, kCtrlOver);
}

void InputDispatch::LButtonDown(int x, int y) {
    Hit h = Walk(x, y, false);
    Element* e = h.element;
    pressed = nullptr;
    if (!e || !e->enabled) return;
    pressed = e;
    e->OnLButtonDown(-1);
    if (e == focus) {
        e->OnLButtonDown(-1);
    } else if (e == hover) {
        e->OnLButtonDown(-1);
        if (focus && focus->enabled) focus->OnKillFocus();
        focus = e;
        focusDialog = h.dialog;
    } else {
        if (hover) hover->OnMouseLeave();
        hover = e;
        hoverDialog = h.dialog;
    }
    const int controlId = e->id;
    h.dialog->OnCtrlEvent(controlId, kCtrlPress);
    if (onPress) onPress(controlId);
}

void InputDispatch::LButtonUp(int x, int y) {
    Hit h = Walk(x, y, false);
    Element* e = h.element;
    if (!e || !e->enabled) {
        EndPress();
        return;
    }
    pressed = nullptr;
    if (e == focus) {
        e->OnLButtonUp(-1);
        if (e != hover) {
            if (hover) hover->OnMouseLeave();
            hover = e;
            hoverDialog = h.dialog;
        }
    } else {
        if (focus && focus->enabled) focus->OnMouseLeave();
        focus = nullptr;
        focusDialog = nullptr;
    }
    // A release over an enabled element is a click on it, wherever the press was.
    const int controlId = e->id;
    h.dialog->OnCtrlEvent(controlId, kCtrlClick);
    if (onClick) onClick(controlId);
}

void InputDispatch::Char(int key, int flags) {
    if (!focusDialog || focusDialog->passive) return;
    if (!focus) return;
    focus->OnChar(key, flags);
    // OnChar may have moved the focus (a dialog reacting to its own element).
    if (!focus || !focusDialog) return;
    const int controlId = focus->id;
    if (key == 13) {
        // Kept in a local so that onEnter names the dialog the event went to, even if the event
        // moves the focus.
        DialogBase* d = focusDialog;
        d->OnCtrlEvent(controlId, kCtrlEnter);
        if (onEnter) onEnter(d->id, controlId);
    } else if (key == 32) {
        focusDialog->OnCtrlEvent(controlId, kCtrlSpace);
    }
}

void InputDispatch::SetFocus() {
    if (focus && focus->enabled) focus->OnSetFocus();
}

void InputDispatch::KillFocus() {
    EndPress();
    if (focus && focus->enabled) focus->OnKillFocus();
}

void InputDispatch::EndPress() {
    Element* e = pressed;
    pressed = nullptr;
    // Once the mouse has left it, the element has had its leave already.
    if (!e || e != hover) return;
    // A disabled element loses the hover silently; an enabled one gets its release and a leave
    // notice.
    if (!e->enabled) {
        LeaveHover(false);
        return;
    }
    e->OnLButtonUp(-1);
    LeaveHover(true);
}

bool InputDispatch::HandleMessage(const plat::Message& m) {
    // Decoded for every message, though only the mouse messages use the coordinates.
    const int x = plat::PointParamX(m.lparam), y = plat::PointParamY(m.lparam);
    switch (m.id) {
        case plat::msg::kMouseMove:
            MouseMove(x, y);
            return true;
        case plat::msg::kLButtonDown:
            LButtonDown(x, y);
            return true;
        case plat::msg::kLButtonUp:
            LButtonUp(x, y);
            return true;
        case plat::msg::kChar:
            Char(static_cast<int>(m.wparam), static_cast<int>(m.lparam));
            return true;
        case plat::msg::kSetFocus:
            SetFocus();
            return true;
        case plat::msg::kKillFocus:
            KillFocus();
            return true;
        default:
            return false;
    }
}

void InputDispatch::Forget(DialogBase* dialog) {
    if (!dialog || !dialog->panel.Get()) return;
    // Clears focus, hover or pressed when it names one of this dialog's children, so that none of
    // them dangles once the dialog is gone.
    for (const auto& c : dialog->panel->Children()) {
        if (c.element == focus) focus = nullptr, focusDialog = nullptr;
        if (c.element == hover) hover = nullptr, hoverDialog = nullptr;
        if (c.element == pressed) pressed = nullptr;
    }
}

void InputDispatch::FocusElement(DialogBase* dialog, Element* e) {
    // The old focus is told only when it belongs to another dialog; moving the focus within one
    // dialog sends no kill-focus.
    if (focus && focus != e && focusDialog != dialog) focus->OnKillFocus();
    focus = e;
    focusDialog = dialog;
    if (e) e->OnSetFocus();
}
