// The chip stacks of the seats (dialog 57).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;

class ChipDlg : public DialogBase {
public:
    ChipDlg(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    // Each seat's group-0 amount into m_RecordMoney.
    void RecordSeatMoney() {
        for (int s = 0; s < 4; ++s)
            m_RecordMoney[s] = m_Money[s][0];
    }

    std::int32_t m_Money[4][2] = {};  // group 0 is the seat's bet
    std::int32_t m_RecordMoney[4] = {};
    // Empties every stack and stops the chip animations.
    void ResetAll() {}
    // Sets a seat's stack amount for a group.
    void SetMoney(int seat, int group, int amount) { (void)seat, (void)group, (void)amount; }
    // Shows a seat's stacks again; -1 for all seats.
    void RefreshChip(int seat) { (void)seat; }
    // Sets a seat's insurance stack amount and shows the insurance stacks again.
    void SetInsurMoney(int seat, int group, int amount) { (void)seat, (void)group, (void)amount; }
    void RefreshInsurChip() {}
    // Copies a seat's group-0 stack to group 1 for a split.
    void CopyBetToSplit(int seat) { (void)seat; }
    // Chip moves: banker to player, player to insurance, player to banker, insurance to
    // player, and a bet flying to its stack; each remembers its message for its end.
    void SetAnimaChip_B2P(int seat, int group, int amount, int message) {
        (void)seat, (void)group, (void)amount, (void)message;
    }
    void SetAnimaChip_P2I(int seat, int amount, int message) {
        (void)seat, (void)amount, (void)message;
    }
    void SetAnimaChip_P2B(int seat, int group, int amount, int message) {
        (void)seat, (void)group, (void)amount, (void)message;
    }
    void SetAnimaChip_I2P(int seat, int amount, int message) {
        (void)seat, (void)amount, (void)message;
    }
    void SetAnimaBetting(int seat, int amount, int steps) { (void)seat, (void)amount, (void)steps; }
};
