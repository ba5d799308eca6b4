// The insurance and even-money offer (dialog 53): INSUR 2601, INSUR_NO 2602, EVEN 2603,
// EVEN_NO 2604.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class InsuranceDlg : public DialogBase {
public:
    InsuranceDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void ShowDoMode(int canDoFlag, int money, int bet) { (void)canDoFlag, (void)money, (void)bet; }
};
