// The bet dialog (dialog 56).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class BetDlg : public DialogBase {
public:
    BetDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetChipSetByBaseBet(int baseBet) { (void)baseBet; }
    // The seat the dialog bets for.
    void SetSeat(int seat) { (void)seat; }
    // Hides the selection marks.
    void HideSelect() {}
    // The finish button: shown and enabled.
    void SetFinishButton(bool shown, bool enabled) { (void)shown, (void)enabled; }
    // The confirm, repeat-bet and three chip buttons.
    void EnableConfirm(bool enabled) { (void)enabled; }
    void EnableRepeat(bool enabled) { (void)enabled; }
    void EnableChips(bool enabled) { (void)enabled; }
};
