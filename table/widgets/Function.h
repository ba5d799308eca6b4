// The function-button bar (dialog 3): rules book, settings, emotions, miracles, reserve, cancel
// reservation, auto-play open and close, and the auto-play count.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class Function : public DialogBase {
public:
    Function(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void ShowReserve() {}
    void ShowReserveCancel() {}
    void EnableReserve() {}
    void DisableReserve() {}
};
