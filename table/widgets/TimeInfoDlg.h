// The turn clock (dialog 12) and the betting-time bars.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class TimeInfoDlg : public DialogBase {
public:
    TimeInfoDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void Start(int zero) { (void)zero; }
    void Stop() {}
    void StartLimitIn(std::uint32_t now) { (void)now; }
    void StartLimitOut(std::uint32_t now) { (void)now; }
    void SetLimit(int maxBet, int minBet) { (void)maxBet, (void)minBet; }
    int AnimaLimitIn(std::uint32_t now) {
        (void)now;
        return 0;
    }
    int AnimaLimitOut(std::uint32_t now) {
        (void)now;
        return 0;
    }
    // Hides the limit panel's elements (three with the clock, two without).
    void HideLimitElements(bool withClock) { (void)withClock; }
};
