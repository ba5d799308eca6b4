// The action panel (dialog 8): HIT 400, DOUBLE 401, STAND 402, SPLIT 403, SURRENDER 404.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class AutoSelect : public DialogBase {
public:
    AutoSelect(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetCanDoFlag(int canDoFlag, int seat, int money, int betMoney, int cards) {
        (void)canDoFlag, (void)seat, (void)money, (void)betMoney, (void)cards;
    }
    void HideAll() {}
    void DisableAll() {}
};
