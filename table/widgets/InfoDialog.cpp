/*
 * Builds a seat panel from its script and changes what it shows as the frame fills, refreshes and
 * empties the seat. Create takes the five caste picture pointers before the script is read,
 * because Build refuses to run without all of them. Build makes the shadow, the face with its
 * avatar control, two caste badges, the name and money labels and the join button, then Clean
 * leaves the panel empty. SetAvatar, ShowInfo and ResetFace share m_FaceImgStatus, which decides
 * whether the face may show.
 */
#include "InfoDialog.h"

#include <algorithm>
#include <cstdio>

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

constexpr std::uint32_t kLabelColour = 0x00FFFF;  // RGB(255, 255, 0): yellow
constexpr int kLabelHeight = 12;
constexpr int kLabelSpacing = 1;
// The join button's id until SetControlIds replaces it.
constexpr int kJoinButtonId = 656;
// The face shows the avatar from this corner, 20 pixels wider than its own rectangle.
constexpr int kFaceViewX = 80;
constexpr int kFaceViewY = 2;
constexpr int kFaceViewExtraWidth = 20;
// The layers the bust view leaves out, and those drawn for the whole figure that it lowers.
constexpr int kKindsLeftOut[] = {62, 63, 75, 76};
constexpr int kKindsLowered[] = {90, 95};
constexpr int kLowering = 30;
constexpr int kScreenWidth = 800;

// Moves a caste picture by offset and cuts off what would lie beyond the screen's left or right
// edge. The cut is bounded by the picture's own width: a badge narrower than the width the
// layout assumes must not be read past its end. The move is kept in the rectangle, so that a
// later placement keeps it.
void ShiftCaste(Picture& p, Point offset) {
    // The sums are made in 64 bits before SaturateInt narrows them. Example: a screen position of
    // -20 after the move with a 16-pixel badge gives cut 20, rect.left 20 further right and a
    // source from 20 to 20, an empty window; a 30-pixel badge gives the source 20..30.
    p.SetPosition(SaturateInt(static_cast<long long>(p.rect.left) + offset.x),
                  SaturateInt(static_cast<long long>(p.rect.top) + offset.y));
    const int width = p.image ? p.image->Width() : 0;
    const int x = p.screenX;
    if (x < 0) {
        const int cut = -x;
        p.rect.left = SaturateInt(static_cast<long long>(p.rect.left) + cut);
        p.srcRect.left = cut;
        p.srcRect.right = cut + std::max(width - cut, 0);
    } else if (x + width > kScreenWidth) {
        p.srcRect.right = p.srcRect.left + kScreenWidth - x;
    }
    p.UpdatePosition();
}

}  // namespace

InfoDialog::InfoDialog(Screen* screen, int dialogId)
    : ScriptWidget(screen, dialogId, Listing::kByFrame, Start::kShown) {
    // The avatar control exists from construction, so SetAvatarLibrary and IsAvatarAnimated can
    // reach it before Create.
    m_pAvatarCtrl.Assign(new AvatarCtrl);
}

bool InfoDialog::AddCaste(const Box& box, const Point& offset, OwnedPtr<Picture>& caste) {
    // Both badges start from caste picture 0 on the same box and offset; SetCaste later changes
    // only the first.
    if (!AddPicture(*panel, caste, box, m_pCastePic[0])) return false;
    ShiftCaste(*caste, offset);
    return true;
}

bool InfoDialog::ReadLabel(WidgetScript& s, const char* key, OwnedPtr<Label>& label) {
    Box box;
    if (!s.Key(key, box)) return false;
    label.Assign(new Label);
    const Rect r = box.ToRect();
    if (!label->Create(0, &r, nullptr, nullptr, "", kLabelColour, 0, kLabelHeight, 0, true, true,
                       kLabelSpacing))
        return false;
    panel->AddChild(label.Get(), 0);
    return true;
}

