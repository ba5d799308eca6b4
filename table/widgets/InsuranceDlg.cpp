/*
 * Builds the insurance and even-money dialog from its script and shows one offer according to the
 * server's flags. Build adds the back, both captions and the four buttons in key order with ids
 * from 2601 up; ShowDoMode then calls ShowOffer once to show one offer and once to hide the other.
 */
#include "InsuranceDlg.h"

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

constexpr const char* kButtonKeys[InsuranceDlg::ANSWERS] = {"INSUR_BTN", "INSUR_NO_BTN", "EVEN_BTN",
                                                            "EVEN_NO_BTN"};

}  // namespace

bool InsuranceDlg::Build(WidgetScript& s, const Box& group) {
    Box box;
    PicturePair names;
    // The back fills the dialog: its rectangle is the group's size.
    if (!s.Key("BACK_IMG", names) ||
        !AddOwnPicture(*panel, m_pBack, Box{0, 0, group.w, group.h}, s.Archive(), names))
        return false;
    if (!s.Key("INSUR_IMG", box, names) ||
        !AddOwnPicture(*panel, m_pInsurCaption, box, s.Archive(), names))
        return false;
    if (!s.Key("EVEN_IMG", box, names) ||
        !AddOwnPicture(*panel, m_pEvenCaption, box, s.Archive(), names))
        return false;
    for (int k = 0; k < ANSWERS; ++k)
        if (!s.Key(kButtonKeys[k], box, names) || !s.Load(m_pButtonPic[k], names) ||
            !AddButton(*panel, m_pButton[k], kFirstControl + k, box, m_pButtonPic[k].Get()))
            return false;
    return true;
}

void InsuranceDlg::ShowOffer(bool insurance, bool show) {
    Picture* caption = insurance ? m_pInsurCaption.Get() : m_pEvenCaption.Get();
    if (caption) {
        if (show)
            caption->Show();
        else
            caption->Hide();
    }
    const int first = insurance ? INSUR_YES : EVEN_YES;
    // The pair is the two indices from first: INSUR_YES and INSUR_NO, or EVEN_YES and EVEN_NO.
    // Hiding leaves the buttons' enabled state alone; only showing enables them.
    for (int k = first; k < first + 2; ++k) {
        Button* button = m_pButton[k].Get();
        if (!button) continue;
        if (show) {
            button->Show();
            button->Enable();
        } else {
            button->Hide();
        }
    }
}

void InsuranceDlg::ShowDoMode(int canDoFlag, int, int) {
    // A flag of 0x60 has both bits and shows insurance; a flag with neither bit leaves both offers
    // as they were.
    if (canDoFlag & CANDO_INSURANCE) {
        ShowOffer(true, true);
        ShowOffer(false, false);
    } else if (canDoFlag & CANDO_EVENMONEY) {
        ShowOffer(true, false);
        ShowOffer(false, true);
    }
}
