// The settings dialog (dialog 27): four items, each a marker on one of two spots, on (spot 0) or
// off (spot 1): background music (1500), table sounds (1501), emotions and miracles (1503) and
// chat bubbles (1504); and the close button (1510). What the items show is what the table's
// settings hold: the dialog writes them after every click and once more when it closes.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;
class SystemSetting;

// Control ids of the settings dialog.
inline constexpr int IDC_SETTING_BGM = 1500;
inline constexpr int IDC_SETTING_TABLE = 1501;
inline constexpr int IDC_SETTING_PICTURE = 1503;
inline constexpr int IDC_SETTING_BUBBLE = 1504;
inline constexpr int IDC_SETTING_CLOSE = 1510;

class SystemDlg : public ScriptWidget {
public:
    static constexpr int kItems = 4;
    static constexpr int kItemIds[kItems] = {IDC_SETTING_BGM, IDC_SETTING_TABLE,
                                             IDC_SETTING_PICTURE, IDC_SETTING_BUBBLE};
    static constexpr int kSpotOn = 0;
    static constexpr int kSpotOff = 1;

    // Hidden, and appended to the screen's drawing list at once.
    SystemDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}
    // Writes the items to the settings once more.
    ~SystemDlg() override;

    using DialogBase::Create;
    // Builds the dialog from its script ("resource//settingdlg.scp") over the settings (null
    // accepted: then nothing is written), then SyncFromSetting, which shows it.
    bool Create(const char* path, SystemSetting* setting);
    // Shows the dialog; each item's marker on spot 0 when its option is 1, else on spot 1. False
    // without settings.
    bool SyncFromSetting();
    // A click (1) on an item or the close button: OnItemClick.
    void OnCtrlEvent(int controlId, int event) override;
    // The item's marker placed on its chosen spot again, then WriteSetting.
    void OnItemClick(int controlId);
    // Each option 1 when its item's marker is on spot 0, else 0. Nothing before the dialog has
    // shown the settings (a dialog that failed to build writes nothing).
    void WriteSetting();

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pBackImage;
    OwnedPtr<Image> m_pCheckImage;
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<Button> m_pCloseBtn;
    std::array<OwnedPtr<RadioGroup>, kItems> m_pItem;

private:
    bool Build(WidgetScript& s, const Box& group) override;

    SystemSetting* m_pSetting = nullptr;
    bool m_Synced = false;
};