bool InfoDialog::Create(const char* path, Image* const castePictures[kCastes]) {
    for (int c = 0; c < kCastes; ++c)
        m_pCastePic[c] = castePictures ? castePictures[c] : nullptr;
    return ScriptWidget::Create(path);
}

bool InfoDialog::Build(WidgetScript& s, const Box&) {
    Box shadow, face, caste, join;
    Point offset;
    PicturePair names;
    // All five pictures are checked before any element is made.
    for (Image* picture : m_pCastePic)
        if (!picture || !picture->Picture()) return s.Fail("a caste picture is missing");

    // The shadow is made but not placed in the panel.
    if (!s.Key("SHADOW_PIC", names) || !s.Load(m_pShadowPic, names)) return false;
    if (!s.Key("SHADOW_IMG", shadow)) return false;
    m_pShadow.Assign(new Picture);
    const Rect shadowRect = shadow.ToRect();
    const Rect wholeShadow{0, 0, m_pShadowPic->Width(), m_pShadowPic->Height()};
    if (!m_pShadow->Create(0, &shadowRect, nullptr, m_pShadowPic.Get(), &wholeShadow, true))
        return false;

    if (!s.Key("FACE_IMG", face)) return false;
    m_pFace.Assign(new SpriteSet);
    const Rect faceRect = face.ToRect();
    if (!m_pFace->Create(0, &faceRect, nullptr, nullptr)) return false;
    panel->AddChild(m_pFace.Get(), 0);
    // The avatar control draws into the face, which views the avatar from (80, 2) with a width 20
    // more than the script's box: a 60-wide box views 80 pixels.
    m_pAvatarCtrl->SetOwner(m_pFace.Get());
    m_pFace->SetItemRect(kFaceViewX, kFaceViewY,
                         SaturateInt(static_cast<long long>(face.w) + kFaceViewExtraWidth), face.h);
    m_pFace->Hide();

    if (!s.Key("CASTE_IMG", caste) || !s.Key("CASTE_OFFSET", offset) ||
        !AddCaste(caste, offset, m_pCaste) || !AddCaste(caste, offset, m_pCaste2))
        return false;
    if (!ReadLabel(s, "NAME_LAB", m_pName) || !ReadLabel(s, "MONEY_LAB", m_pMoney)) return false;
    if (!s.Key("JOIN_PIC", names) || !s.Load(m_pJoinPic, names) || !s.Key("JOIN_BTN", join) ||
        !AddButton(*panel, m_pJoinBtn, kJoinButtonId, join, m_pJoinPic.Get()))
        return false;
    // The join button starts disabled, and Clean then resets the face, the labels and the badge,
    // so a fresh panel looks like an empty seat.
    m_pJoinBtn->Disable();
    Clean();
    return true;
}

void InfoDialog::ShowInfo() {
    if (m_pName.Get()) m_pName->Show();
    if (m_pMoney.Get()) m_pMoney->Show();
    if (!m_pFace.Get()) return;
    // Only the avatar state shows the face here; the -1 that ResetFace leaves hides it too,
    // whereas SetAvatar would show it.
    if (m_pAvatarCtrl->LayerSize() > 0 && m_FaceImgStatus == FACESTATUS_LOADING)
        m_pFace->Show();
    else
        m_pFace->Hide();
}

void InfoDialog::HideNameMoneyFace() {
    for (Element* e : {static_cast<Element*>(m_pName.Get()), static_cast<Element*>(m_pMoney.Get()),
                       static_cast<Element*>(m_pFace.Get())})
        if (e) e->Hide();
}

void InfoDialog::HideInfo() {
    if (m_pShadow.Get()) m_pShadow->Hide();
    HideNameMoneyFace();
}

void InfoDialog::SetInfoAlpha(int alpha) {
    for (Element* e : {static_cast<Element*>(m_pShadow.Get()), static_cast<Element*>(m_pName.Get()),
                       static_cast<Element*>(m_pMoney.Get()), static_cast<Element*>(m_pFace.Get())})
        if (e) e->SetAlpha(alpha);
}

