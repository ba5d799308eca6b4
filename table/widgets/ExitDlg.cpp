/*
 * Holds the table's exit button and a shoe picture with the count of cards left, built from the
 * widget script. The count is kept in m_Shoe and copied into the number box on every change.
 */
#include "ExitDlg.h"

#include <initializer_list>

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// Neighbouring digit cells of the shoe's number overlap by this much.
constexpr int kShoeSpacing = -6;

}  // namespace

bool ExitDlg::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    // The button keeps its pixel-exact hit: only its opaque pixels take clicks.
    if (!s.Key("EXIT_PIC", names) || !s.Load(m_pExitImage, names) || !s.Key("EXIT_BTN", box) ||
        !AddButton(*panel, m_pExitBtn, IDC_EXIT, box, m_pExitImage.Get()))
        return false;
    if (!AddPicture(*panel, s, "SHOE_PIC", m_pShoeImage, "SHOE_IMG", m_pShoe)) return false;
    if (!s.Key("SHOE_NUMPIC", names) || !s.Load(m_pDigitImage, names) || !s.Key("SHOE_NUM", box) ||
        !AddNumberBox(*panel, m_pShoeNum, box, m_pDigitImage.Get(), kShoeSpacing, 1))
        return false;
    // After a successful build, the button starts disabled and the shoe with its number hidden,
    // until the frame enables and shows them.
    m_pExitBtn->Disable();
    m_pShoe->Hide();
    m_pShoeNum->Hide();
    return true;
}

void ExitDlg::SetShoe(int count) {
    if (m_pShoeNum.Get()) m_pShoeNum->SetNumber(count);
    m_Shoe = count;
}

void ExitDlg::SubtractOneShoe() {
    // Clamps at zero: 1 becomes 0 and 0 stays 0. A negative count set by SetShoe also becomes 0.
    m_Shoe = m_Shoe > 0 ? m_Shoe - 1 : 0;
    if (m_pShoeNum.Get()) m_pShoeNum->SetNumber(m_Shoe);
}

void ExitDlg::EnableButton(bool enabled) {
    if (!m_pExitBtn.Get()) return;
    if (enabled)
        m_pExitBtn->Enable();
    else
        m_pExitBtn->Disable();
}

bool ExitDlg::IsExitUsable() const {
    // Any state other than normal, disabled among them, counts as unusable.
    return m_pExitBtn.Get() && m_pExitBtn->GetState() == Button::kNormal;
}

void ExitDlg::ShowShoe(bool shown) {
    const std::initializer_list<Element*> shoe = {m_pShoe.Get(), m_pShoeNum.Get()};
    for (Element* e : shoe)
        if (e) shown ? e->Show() : e->Hide();
}

bool ExitDlg::IsShoeShown() const {
    return m_pShoe.Get() && m_pShoe->IsVisible();
}
