/*
 * Provides four concrete elements. Button and CheckBox draw one frame of a picture strip, picked
 * by adding their state's frame offset to the source row. RadioGroup draws a single frame at the
 * spot of its selection and is hit only on its spot rectangles. EditBox keeps Big5 text, renders
 * it into two text images, one with a trailing underscore caret, and blinks between them while it
 * has focus. Each Create fills the Element fields and then calls UpdatePosition.
 */
#include "ui/input_elements.h"

#include <algorithm>

#include "picture/wad.h"
#include "plat/clock.h"
#include "plat/codec.h"
#include "ui/image.h"

namespace {

bool HasPicture(const Image* image) {
    return image && image->Picture();
}

int ClampState(int s) {
    // Any state outside 0..3 draws frame 0 rather than reading past frameOffsets.
    return s >= 0 && s <= 3 ? s : 0;
}

// The top of frame i of a strip. A frame height from a script may be any int: the product is
// taken wide and held where adding a source row cannot overflow, outside every picture.
int FrameTop(int i, int frameHeight) {
    // With i = 3 and a frame height of 1000000000, the product 3000000000 is held at 2^30.
    constexpr long long kFar = 1LL << 30;
    return static_cast<int>(std::clamp(static_cast<long long>(i) * frameHeight, -kFar, kFar));
}

}  // namespace

// ---- Button ----

Button::Button() : anyStateEvents(GetEngineForm() == EngineForm::Shop) {
    kind = 39;
    focusable = 1;
}

bool Button::Finish(int newId, const Rect* r, const Point* o, int fh, bool show) {
    id = newId;
    // The caller must have set image already; the default rect covers the whole strip, all frames
    // tall.
    rect = r ? *r : Rect{0, 0, image->Width(), image->Height()};
    origin = o ? *o : Point{};
    frameHeight = fh;
    frameWidth = image->Width();
    for (int i = 0; i < 4; ++i)
        frameOffsets[i] = FrameTop(i, fh);
    UpdatePosition();
    visible = show ? 1 : 0;
    return true;
}

bool Button::Create(int newId, const Rect* r, const Point* o, Image* img, int fh, bool show) {
    if (!HasPicture(img)) return false;
    ShareImage(img);
    return Finish(newId, r, o, fh, show);
}

bool Button::CreateFromFile(int newId, const Rect* r, const Point* o, const char* path, int fh,
                            const Point* keyPixel, bool show) {
    // A zero frame height is refused; negative heights pass.
    if (!path || fh == 0) return false;
    const Point k = keyPixel ? *keyPixel : Point{};
    auto img = std::make_unique<Image>();
    if (!img->LoadFile(path, k.x, k.y, 0, 31, 1)) return false;
    // The image is released only after a successful load, so on failure the unique_ptr frees it.
    TakeImage(img.release());
    return Finish(newId, r, o, fh, show);
}

bool Button::CreateFromWad(int newId, const Rect* r, const Point* o, WadFile* wad, const char* name,
                           int fh, const Point* keyPixel, bool show) {
    if (!name || fh == 0) return false;
    // When the entry is not in an open archive, the name is tried as a file path.
    if (!wad || !wad->IsOpen() || wad->SizeOf(name) < 0)
        return CreateFromFile(newId, r, o, name, fh, keyPixel, show);
    const Point k = keyPixel ? *keyPixel : Point{};
    auto img = std::make_unique<Image>();
    if (!img->LoadFromWad(wad, name, k.x, k.y, 0, 31, 1)) return false;
    TakeImage(img.release());
    return Finish(newId, r, o, fh, show);
}

void Button::UpdatePosition() {
    PlaceOnScreen();
    // The source window is always the first frame; the state's offset is added only in Draw.
    srcX = 0;
    srcY = 0;
    srcW = ToCoord(frameWidth);
    srcH = ToCoord(frameHeight);
    CutAtScreenEdge();
}

bool Button::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    Blit(target, image, screenX, screenY, srcX, srcY + frameOffsets[ClampState(state)], srcW, srcH);
    return true;
}