void InfoDialog::SetName(const char* name) {
    if (m_pName.Get()) m_pName->SetText(name ? name : "");
}

std::string InfoDialog::FormatMoney(int value) {
    char decimal[16];
    std::snprintf(decimal, sizeof decimal, "%d", value);
    const std::string text(decimal);
    // The minus sign is no digit: the groups are counted from the right over the digits only.
    const std::size_t sign = value < 0 ? 1 : 0;
    std::string out = text.substr(0, sign);
    const std::size_t digits = text.size() - sign;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out += ',';
        out += text[sign + i];
    }
    return out;
}

void InfoDialog::SetMoney(int money, int change) {
    // The change is only stored; the label shows the money alone.
    shownMoney = money;
    shownChange = change;
    if (m_pMoney.Get()) m_pMoney->SetText(("$ " + FormatMoney(money)).c_str());
}

void InfoDialog::SetAvatar(const char* description) {
    AvatarCtrl& avatar = *m_pAvatarCtrl;
    // Cleared first, so the new description's layers replace the last avatar's rather than adding
    // to them.
    avatar.Clear();
    avatar.LoadAvatarString(description);
    for (int kind : kKindsLeftOut)
        avatar.RemoveKind(kind);
    for (int kind : kKindsLowered)
        avatar.MoveKind(kind, 0, kLowering);
    if (m_pShadow.Get()) m_pShadow->Show();
    if (!m_pFace.Get()) return;
    // Hidden for no layers or for a computer or custom face; any other status, -1 included, shows
    // it.
    if (avatar.LayerSize() == 0 || m_FaceImgStatus == FACESTATUS_COMPUTER ||
        m_FaceImgStatus == FACESTATUS_CUSTOM)
        m_pFace->Hide();
    else
        m_pFace->Show();
}

void InfoDialog::SetCaste(int caste) {
    // A missing badge or a caste outside 0..4 returns before anything changes.
    if (caste < 0 || caste >= kCastes || !m_pCaste.Get()) return;
    m_pCaste->SetImageOnly(m_pCastePic[caste]);
    m_pCaste->Show();
}

void InfoDialog::ResetFace() {
    m_FreeID = -1;
    if (m_pShadow.Get()) m_pShadow->Hide();
    if (m_pCaste.Get()) m_pCaste->Hide();
    m_FaceImgStatus = -1;
    if (m_pName.Get()) m_pName->SetText(" ");
    if (m_pMoney.Get()) m_pMoney->SetText(" ");
    // The pictures go; the layer list stays until the next avatar.
    if (m_pFace.Get()) m_pFace->Clear();
    // itemCode -1 marks each slot empty; the lists are left as they are.
    for (SeatItemSlot& slot : m_SeatItems)
        slot.itemCode = -1;
}

void InfoDialog::Clean() {
    ResetFace();
    // Clean also puts badge picture 0 back, which ResetFace does not.
    if (m_pCaste.Get()) {
        m_pCaste->SetImageOnly(m_pCastePic[0]);
        m_pCaste->Hide();
    }
    m_bFilled = 0;
    // Disabled but not hidden, so IsJoinActive is false until SetJoinActive(true).
    if (m_pJoinBtn.Get()) m_pJoinBtn->Disable();
}

void InfoDialog::SetJoinActive(bool active) {
    if (!m_pJoinBtn.Get()) return;
    if (active) {
        m_pJoinBtn->Show();
        m_pJoinBtn->Enable();
    } else {
        m_pJoinBtn->Hide();
        m_pJoinBtn->Disable();
    }
}

bool InfoDialog::IsJoinActive() const {
    return m_pJoinBtn.Get() && m_pJoinBtn->IsVisible() && m_pJoinBtn->enabled;
}

void InfoDialog::SetControlIds(int join, int money, int face) {
    // The join id replaces the 656 that Build gave.
    if (m_pJoinBtn.Get()) m_pJoinBtn->id = join;
    if (m_pMoney.Get()) m_pMoney->id = money;
    if (m_pFace.Get()) m_pFace->id = face;
}
