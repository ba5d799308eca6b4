// The emotion picker (dialog 39): emotions 2102 to 2115, close 2116.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;
class EmotionCtrl;

class EmoDlg : public DialogBase {
public:
    EmoDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path, EmotionCtrl* emotions) {
        (void)path, (void)emotions;
        return false;
    }
};
