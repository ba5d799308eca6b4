// The auto-play settings dialog (dialog 54): START 2707 and CANCEL 2708 reach the main frame.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class PinchDlg : public DialogBase {
public:
    PinchDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void OnCtrlEvent(int controlId, int event) override { (void)controlId, (void)event; }
    void LoadValues() {}
    void StepPoint(bool up) { (void)up; }
    void StepCount(bool up) { (void)up; }
    void Commit() {}
    void SetPlayerMoney(int money) { (void)money; }
    int HoldTick(std::uint32_t now) {
        (void)now;
        return 0;
    }
};
