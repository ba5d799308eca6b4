/*
 * Wraps one Panel and the Screen it is listed on. Create or InitWidget makes the panel, and hit
 * tests, focus searches and showing all go through it. Show and Hide either only switch
 * visibility, when keepOrder is set from the engine form at construction, or also move the panel
 * to position 0 or past the last entry. BringToTop shows the panel, marks the dialog onTop, moves
 * it to the screen's end and moves its record to the end of a caller's dialog list.
 */
#include "ui/dialog_base.h"

#include <algorithm>

#include "ui/screen.h"

// keepOrder is fixed here, so a later SetEngineForm does not change dialogs that already exist.
DialogBase::DialogBase(Screen* s) : screen(s), keepOrder(GetEngineForm() == EngineForm::Shop) {}

DialogBase::DialogBase() : keepOrder(GetEngineForm() == EngineForm::Shop) {}

DialogBase::~DialogBase() {
    // A panel left on the screen would be drawn after it is freed. The screen itself may be
    // gone already, when its owner destroys it first.
    if (panel.Get() && Screen::Exists(screen)) screen->RemoveEntry(panel.Get());
}

bool DialogBase::Create(Screen* s, const Rect* r) {
    // The old panel is taken off the old screen before it is replaced; the new panel is not added
    // to s here.
    if (screen && panel.Get()) screen->RemoveEntry(panel.Get());
    panel.Assign(new Panel);
    panel->Init(this, r, nullptr);
    screen = s;
    return true;
}

void DialogBase::Hide() {
    if (keepOrder) return HideKeepOrder();
    hidden = 1;
    onTop = 0;
    if (!panel.Get()) return;
    panel->Hide();
    // Count() as the index puts the hidden panel after every other entry.
    if (screen) screen->MoveTo(panel.Get(), screen->Count());
}

void DialogBase::Show() {
    if (keepOrder) return ShowKeepOrder();
    hidden = 0;
    if (panel.Get()) panel->Show();
    // A plain Show clears onTop, so InputDispatch::Walk no longer stops at this dialog.
    onTop = 0;
    if (screen && panel.Get()) screen->MoveTo(panel.Get(), 0);
}

void DialogBase::HideKeepOrder() {
    hidden = 1;
    if (panel.Get()) panel->Hide();
}

void DialogBase::ShowKeepOrder() {
    hidden = 0;
    if (panel.Get()) panel->Show();
}

void DialogBase::BringToTop(std::vector<DialogRecord>* dialogList) {
    hidden = 0;
    if (panel.Get()) panel->Show();
    onTop = 1;
    if (screen && panel.Get()) screen->MoveToEnd(panel.Get());
    if (!dialogList) return;
    auto it = std::find_if(dialogList->begin(), dialogList->end(),
                           [this](const DialogRecord& r) { return r.dialog == this; });
    // rotate keeps the others' order: [A, B, C] with A found becomes [B, C, A].
    if (it != dialogList->end()) std::rotate(it, it + 1, dialogList->end());
}

bool DialogBase::PtIn(int x, int y) {
    if (!panel.Get() || !panel->enabled) return false;
    return panel->PtIn(x, y);
}

Element* DialogBase::HitTest(int x, int y) {
    return panel.Get() ? panel->HitTest(x, y) : nullptr;
}

void DialogBase::OnCtrlEvent(int, int) {}

Element* DialogBase::NextFocusable(int childId) {
    if (!panel.Get()) return nullptr;
    const auto& children = panel->Children();
    const std::size_t n = children.size();
    std::size_t k = n;
    for (std::size_t i = 0; i < n; ++i)
        if (children[i].element->id == childId) {
            k = i;
            break;
        }
    // The search begins after the matching child and wraps, and never returns that child: with 4
    // children and the match at index 2, indices 3, 0 and 1 are tried.
    for (std::size_t j = 1; j < n; ++j) {
        std::size_t i = k + j;
        if (i >= n) i -= n;
        Element* e = children[i].element;
        if (e->visible && e->enabled && e->focusable) return e;
    }
    return nullptr;
}

Element* DialogBase::FirstFocusable() {
    if (!panel.Get()) return nullptr;
    for (const auto& c : panel->Children())
        if (c.element->visible && c.element->enabled && c.element->focusable) return c.element;
    return nullptr;
}

void DialogBase::Reserved9(int) {}
void DialogBase::Reserved10(int) {}

void DialogBase::InitWidget(int dialogId, bool registerOnScreen, bool startHidden) {
    // Without a screen set beforehand nothing is made and neither id changes.
    if (!screen) return;
    panel.Assign(new Panel);
    if (OwnedPtr<Panel>::IsNullCopy(panel)) return;
    if (!panel->Init(this, nullptr, nullptr)) return;
    panel->id = dialogId;
    id = dialogId;
    if (registerOnScreen) screen->AddEntry(panel.Get(), CHILD_PANEL);
    if (startHidden) hidden = 1;
}
