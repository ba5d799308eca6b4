// The per-seat emotion bubbles (dialog 40) and the fourteen emotion texts the lobby sends.
// The bubbles are built from the widget's script later; the texts are kept already.
#pragma once
#include <cstdint>
#include <string>

#include "ui/dialog_base.h"

class Screen;

class EmotionCtrl : public DialogBase {
public:
    static constexpr int kEmotions = 14;

    EmotionCtrl(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    // Keeps a copy of text as emotion index (0..13); any other index is ignored.
    void SetEmotionText(int index, const char* text) {
        if (index < 0 || index >= kEmotions || !text) return;
        m_Text[index] = text;
    }
    // The kept text of an emotion; the empty text when none.
    const char* GetEmotionText(int index) const {
        return index >= 0 && index < kEmotions ? m_Text[index].c_str() : "";
    }
    bool IsBusy(int seat) const {
        (void)seat;
        return false;
    }
    bool SetBusy(int seat) {
        (void)seat;
        return false;
    }
    void Show(int seat, int emotion, const char* text) { (void)seat, (void)emotion, (void)text; }
    void Tick(std::uint32_t now) { (void)now; }

private:
    std::string m_Text[kEmotions];
};
