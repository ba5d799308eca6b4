// The insurance and even-money offer (dialog 53): a back, a caption for each offer and a yes and
// a no button for each (INSUR 2601, INSUR_NO 2602, EVEN 2603, EVEN_NO 2604), of which one pair
// shows at a time. The frame loads it when the question reaches the member and releases it when
// the questions end.
#pragma once
#include <array>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class InsuranceDlg : public ScriptWidget {
public:
    // The offers of the server's question.
    static constexpr int CANDO_INSURANCE = 0x20;
    static constexpr int CANDO_EVENMONEY = 0x40;
    // The buttons in the order of their keys, with the control ids 2601..2604.
    enum Answer : int { INSUR_YES = 0, INSUR_NO, EVEN_YES, EVEN_NO, ANSWERS };
    static constexpr int kFirstControl = 2601;

    // Hidden, and appended to the screen's drawing list at once.
    InsuranceDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // Insurance (0x20) wins over even money (0x40): that offer's caption and its two buttons,
    // enabled, the other's hidden. Any other flag changes nothing; money plays no part.
    void ShowDoMode(int canDoFlag, int money, int betMoney);

    // Each picture is owned by its element.
    OwnedPtr<Picture> m_pBack;
    OwnedPtr<Picture> m_pInsurCaption;
    OwnedPtr<Picture> m_pEvenCaption;
    std::array<OwnedPtr<Image>, ANSWERS> m_pButtonPic;
    std::array<OwnedPtr<Button>, ANSWERS> m_pButton;

private:
    // Builds the dialog from its script ("resource\insurancedlg.scp"); everything is left
    // visible for the frame to hide the whole dialog.
    bool Build(WidgetScript& s, const Box& group) override;

    // Shows or hides one offer: its caption and its pair of buttons (enabled when shown).
    void ShowOffer(bool insurance, bool show);
};