void Button::OnMouseOver() {
    if (Takes()) state = kHover;
}

void Button::OnLButtonDown(int) {
    if (Takes()) state = kPressed;
}

void Button::OnLButtonUp(int) {
    if (Takes()) state = kNormal;
}

void Button::OnSetFocus() {
    // Focus changes apply whenever the button is not disabled, without the Takes() check that the
    // mouse handlers make.
    if (state != kDisabled) state = kHover;
}

void Button::OnKillFocus() {
    if (state != kDisabled) state = kNormal;
}

void Button::OnMouseLeave() {
    if (Takes()) state = kNormal;
}

void Button::Disable() {
    // Disable and Enable keep enabled and state in step, so the disabled frame goes with refused
    // input.
    enabled = 0;
    state = kDisabled;
}

void Button::Enable() {
    enabled = 1;
    state = kNormal;
}

// ---- CheckBox ----

CheckBox::CheckBox() {
    kind = 39;
    preciseHit = 0;
    focusable = 1;
}

bool CheckBox::Create(int newId, const Rect* r, const Point* o, Image* img, int fh, bool show) {
    if (!HasPicture(img)) return false;
    ShareImage(img);
    id = newId;
    rect = r ? *r : Rect{0, 0, img->Width(), img->Height()};
    origin = o ? *o : Point{};
    frameHeight = fh;
    frameWidth = img->Width();
    UpdatePosition();
    visible = show ? 1 : 0;
    return true;
}

void CheckBox::UpdatePosition() {
    PlaceOnScreen();
    // Unlike Button, the offsets are redone on each update and the source window is not cut at the
    // screen edge.
    for (int i = 0; i < 4; ++i)
        frameOffsets[i] = FrameTop(i, frameHeight);
    srcX = 0;
    srcY = 0;
    srcW = ToCoord(frameWidth);
    srcH = ToCoord(frameHeight);
}

bool CheckBox::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    Blit(target, image, screenX, screenY, srcX, srcY + frameOffsets[ClampState(state)], srcW, srcH);
    return true;
}

void CheckBox::OnLButtonUp(int) {
    if (locked) return;
    // A click toggles only between states 0 and 1; states 2 and 3 stay until SetState or SetLock
    // changes them.
    if (state == 0)
        state = 1;
    else if (state == 1)
        state = 0;
}

void CheckBox::Disable() {
    // A locked box ignores Disable.
    if (locked) return;
    enabled = 0;
    state = 3;
}

void CheckBox::SetState(int s) {
    if (s >= 0 && s <= 3) state = s;
}

void CheckBox::SetLock(int l) {
    locked = static_cast<std::uint8_t>(l);
    // Any value but 1, including 0, sets state 3.
    state = l == 1 ? 2 : 3;
}

// ---- RadioGroup ----

RadioGroup::RadioGroup() {
    kind = 39;
    focusable = 1;
    ownsImage = 0;
}

bool RadioGroup::Create(int newId, const Point* o, Image* img, const Rect* src, const Point* p,
                        int count, bool show) {
    // o is always required, and p only when there are spots to copy.
    if (!HasPicture(img) || !o || count < 0 || (count > 0 && !p)) return false;
    ShareImage(img);
    id = newId;
    // An id of 0 or below gives a group that starts disabled.
    enabled = newId > 0;
    origin = *o;
    // Four frames are stacked: an image height of 100 gives 25, and 102 also gives 25 by integer
    // division.
    frameHeight = img->Height() / 4;
    srcRect = src ? *src : Rect{0, 0, img->Width(), img->Height()};
    spots.assign(p, p + count);
    spotRects.clear();
    for (const Point& s : spots)
        spotRects.push_back(Rect::FromSize(s.x, s.y, img->Width(), frameHeight));
    selected = 0;
    UpdatePosition();
    visible = show ? 1 : 0;
    return true;
}

