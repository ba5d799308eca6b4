// The rules book (dialog 58): next 3001, previous 3002, close 3003.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class ExplainDlg : public DialogBase {
public:
    ExplainDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetOpen(bool open) { (void)open; }
    int Anima(std::uint32_t now) {
        (void)now;
        return 0;
    }
    void NextPage() {}
    void PrevPage() {}
    int GetPage() const { return 0; }
    // The next-page (3001) or previous-page (3002) button enabled or disabled.
    void EnablePageButton(int controlId, bool enabled) { (void)controlId, (void)enabled; }
};
