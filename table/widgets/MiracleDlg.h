// The miracle menu (dialog 25): the seven kinds as buttons with their names in two columns, and
// a close button. Its clicks (1200 + kind, close 1208) go to the frame, which casts the kind on
// the member's seat.
#pragma once
#include <array>
#include <string>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;

// Control ids of the menu.
inline constexpr int IDC_MIRACLE_FIRST = 1200;  // kinds 0..6: 1200..1206
inline constexpr int IDC_MIRACLE_CLOSE = 1208;

class MiracleDlg : public ScriptWidget {
public:
    static constexpr int kItems = 7;
    static constexpr int kColumns = 2;

    // Hidden, and appended to the screen's drawing list at once.
    MiracleDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // The names on the labels, and every item button shown.
    void RefreshLabels();
    // Selection 0, then RefreshLabels. Always true.
    bool Reset();
    int Selection() const { return m_Selection; }
    // The name of kind 0..6 ("" when the script gave none); "" for another kind.
    const char* ItemText(int kind) const;

    OwnedPtr<Image> m_pButtonImage;
    OwnedPtr<Image> m_pBackImage;
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<Button> m_pClose;
    std::array<OwnedPtr<Button>, kItems> m_pButton;
    std::array<OwnedPtr<Label>, kItems> m_pLabel;

private:
    // Builds the menu from its script ("resource//miracledlg.scp"); all of it visible.
    bool Build(WidgetScript& s, const Box& group) override;

    int m_Selection = 0;
    std::array<std::string, kItems> m_Text;
};