void RadioGroup::UpdatePosition() {
    // The parent's origin is copied into origin itself, so PtIn uses it too.
    if (relative && parentOrigin) origin = *parentOrigin;
    const Point spot =
        selected >= 0 && selected < static_cast<int>(spots.size()) ? spots[selected] : Point{};
    screenX = ToCoord(static_cast<long long>(origin.x) + spot.x);
    screenY = ToCoord(static_cast<long long>(origin.y) + spot.y);
    width = ToCoord(srcRect.Width());
    height = ToCoord(frameHeight);
    srcX = ToCoord(srcRect.left);
    srcY = ToCoord(srcRect.top);
    srcW = ToCoord(srcRect.Width());
    srcH = ToCoord(frameHeight);
}

bool RadioGroup::PtIn(int x, int y) {
    const long long rx = static_cast<long long>(x) - origin.x,
                    ry = static_cast<long long>(y) - origin.y;
    for (std::size_t i = 0; i < spotRects.size(); ++i) {
        const Rect& r = spotRects[i];
        // The test is half-open, unlike the inclusive edges of Element::PtIn.
        if (rx >= r.left && rx < r.right && ry >= r.top && ry < r.bottom) {
            // PtIn leaves hovered and found behind, and HitTest and OnLButtonUp act on the result
            // of the latest PtIn.
            hovered = static_cast<int>(i);
            found = 1;
            return true;
        }
    }
    found = 0;
    return false;
}

Element* RadioGroup::HitTest(int, int) {
    return found && !locked ? this : nullptr;
}

void RadioGroup::OnLButtonUp(int) {
    if (locked || !found) return;
    selected = hovered;
    UpdatePosition();
}

void RadioGroup::Select(int i) {
    // A negative index would pick a spot before the table.
    if (i < 0 || i >= static_cast<int>(spots.size())) return;
    selected = i;
    UpdatePosition();
}

bool RadioGroup::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    // The second frame is always drawn, whatever the selection.
    Blit(target, image, screenX, screenY, srcX, srcY + frameHeight, srcW, frameHeight);
    return true;
}

// ---- EditBox ----

EditBox::EditBox() : font(plat::CreateFont(plat::FontSpec{kDefaultFace, 16, 0, 400})) {
    kind = 63;
    preciseHit = 0;
    ownsImage = 0;
    focusable = 1;
    face = kDefaultFace;
}

bool EditBox::Create(int newId, const Rect* r, const Point* o, const Rect* src, const char* t,
                     std::uint32_t colourRGB, std::uint32_t keyRGB, bool keyed, bool show) {
    if (!r || r->IsEmpty()) return false;
    textImage = std::make_unique<TextImage>();
    caretImage = std::make_unique<TextImage>();
    colour = ColourFromRgb(colourRGB);
    key = ColourFromRgb(keyRGB);
    const std::string_view initial = t ? t : "";
    // The initial text is cut to the length that plat::Big5CutLength gives for maxLength.
    text.assign(initial.substr(0, plat::Big5CutLength(initial, maxLength)));
    // display is the text plus an underscore caret; Draw shows one of the two images.
    display = text + "_";
    if (!textImage->Render(text.c_str(), font.get(), colour, key, keyed, 0, 0) ||
        !caretImage->Render(display.c_str(), font.get(), colour, key, keyed, 0, 0))
        return false;
    rect = *r;
    // The rect's width is the visible width that Draw scrolls within.
    viewWidth = r->Width();
    origin = o ? *o : Point{};
    srcRect = src ? *src : Rect{0, 0, textImage->Width(), textImage->Height()};
    Element::UpdatePosition();
    visible = show ? 1 : 0;
    id = newId;
    return true;
}

void EditBox::SetText(const char* t) {
    const std::string_view s = t ? t : "";
    text.assign(s.substr(0, plat::Big5CutLength(s, maxLength)));
    // Otherwise a half-typed lead byte from OnChar would join the new text's next character.
    pendingLead_ = -1;
    Refresh();
}

