#include "MiracleDlg.h"

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// The names: near black, 16 pixels high, transparent.
constexpr std::uint32_t kLabelColour = 0x101010;
constexpr std::uint32_t kLabelKey = 0x00FF00;
constexpr int kLabelHeight = 16;

}  // namespace

bool MiracleDlg::Build(WidgetScript& s, const Box&) {
    if (!AddPicture(*panel, s, "BACK_PIC", m_pBackImage, "BACK_IMG", m_pBack) ||
        !AddKeyedButton(*panel, m_pClose, IDC_MIRACLE_CLOSE, s, "CLOSE_BTN"))
        return false;

    // Two columns, rows downwards. The steps come first on the buttons' line, and the labels
    // take the same steps.
    Grid grid(kColumns);
    PicturePair names;
    if (!s.Key("EXE_PIC", names) || !s.Load(m_pButtonImage, names) ||
        !s.Key("EXE_BTN", grid.step, grid.box) ||
        !AddButtonGrid(*panel, m_pButton, IDC_MIRACLE_FIRST, grid, m_pButtonImage.Get()))
        return false;
    return s.Key("EXE_LAB", grid.box) &&
           AddLabelGrid(*panel, m_pLabel, grid, kLabelColour, kLabelKey, kLabelHeight) &&
           s.List("MIRACLE_STR", m_Text);
}

const char* MiracleDlg::ItemText(int kind) const {
    return kind >= 0 && kind < kItems ? m_Text[kind].c_str() : "";
}

void MiracleDlg::RefreshLabels() {
    for (int i = 0; i < kItems; ++i) {
        if (m_pLabel[i].Get()) m_pLabel[i]->SetText(m_Text[i].c_str());
        if (m_pButton[i].Get()) m_pButton[i]->Show();
    }
}

bool MiracleDlg::Reset() {
    m_Selection = 0;
    RefreshLabels();
    return true;
}
