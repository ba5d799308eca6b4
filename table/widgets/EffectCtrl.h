// The per-seat pause, auto-play and reserve marks (dialog 31).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class EffectCtrl : public DialogBase {
public:
    EffectCtrl(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    void SetPinch(int seat) { (void)seat; }
    void ClearPinch(int seat) { (void)seat; }
    void ClearPause(int seat) { (void)seat; }
    void SetReserve(int seat, int count) { (void)seat, (void)count; }
    void ClearReserve(int seat) { (void)seat; }
    void Tick(std::uint32_t now) { (void)now; }
};
