// The banker panel (dialog 55): the dealer, the betting countdown and the banker's voice.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class BankerDlg : public DialogBase {
public:
    BankerDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetDealerSet(int set) { (void)set; }
    void StartCountdown(int seconds) { (void)seconds; }
    // The banker's state picture: 1 betting, 2 bet countdown, 3 dealing, 4 insurance, 5 the
    // banker's turn, 12 none.
    void SetState(int mode, int seat) { state = mode, (void)seat; }
    // True when the number on display changed.
    bool TickCountdown() { return false; }
    int GetCountdown() const { return 0; }
    // The voice file of an entry of the current dealer set; null for none.
    const char* GetSoundName(std::uint16_t entry) const {
        (void)entry;
        return nullptr;
    }
    const char* GetPointSoundName(int point) const {
        (void)point;
        return nullptr;
    }

    // The state last set (0 before any).
    int state = 0;
};
