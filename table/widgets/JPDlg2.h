// The jackpot display (dialog 60).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class JPDlg2 : public DialogBase {
public:
    JPDlg2(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetAmount(int seat, int amount) { (void)seat, (void)amount; }
    void ShowSeatLine(int seat) { (void)seat; }
    void StartRoll(int seat, std::uint32_t now) { (void)seat, (void)now; }
    void ResetMarquee(const char* text) { (void)text; }
    void ShowPool() {}
    void HideSeatLines() {}
    void SetPool(int amount) { (void)amount; }
    int AnimaStep(std::uint32_t now) {
        (void)now;
        return 2;
    }
    int AnimaPool(std::uint32_t now) {
        (void)now;
        return 2;
    }
    int AnimaMarquee(std::uint32_t now) {
        (void)now;
        return 1;
    }
};
