#include "EmoDlg.h"

#include "EmotionCtrl.h"
#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// The texts: white, 12 pixels high, transparent on black.
constexpr std::uint32_t kLabelColour = 0xFFFFFF;
constexpr std::uint32_t kLabelKey = 0x000000;
constexpr int kLabelHeight = 12;

}  // namespace

bool EmoDlg::Create(const char* path, EmotionCtrl* emotions) {
    m_pEmotions = emotions;
    return ScriptWidget::Create(path);
}

bool EmoDlg::Build(WidgetScript& s, const Box&) {
    if (!m_pEmotions) return false;
    if (!AddPicture(*panel, s, "BACK_PIC", m_pBackImage, "BACK_IMG", m_pBack) ||
        !AddKeyedButton(*panel, m_pClose, IDC_EMO_CLOSE, s, "CLOSE_BTN"))
        return false;

    // Three columns, each grid "x y w h dx dy" on its key's line. Further words on the
    // picture's line are not read.
    Grid grid(kColumns);
    std::string name;
    if (!s.Key("EXEPIC", name) || !s.LoadKeyed(m_pButtonImage, name) ||
        !s.Key("EXEBTN", grid.box, grid.step) ||
        !AddButtonGrid(*panel, m_pButton, IDC_EMO_FIRST, grid, m_pButtonImage.Get()))
        return false;

    if (!s.LoadList("SMALLPIC", m_pSmallImage) || !s.Key("SMALLIMG", grid.box, grid.step))
        return false;
    for (int i = 0; i < kEmotions; ++i)
        if (!AddPicture(*panel, m_pSmall[i], grid.Item(i), nullptr)) return false;
    return s.Key("EXELABEL", grid.box, grid.step) &&
           AddLabelGrid(*panel, m_pLabel, grid, kLabelColour, kLabelKey, kLabelHeight) &&
           FillEntries();
}

bool EmoDlg::FillEntries() {
    for (int i = 0; i < kEmotions; ++i) {
        if (m_pSmall[i].Get()) m_pSmall[i]->SetImage(m_pSmallImage[i].Get(), nullptr);
        if (m_pLabel[i].Get())
            m_pLabel[i]->SetText(m_pEmotions ? m_pEmotions->GetEmotionText(i) : "");
    }
    return true;
}
