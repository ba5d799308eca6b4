#include "MiracleDlg.h"

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// The names: near black, 16 pixels high, transparent.
constexpr std::uint32_t kLabelColour = 0x101010;
constexpr std::uint32_t kLabelKey = 0x00FF00;
constexpr int kLabelHeight = 16;

// Item i: two columns, rows downwards.
Box GridItem(const Box& base, Point step, int i) {
    return base.Moved((i % MiracleDlg::kColumns) * step.x, (i / MiracleDlg::kColumns) * step.y);
}

}  // namespace

bool MiracleDlg::Build(WidgetScript& s, const Box&) {
    Box box;
    Point step;
    std::string name;
    PicturePair names;
    if (!s.Key("BACK_PIC", names) || !s.Load(m_pBackImage, names) || !s.Key("BACK_IMG", box) ||
        !AddPicture(*panel, m_pBack, box, m_pBackImage.Get()))
        return false;

    if (!s.Key("CLOSE_BTN", name, box) ||
        !AddKeyedButton(*panel, m_pClose, IDC_MIRACLE_CLOSE, box, s, name))
        return false;

    // The steps come first on the buttons' line, and the labels take the same steps.
    if (!s.Key("EXE_PIC", names) || !s.Load(m_pButtonImage, names) || !s.Key("EXE_BTN", step, box))
        return false;
    for (int i = 0; i < kItems; ++i) {
        if (!AddButton(*panel, m_pButton[i], IDC_MIRACLE_FIRST + i, GridItem(box, step, i),
                       m_pButtonImage.Get()))
            return false;
        m_pButton[i]->preciseHit = 0;
    }
    if (!s.Key("EXE_LAB", box)) return false;
    for (int i = 0; i < kItems; ++i)
        if (!AddLabel(*panel, m_pLabel[i], GridItem(box, step, i), kLabelColour, kLabelKey,
                      kLabelHeight))
            return false;
    return s.List("MIRACLE_STR", m_Text);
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
