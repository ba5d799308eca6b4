// The emotion picker (dialog 39): fourteen buttons in three columns, each with its small picture
// and the emotion's text, and a close button. It borrows the texts from the emotion bubbles
// when it is made; its clicks (2102 + emotion, close 2116) go to the frame.
#pragma once
#include <array>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;
class EmotionCtrl;

// Control ids of the picker.
inline constexpr int IDC_EMO_FIRST = 2102;  // emotions 0..13: 2102..2115
inline constexpr int IDC_EMO_CLOSE = 2116;

class EmoDlg : public ScriptWidget {
public:
    static constexpr int kEmotions = 14;
    static constexpr int kColumns = 3;

    // Hidden, and appended to the screen's drawing list at once.
    EmoDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    using DialogBase::Create;
    // Builds the picker from its script ("resource//emodlg.scp") with the texts of emotions;
    // false without them (after the script was read).
    bool Create(const char* path, EmotionCtrl* emotions);

    // The small pictures and the texts as the emotion bubbles hold them now. Always true.
    bool FillEntries();

    OwnedPtr<Image> m_pBackImage;
    OwnedPtr<Picture> m_pBack;
    std::array<OwnedPtr<Label>, kEmotions> m_pLabel;
    std::array<OwnedPtr<Button>, kEmotions> m_pButton;
    OwnedPtr<Image> m_pButtonImage;
    std::array<OwnedPtr<Image>, kEmotions> m_pSmallImage;
    std::array<OwnedPtr<Picture>, kEmotions> m_pSmall;
    OwnedPtr<Button> m_pClose;

private:
    bool Build(WidgetScript& s, const Box& group) override;

    EmotionCtrl* m_pEmotions = nullptr;
};
