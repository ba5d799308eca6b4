// The speech bubbles of the seats (dialog 30).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class PhraseCtrl : public DialogBase {
public:
    PhraseCtrl(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetBubbleText(int seat, const char* text) { (void)seat, (void)text; }
    void ShowBubble(int seat, int isShort) { (void)seat, (void)isShort; }
    void Tick(std::uint32_t now) { (void)now; }
};
