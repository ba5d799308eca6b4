// The per-seat miracle pictures (dialog 24) and their sound names.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class MiracleCtrl : public DialogBase {
public:
    MiracleCtrl(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    bool IsBusy(int seat) const { return seat < 0 || seat > 3; }
    void SetBusy(int seat) { (void)seat; }
    void Show(int seat, int item) { (void)seat, (void)item; }
    // The item's sound file name; null for an item the control does not know.
    const char* GetSoundName(int item) const { return item >= 0 && item <= 6 ? "" : nullptr; }
    void Tick(std::uint32_t now) { (void)now; }
};
