// A seat information panel (dialogs 4 to 7 for seats 0 to 3): the seated player's layered
// avatar, caste badge, name and money ("$ 1,234"), or the join button on a free seat. The frame
// fills it when a player sits, refreshes the money, cleans it when the seat empties and sets
// the join button; the panel plays no sound and never calls the frame.
#pragma once
#include <cstdint>
#include <string>

#include "AvatarCtrl.h"
#include "FrameSequence.h"
#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"
#include "ui/text_elements.h"

class Screen;
class WidgetScript;
struct Box;

class InfoDialog : public ScriptWidget {
public:
    static constexpr int kCastes = 5;
    // The face's states: the avatar, a computer player's face, a face of the player's own.
    enum FaceStatus : int {
        FACESTATUS_LOADING = 0,
        FACESTATUS_COMPUTER = 1,
        FACESTATUS_CUSTOM = 2,
    };

    // Shown (the frame hides it after loading); its panel is listed by the frame.
    InfoDialog(Screen* screen, int dialogId);

    using DialogBase::Create;
    // Builds the panel from its script; the five caste pictures stay the caller's. Cleaned after.
    bool Create(const char* path, Image* const castePictures[kCastes]);

    // Name and money again, and the face while it shows the avatar (after anonymous mode).
    virtual void ShowInfo();
    virtual void HideNameMoneyFace();
    // The alpha of the shadow, the name, the money and the face.
    virtual void SetInfoAlpha(int alpha);

    void SetName(const char* name);
    // "$ " and the money with its thousands separated; the change is not shown.
    void SetMoney(int money, int change);
    // The seat's avatar from its description (the bust view: what is below the waist goes, the
    // accessories drawn for the whole figure come down to the face).
    void SetAvatar(const char* description);
    // Caste 0..4 shows its picture; other values change nothing.
    void SetCaste(int caste);
    void HideInfo();
    void ResetFace();
    // Empty: no player, no avatar, the badge hidden, the join button disabled.
    void Clean();

    // The join button: shown and enabled, or hidden and disabled.
    void SetJoinActive(bool active);
    bool IsJoinActive() const;
    // The ids the frame gives the join button, the money label and the face.
    void SetControlIds(int join, int money, int face);
    // The avatar library the layers come from.
    void SetAvatarLibrary(AvatarLibrary* library) { m_pAvatarCtrl->SetLibrary(library); }
    // Whether the seat's avatar has animated layers (the frame then steps it every 40 ms).
    bool IsAvatarAnimated() const { return m_pAvatarCtrl->IsAnimated(); }

    // "1,234", "-1,234": the decimal money with a comma before every third digit from the right.
    static std::string FormatMoney(int value);

    // The caste pictures, shared.
    Image* m_pCastePic[kCastes] = {};
    OwnedPtr<Picture> m_pCaste;
    OwnedPtr<Picture> m_pCaste2;  // keeps caste 0, over the first: the badge's frame
    OwnedPtr<Image> m_pShadowPic;
    OwnedPtr<Picture> m_pShadow;  // made, never drawn (not one of the panel's children)
    OwnedPtr<Label> m_pName;
    OwnedPtr<Label> m_pMoney;
    OwnedPtr<SpriteSet> m_pFace;
    // The player the panel shows; -1 for none.
    std::int32_t m_FreeID = -1;
    OwnedPtr<AvatarCtrl> m_pAvatarCtrl;
    std::int32_t m_FaceImgStatus = FACESTATUS_LOADING;
    OwnedPtr<Image> m_pJoinPic;
    OwnedPtr<Button> m_pJoinBtn;
    // 1 once the frame has filled the panel for a player.
    std::uint8_t m_bFilled = 0;
    // Four item slots, made and freed with the panel; nothing reads or fills their lists.
    SeatItemSlot m_SeatItems[4];

    // The money and change last given to SetMoney.
    int shownMoney = 0;
    int shownChange = 0;

private:
    bool Build(WidgetScript& s, const Box& group) override;

    // A caste picture on box, moved by offset and cut at the screen's sides.
    bool AddCaste(const Box& box, const Point& offset, OwnedPtr<Picture>& caste);
    bool ReadLabel(WidgetScript& s, const char* key, OwnedPtr<Label>& label);
};
