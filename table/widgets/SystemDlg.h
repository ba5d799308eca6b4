// The settings dialog (dialog 27): items 1500 (BGM), 1501 (Table), 1503 (Picture), 1504
// (Bubble), close 1510.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;
class SystemSetting;

class SystemDlg : public DialogBase {
public:
    SystemDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path, SystemSetting* setting) {
        (void)path, (void)setting;
        return false;
    }
    void OnCtrlEvent(int controlId, int event) override { (void)controlId, (void)event; }
};
