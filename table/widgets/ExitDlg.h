// The exit button 1700 and the shoe counter (dialog 33).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class ExitDlg : public DialogBase {
public:
    ExitDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetShoe(int count) { (void)count; }
    void SubtractOneShoe() {}
    // The exit button 1700.
    void EnableButton(bool enabled) { buttonEnabled = enabled; }
    // The two shoe pictures.
    void ShowShoe(bool shown) { shoeShown = shown; }

    bool buttonEnabled = true;
    bool shoeShown = false;
};
