// A seat information panel (dialogs 4 to 7 for seats 0 to 3).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "FrameSequence.h"
#include "ui/dialog_base.h"

class Screen;
class Image;

class InfoDialog : public DialogBase {
public:
    InfoDialog(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    void Hide() override { HideKeepOrder(); }
    void Show() override { ShowKeepOrder(); }

    bool Create(const char* path, Image* const castePictures[5]) {
        (void)path, (void)castePictures;
        return false;
    }
    virtual void InfoShow() {}
    void SetName(const char* name) { (void)name; }
    // The money shown and the change beside it.
    void SetMoney(int money, int change) { shownMoney = money, shownChange = change; }
    void HideInfo() {}
    void SetAvatar(const char* description) { (void)description; }
    void SetCaste(int caste) { (void)caste; }
    void Clean() {}
    void ResetFace() {
        for (SeatItemSlot& slot : m_SeatItems)
            slot.itemCode = -1;
    }
    // The join button with its companion element: shown and enabled, or hidden and disabled.
    void SetJoinActive(bool active) { joinActive = active; }
    // Whether the seat's avatar has animated layers.
    bool IsAvatarAnimated() const { return false; }
    // The ids the frame gives the join button and the two elements that go with the seat.
    void SetControlIds(int join, int first, int second) { (void)join, (void)first, (void)second; }

    // Four item slots, made and freed with the panel; nothing reads or fills their lists.
    SeatItemSlot m_SeatItems[4];

    bool joinActive = false;
    int shownMoney = 0;
    int shownChange = 0;
};
