// The chat board (dialog 10): the message lines, the edit box 600 and the scroll buttons.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class ChatInfoDlg : public DialogBase {
public:
    ChatInfoDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void OnCtrlEvent(int controlId, int event) override { (void)controlId, (void)event; }
    void ScrollUp() {}
    void ScrollDown() {}
    void ClearEdit() {}
    void OnNewLine(std::uint32_t now) { (void)now; }
    int AnimaFade(std::uint32_t now) {
        (void)now;
        return 0;
    }
};
