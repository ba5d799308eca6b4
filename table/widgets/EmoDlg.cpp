#include "EmoDlg.h"

#include "EmotionCtrl.h"
#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// The texts: white, 12 pixels high, transparent on black.
constexpr std::uint32_t kLabelColour = 0xFFFFFF;
constexpr std::uint32_t kLabelKey = 0x000000;
constexpr int kLabelHeight = 12;

// Item i of a grid: x y w h dx dy on the key's line, three columns.
Box GridItem(const Box& base, Point step, int i) {
    return base.Moved((i % EmoDlg::kColumns) * step.x, (i / EmoDlg::kColumns) * step.y);
}

}  // namespace

bool EmoDlg::Create(const char* path, EmotionCtrl* emotions) {
    m_pEmotions = emotions;
    return ScriptWidget::Create(path);
}

bool EmoDlg::Build(WidgetScript& s, const Box&) {
    if (!m_pEmotions) return false;
    Box box;
    Point step;
    std::string name;
    PicturePair names;
    if (!s.Key("BACK_PIC", names) || !s.Load(m_pBackImage, names) || !s.Key("BACK_IMG", box) ||
        !AddPicture(*panel, m_pBack, box, m_pBackImage.Get()))
        return false;

    if (!s.Key("CLOSE_BTN", name, box) ||
        !AddKeyedButton(*panel, m_pClose, IDC_EMO_CLOSE, box, s, name))
        return false;

    // Further words on the picture's line are not read.
    if (!s.Key("EXEPIC", name) || !s.LoadKeyed(m_pButtonImage, name) || !s.Key("EXEBTN", box, step))
        return false;
    for (int i = 0; i < kEmotions; ++i) {
        if (!AddButton(*panel, m_pButton[i], IDC_EMO_FIRST + i, GridItem(box, step, i),
                       m_pButtonImage.Get()))
            return false;
        m_pButton[i]->preciseHit = 0;
    }

    if (!s.LoadList("SMALLPIC", m_pSmallImage)) return false;
    if (!s.Key("SMALLIMG", box, step)) return false;
    for (int i = 0; i < kEmotions; ++i)
        if (!AddPicture(*panel, m_pSmall[i], GridItem(box, step, i), nullptr)) return false;
    if (!s.Key("EXELABEL", box, step)) return false;
    for (int i = 0; i < kEmotions; ++i)
        if (!AddLabel(*panel, m_pLabel[i], GridItem(box, step, i), kLabelColour, kLabelKey,
                      kLabelHeight))
            return false;
    return FillEntries();
}

bool EmoDlg::FillEntries() {
    for (int i = 0; i < kEmotions; ++i) {
        if (m_pSmall[i].Get()) m_pSmall[i]->SetImage(m_pSmallImage[i].Get(), nullptr);
        if (m_pLabel[i].Get())
            m_pLabel[i]->SetText(m_pEmotions ? m_pEmotions->GetEmotionText(i) : "");
    }
    return true;
}
