/*
 * Builds the settings dialog from its script and keeps its four two-spot items matched to a
 * SystemSetting. Create stores the settings before the script build, because Build ends in
 * SyncFromSetting, which reads them. Only after that sync does WriteSetting change the settings;
 * it runs after every click and again from the destructor. Each item index reaches its settings
 * field through Option.
 */
#include "SystemDlg.h"

#include "SystemSetting.h"
#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// Maps an item index to its settings field in the order of kItemIds: 0 is BGM, 1 Table, 2 Picture,
// and any other index Bubble. The reference lets WriteSetting assign through it.
std::uint8_t& Option(SystemSetting& s, int item) {
    switch (item) {
        case 0:
            return s.BGM;
        case 1:
            return s.Table;
        case 2:
            return s.Picture;
        default:
            return s.Bubble;
    }
}

}  // namespace

// Saves the items' last state when the dialog goes away, even if no click wrote it before.
SystemDlg::~SystemDlg() {
    WriteSetting();
}

bool SystemDlg::Create(const char* path, SystemSetting* setting) {
    m_pSetting = setting;
    return ScriptWidget::Create(path);
}

bool SystemDlg::Build(WidgetScript& s, const Box&) {
    PicturePair names;
    if (!AddPicture(*panel, s, "BACK_PIC", m_pBackImage, "BACK_IMG", m_pBack)) return false;
    // "CLOSE_BTN = name x y w h": a keyed picture of its own, hit over its whole rectangle.
    if (!AddKeyedButton(*panel, m_pCloseBtn, IDC_SETTING_CLOSE, s, "CLOSE_BTN"))
        return s.Fail("the close button does not load");
    if (!s.Key("CHK_PIC", names) || !s.Load(m_pCheckImage, names)) return false;
    // One line per item, "x0 y0 x1 y1": its spots on and off.
    if (!s.Key("CHK_POS")) return false;
    // Each item is a RadioGroup with two spots, taken from one line of CHK_POS, and is added to
    // the panel under its id from kItemIds.
    for (int k = 0; k < kItems; ++k) {
        Point spots[2];
        if (!s.Next(spots[0], spots[1])) return false;
        OwnedPtr<RadioGroup>& item = m_pItem[k];
        item.Assign(new RadioGroup);
        const Point origin{};
        if (!item->Create(kItemIds[k], &origin, m_pCheckImage.Get(), nullptr, spots, 2, true))
            return s.Fail("an item cannot be made");
        panel->AddChild(item.Get(), kItemIds[k]);
    }
    SyncFromSetting();
    return true;
}

bool SystemDlg::SyncFromSetting() {
    // The dialog is shown before the settings check, so it shows even without settings. In that
    // case m_Synced stays false, and WriteSetting later does nothing.
    Show();
    if (!m_pSetting) return false;
    for (int k = 0; k < kItems; ++k)
        if (m_pItem[k].Get()) m_pItem[k]->Select(Option(*m_pSetting, k) == 1 ? kSpotOn : kSpotOff);
    m_Synced = true;
    return true;
}

void SystemDlg::OnCtrlEvent(int controlId, int event) {
    if (event == kCtrlClick) OnItemClick(controlId);
}

void SystemDlg::OnItemClick(int controlId) {
    // The clicked item's marker is placed again on the spot it reports as selected; then every
    // option is written, not only the clicked one.
    for (auto& item : m_pItem)
        if (item.Get() && item->id == controlId) item->Select(item->Selected());
    WriteSetting();
}

void SystemDlg::WriteSetting() {
    // Items that never showed the settings hold nothing of them.
    if (!m_pSetting || !m_Synced) return;
    for (int k = 0; k < kItems; ++k)
        if (m_pItem[k].Get()) Option(*m_pSetting, k) = m_pItem[k]->Selected() == kSpotOn ? 1 : 0;
}
