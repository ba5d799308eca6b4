/*
 * Builds the tool bar from its script and switches its buttons and the auto-play count. Build
 * reads the eight buttons in the order of the key table, then the count's digits and box, and ends
 * in Reset. Each switch looks its button up through GetButton, so a button that was never made is
 * skipped rather than touched.
 */
#include "Function.h"

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// Pairs a script key with the control id its button gets; the entry's index is the ButtonIndex the
// button is stored under.
struct ButtonKey {
    const char* key;
    int id;
};
// In the order of Function::ButtonIndex, which is the order the script is read in.
constexpr ButtonKey kButtons[Function::BTN_COUNT] = {
    {"RESERVE_BTN", IDC_RESERVE},   {"RESERVE_CANCEL_BTN", IDC_RESERVE_CANCEL},
    {"RULE_BTN", IDC_RULE},         {"MIRACLE_BTN", IDC_MIRACLE},
    {"EMOTION_BTN", IDC_EMOTION},   {"SYSTEM_BTN", IDC_SYSTEM},
    {"PINCH_OPEN", IDC_PINCH_OPEN}, {"PINCH_CLOSE", IDC_PINCH_CLOSE},
};

// The count's digits overlap by this much.
constexpr int kCountSpacing = -2;

// Visibility and the enabled state are set independently, so a button can be shown yet disabled,
// or hidden yet enabled.
void Switch(Button* b, bool shown, bool enabled) {
    if (!b) return;
    shown ? b->Show() : b->Hide();
    enabled ? b->Enable() : b->Disable();
}

}  // namespace

bool Function::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    for (int i = 0; i < BTN_COUNT; ++i)
        if (!s.Key(kButtons[i].key, box, names) || !s.Load(m_pButtonImage[i], names) ||
            !AddButton(*panel, m_pButton[i], kButtons[i].id, box, m_pButtonImage[i].Get()))
            return false;
    if (!s.Key("PINCH_NUMPIC", names) || !s.Load(m_pDigits, names) || !s.Key("PINCH_NUM", box) ||
        !AddNumberBox(*panel, m_pCount, box, m_pDigits.Get(), kCountSpacing, 1))
        return false;
    return Reset();
}

Button* Function::GetButton(int index) const {
    // Out-of-range indices give null, which every switch in this file treats as nothing to do.
    return index >= 0 && index < BTN_COUNT ? m_pButton[index].Get() : nullptr;
}

// Auto-play open and reserve are both shown and disabled here, so the bar starts with them greyed
// until the frame enables them. The hidden pair keeps whatever enabled state it had.
bool Function::Reset() {
    for (int i : {BTN_PINCH_OPEN, BTN_RESERVE})
        if (Button* b = GetButton(i)) b->Show();
    for (int i : {BTN_PINCH_CLOSE, BTN_RESERVE_CANCEL})
        if (Button* b = GetButton(i)) b->Hide();
    if (m_pCount.Get()) m_pCount->Hide();
    for (int i : {BTN_EMOTION, BTN_MIRACLE, BTN_SYSTEM, BTN_PINCH_OPEN, BTN_RESERVE, BTN_RULE})
        if (Button* b = GetButton(i)) b->Disable();
    return true;
}

void Function::ShowReserve() {
    if (Button* b = GetButton(BTN_RESERVE)) b->Show();
    if (Button* b = GetButton(BTN_RESERVE_CANCEL)) b->Hide();
}

void Function::ShowReserveCancel() {
    if (Button* b = GetButton(BTN_RESERVE)) b->Hide();
    if (Button* b = GetButton(BTN_RESERVE_CANCEL)) b->Show();
}

void Function::EnableReserve() {
    for (int i : {BTN_RESERVE, BTN_RESERVE_CANCEL})
        if (Button* b = GetButton(i)) b->Enable();
}

void Function::DisableReserve() {
    for (int i : {BTN_RESERVE, BTN_RESERVE_CANCEL})
        if (Button* b = GetButton(i)) b->Disable();
}

void Function::SetAutoPlayButton(bool shown, bool enabled) {
    Switch(GetButton(BTN_PINCH_OPEN), shown, enabled);
}

void Function::SetAutoPlayOnButton(bool shown, bool enabled) {
    Switch(GetButton(BTN_PINCH_CLOSE), shown, enabled);
}

void Function::EnableAutoPlayButton(bool enabled) {
    if (Button* b = GetButton(BTN_PINCH_OPEN)) enabled ? b->Enable() : b->Disable();
}

// Only the enabled flag is read: a hidden but enabled button still counts as enabled.
bool Function::IsAutoPlayEnabled() const {
    const Button* b = GetButton(BTN_PINCH_OPEN);
    return b && b->enabled;
}

bool Function::IsAutoPlayOnEnabled() const {
    const Button* b = GetButton(BTN_PINCH_CLOSE);
    return b && b->enabled;
}

void Function::SetAutoPlayCount(int count) {
    if (m_pCount.Get()) m_pCount->SetNumber(count);
}

void Function::ShowAutoPlayCount(bool shown) {
    if (m_pCount.Get()) shown ? m_pCount->Show() : m_pCount->Hide();
}

// lastTwo covers auto-play open and reserve, not cancel reservation or auto-play close; (true,
// false) enables the four tools and disables those two.
void Function::EnableToolButtons(bool firstFour, bool lastTwo) {
    EnableFourTools(firstFour);
    for (int i : {BTN_PINCH_OPEN, BTN_RESERVE})
        if (Button* b = GetButton(i)) lastTwo ? b->Enable() : b->Disable();
}

void Function::EnableFourTools(bool enabled) {
    for (int i : {BTN_RULE, BTN_SYSTEM, BTN_EMOTION, BTN_MIRACLE})
        if (Button* b = GetButton(i)) enabled ? b->Enable() : b->Disable();
}
