/*
 * Keeps an element's layout rect relative to a base point, which is its own origin or the parent's
 * when relative. From it the code derives a 16-bit clamped screen position and size, and a source
 * window into the element's image. UpdatePosition recomputes both and, in Table form, cuts the
 * source window at the screen edge. Hit testing checks the image pixel under the point. The engine
 * form is a process-wide atomic that elements and dialogs read when they are constructed.
 */
#include "ui/element.h"

#include <algorithm>
#include <atomic>

#include "ui/image.h"

namespace {
std::atomic<EngineForm> g_form{EngineForm::Table};
}

void SetEngineForm(EngineForm form) {
    g_form = form;
}

EngineForm GetEngineForm() {
    return g_form;
}

std::int16_t ToCoord(long long v) {
    // Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
    return static_cast<std::int16_t>(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
}

Element::Element() : edgeCut(GetEngineForm() == EngineForm::Table ? 1 : 0) {}

Element::~Element() = default;

bool Element::Init(const Rect* r, const Point* o) {
    rect = r ? *r : Rect{};
    origin = o ? *o : Point{};
    return true;
}

void Element::Show() {
    visible = 1;
}

void Element::Hide() {
    visible = 0;
}

void Element::SetRect(int x, int y, int w, int h) {
    rect = Rect::FromSize(x, y, w, h);
    PlaceOnScreen();
}

void Element::SetSrcRect(int x, int y, int w, int h) {
    srcRect = Rect::FromSize(x, y, w, h);
    srcX = ToCoord(x);
    srcY = ToCoord(y);
    srcW = ToCoord(w);
    srcH = ToCoord(h);
}

void Element::Move(int x, int y) {
    origin = Point{x, y};
    PlaceOnScreen();
}

Point Element::BasePoint() const {
    return relative && parentOrigin ? *parentOrigin : origin;
}

void Element::PlaceOnScreen() {
    PlaceOnScreen(0, 0);
}

void Element::PlaceOnScreen(int dx, int dy) {
    const Point base = BasePoint();
    // The sum is taken in long long so that large ints cannot overflow before ToCoord clamps them.
    screenX = ToCoord(static_cast<long long>(base.x) + rect.left + dx);
    screenY = ToCoord(static_cast<long long>(base.y) + rect.top + dy);
    width = ToCoord(rect.Width());
    height = ToCoord(rect.Height());
}

void Element::CutAtScreenEdge() {
    // 799 and 599, not 800 and 600: the last column and row stay the background's.
    if (edgeCut) {
        // With screenX 700 and srcW 150, srcW shrinks to kScreenCutX - 700, which is 99 at the 799
        // edge.
        if (screenX + srcW > kScreenCutX) srcW = ToCoord(kScreenCutX - screenX);
        if (screenY + srcH > kScreenCutY) srcH = ToCoord(kScreenCutY - screenY);
    }
    // An element placed past the edge would get a negative size; it is drawn as nothing instead.
    if (srcW < 0) srcW = 0;
    if (srcH < 0) srcH = 0;
}

void Element::UpdatePosition() {
    PlaceOnScreen();
    srcX = ToCoord(srcRect.left);
    srcY = ToCoord(srcRect.top);
    srcW = ToCoord(srcRect.Width());
    srcH = ToCoord(srcRect.Height());
    CutAtScreenEdge();
}

bool Element::Draw(const DrawTarget&) {
    return true;
}

bool Element::PtIn(int x, int y) {
    // Both ends are inclusive, so the hit area is width + 1 pixels across.
    return screenX <= x && x <= screenX + width && screenY <= y && y <= screenY + height;
}

Element* Element::HitTest(int x, int y) {
    // Without an image an element is never hit, whatever its rectangle.
    if (!enabled || !image) return nullptr;
    return PixelHits(x, y) ? this : nullptr;
}

bool Element::PixelHits(int x, int y) const {
    // The point is moved into image coordinates: its offset from the screen position plus the
    // source window's corner.
    return image->PtInPixel(SaturateInt(static_cast<long long>(srcRect.left) + x - screenX),
                            SaturateInt(static_cast<long long>(srcRect.top) + y - screenY));
}

void Element::OnMouseOver() {}
void Element::OnLButtonDown(int) {}
void Element::OnLButtonUp(int) {}
void Element::Reserved13() {}
void Element::OnSetFocus() {}
void Element::OnKillFocus() {}
void Element::OnMouseLeave() {}
void Element::Reserved17() {}
void Element::Disable() {}
void Element::OnChar(int, int) {}

void Element::SetAlpha(int a) {
    // Values outside 0..255 are ignored and the previous alpha stays.
    if (a >= 0 && a <= 255) alpha = a;
}

void Element::SetPosition(int x, int y) {
    const int w = rect.Width(), h = rect.Height();
    rect = Rect::FromSize(x, y, w, h);
    PlaceOnScreen();
}

bool Element::Blit(const DrawTarget& target, const Image* img, int dx, int dy, int sx, int sy,
                   int w, int h) const {
    // true only means both were usable; DrawImageClipped may still cut the draw to nothing.
    if (!target.pixels || target.pitchBytes <= 0) return false;
    if (!img || !img->Picture()) return false;
    DrawImageClipped(target, img, dx, dy, sx, sy, w, h, alpha);
    return true;
}

void Element::TakeImage(Image* img) {
    // The element owns img from here; a later ShareImage or TakeImage releases it through
    // ownedImage_.
    ownedImage_.Assign(img);
    image = img;
    ownsImage = img ? 1 : 0;
}

void Element::ShareImage(Image* img) {
    if (img && img == ownedImage_.Get()) return;  // already held, and owned
    // Any image this element owned is dropped first, so the new one is only borrowed.
    ownedImage_.Reset();
    image = img;
    ownsImage = 0;
}
