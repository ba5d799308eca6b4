// The deal control (dialog 52): cards flying from the shoe to the rows.
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "ui/dialog_base.h"

class Screen;
class SeatCards;

class DealCtrl2 : public DialogBase {
public:
    DealCtrl2(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    // Empties the deal queue.
    void ClearDealItemList() {}
    // Queues a card for a seat's group with its special-hand amount.
    void AddDealItem(int card, int seat, int group, int amount) {
        (void)card, (void)seat, (void)group, (void)amount;
    }
    // Queues a card whose item starts in place (the banker's turned card).
    void AddPlacedDealItem(int card, int seat, int group) { (void)card, (void)seat, (void)group; }
    // The message the queue's end acknowledges.
    void SetDealMsg(int messageId) { (void)messageId; }
    // Puts every queued card in place at once.
    void CompleteAllDealItem() {}
    // The rows the cards fly to: seats 0..3, then the banker's.
    void SetSeatCards(SeatCards* const rows[5]) { (void)rows; }
    // The deal waits for a seat's jackpot roll until the roll's end releases it.
    void ReleaseJackpot() {}
};
