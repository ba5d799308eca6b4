// The acting-seat circles and the turn countdown (dialog 29).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class CurrentSeatCtrl : public DialogBase {
public:
    CurrentSeatCtrl(Screen* screen, int dialogId) : DialogBase(screen) {
        InitWidget(dialogId, false);
    }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void ShowCircle(int seat) { (void)seat; }
    void HideCircles() {}
    int AnimaCircle(std::uint32_t now) {
        (void)now;
        return 0;
    }
    void StartCountdown(int seat, int seconds, int code) { (void)seat, (void)seconds, (void)code; }
    // -999 once stopped.
    int TickCountdown(std::uint32_t now) {
        (void)now;
        return -999;
    }
};
