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

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void ShowReserve() {}
    void ShowReserveCancel() {}
    void EnableReserve() {}
    void DisableReserve() {}
    // Auto-play open button (510): shown and enabled.
    void SetAutoPlayButton(bool shown, bool enabled) {
        autoPlayShown = shown, autoPlayEnabled = enabled;
    }
    // Auto-play close button (511): shown and enabled.
    void SetAutoPlayOnButton(bool shown, bool enabled) {
        autoPlayOnShown = shown, autoPlayOnEnabled = enabled;
    }
    // Enables or disables the auto-play open button alone.
    void EnableAutoPlayButton(bool enabled) { autoPlayEnabled = enabled; }
    // The auto-play count: its number, and whether it is shown.
    void SetAutoPlayCount(int count) { autoPlayCount = count; }
    void ShowAutoPlayCount(bool shown) { autoPlayCountShown = shown; }
    // The six tool buttons: the first four, and the last two, enabled or disabled.
    void EnableToolButtons(bool firstFour, bool lastTwo) {
        toolsFour = firstFour, toolsTwo = lastTwo;
    }

    bool autoPlayShown = true, autoPlayEnabled = true;
    bool autoPlayOnShown = false, autoPlayOnEnabled = false;
    bool autoPlayCountShown = false;
    int autoPlayCount = 0;
    bool toolsFour = true, toolsTwo = true;
};