void EditBox::Refresh() {
    display = text + "_";
    if (textImage) textImage->SetText(text.c_str());
    if (caretImage) caretImage->SetText(display.c_str());
}

void EditBox::OnSetFocus() {
    focused = 1;
    caretOn = 1;
    // Focus restarts the blink with the caret shown.
    now = plat::NowMs();
    lastBlink = now;
}

void EditBox::OnKillFocus() {
    focused = 0;
    lastBlink = 0;
}

void EditBox::OnLButtonDown(int) {
    OnSetFocus();
}

void EditBox::Append(const char* bytes, std::size_t n) {
    // A two-byte character goes in whole or not at all: half of one would be sent as chat.
    if (text.size() + n > maxLength) return;
    text.append(bytes, n);
    Refresh();
}

void EditBox::OnChar(int k, int) {
    // Backspace. For "a" followed by a two-byte character, i goes 0, 1, 3 and last ends at 1, so
    // both bytes of that character are removed.
    if (k == 8) {
        pendingLead_ = -1;
        if (text.empty()) return;
        // Walk from the start: only so is the last character's length known.
        std::size_t i = 0, last = 0;
        while (i < text.size()) {
            last = i;
            // A high byte that is the very last byte counts as one character.
            i += static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
        }
        text.resize(last);
        Refresh();
        return;
    }
    // Enter and Escape are not typed into the box; InputDispatch::Char reports Enter after this
    // returns.
    if (k == 13 || k == 27) return;
    // k packs the lead and trail bytes with the high byte first; the pair is dropped unless its
    // first byte is a lead.
    if (k > 0xFF && k <= 0xFFFF) {  // a whole two-byte character
        const char pair[2] = {static_cast<char>(k >> 8), static_cast<char>(k & 0xFF)};
        if (plat::IsBig5Lead(static_cast<unsigned char>(pair[0]))) Append(pair, 2);
        pendingLead_ = -1;
        return;
    }
    if (k <= 0 || k > 0xFF) return;
    if (pendingLead_ >= 0) {  // the trail byte of a character that came byte by byte
        const char pair[2] = {static_cast<char>(pendingLead_), static_cast<char>(k)};
        pendingLead_ = -1;
        // A trail below 0x40 drops the lead, and the byte is then handled on its own below.
        if (k >= 0x40) return Append(pair, 2);
    }
    if (plat::IsBig5Lead(static_cast<unsigned char>(k))) {
        // A lone lead byte waits for the next character.
        pendingLead_ = k;
        return;
    }
    const char one = static_cast<char>(k);
    Append(&one, 1);
}

bool EditBox::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    if (!textImage || !caretImage) return true;
    const int textW = textImage->Width(), dispW = caretImage->Width();
    int sx = 0, textShown = textW, dispShown = dispW;
    // With textW 120, dispW 128 and viewWidth 100, sx is 28, the caret image shows 100 pixels and
    // the text image 92, and both end at their right edge.
    if (dispW >= viewWidth) {  // the right end is shown
        sx = dispW - viewWidth;
        dispShown = viewWidth;
        textShown = textW - dispW + viewWidth;
    }
    bool caret = false;
    if (focused) {
        now = plat::NowMs();
        // The caret flips every kBlinkMs, checked only when the box is drawn; an unfocused box
        // never shows it.
        if (now - lastBlink >= kBlinkMs) {
            lastBlink = now;
            caretOn = !caretOn;
        }
        caret = caretOn;
    }
    if (caret)
        Blit(target, caretImage.get(), screenX, screenY, sx, 0, dispShown, caretImage->Height());
    else if (textImage->Picture())
        Blit(target, textImage.get(), screenX, screenY, sx, 0, textShown, textImage->Height());
    return true;
}

Element* EditBox::HitTest(int x, int y) {
    // With preciseHit 0, as the constructor sets it, the box is never hit here.
    if (!preciseHit) return nullptr;
    return screenX <= x && x <= screenX + width && screenY <= y && y <= screenY + height ? this
                                                                                         : nullptr;
}
