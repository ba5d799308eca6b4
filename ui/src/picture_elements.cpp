/*
 * Builds the picture elements: a still picture, two sprites that step through frames stacked in
 * one image, a set of items clipped one by one to an area, and a digit counter. Each Create sets
 * rect, origin and the source rectangle, then calls UpdatePosition to derive the screen and source
 * coordinates, and only then sets visibility. Draw blits from those derived fields. An image
 * passed in is shared through ShareImage, while an image loaded here from a file or a wad is
 * handed over through TakeImage. BuildFrames fills the per-frame position and source tables that
 * the two frame sprites index in UpdatePosition.
 */
#include "ui/picture_elements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "picture/wad.h"
#include "ui/image.h"

namespace {

// True only for a non-null image whose picture is present; the create and draw paths use it to
// refuse an image with nothing to blit.
bool HasPicture(const Image* image) {
    return image && image->Picture();
}

// The image must be non-null.
Rect WholeImage(const Image* image) {
    return Rect{0, 0, image->Width(), image->Height()};
}

// A name the wad cannot size (SizeOf below zero) counts as absent, which sends CreateFromWad to
// the file system.
bool WadHolds(WadFile* wad, const char* name) {
    return wad && wad->IsOpen() && wad->SizeOf(name) >= 0;
}

}  // namespace

// ---- Picture ----

Picture::Picture() {
    kind = 32;
    enabled = 0;
    preciseHit = 0;
    ownsImage = 0;
}

bool Picture::Finish(int newId, const Rect* r, const Point* o, const Rect* src, bool show) {
    // With no r the rect is the whole image, so image must already be set when this runs.
    rect = r ? *r : WholeImage(image);
    origin = o ? *o : Point{};
    // The default source is the rect's own size from the image's top-left corner, e.g. rect
    // 10,20,110,70 gives source 0,0,100,50.
    srcRect = src ? *src : Rect{0, 0, rect.Width(), rect.Height()};
    // UpdatePosition reads rect, origin and srcRect, so it has to come after all three are set.
    UpdatePosition();
    visible = show ? 1 : 0;
    id = newId;
    return true;
}

bool Picture::Create(int newId, const Rect* r, const Point* o, Image* img, const Rect* src,
                     bool show) {
    if (!HasPicture(img)) return false;
    ShareImage(img);
    return Finish(newId, r, o, src, show);
}

bool Picture::CreateFromFile(int newId, const Rect* r, const Point* o, const char* colourPath,
                             const char* alphaPath, const Rect* src, bool show) {
    if (!colourPath) return false;
    auto img = std::make_unique<Image>();
    // On failure the unique_ptr frees the new image and the element keeps whatever image it had.
    if (!img->LoadAlphaFiles(colourPath, alphaPath, 0, 31, 1)) return false;
    TakeImage(img.release());
    // Unlike Create, a missing source here defaults to the whole image, not to the rect's size.
    const Rect whole = WholeImage(image);
    return Finish(newId, r ? r : &whole, o, src ? src : &whole, show);
}

bool Picture::CreateFromWad(int newId, const Rect* r, const Point* o, WadFile* wad,
                            const char* colourName, const char* alphaName, const Rect* src,
                            bool show) {
    if (!colourName) return false;
    // A null or closed wad, or one that lacks the name, makes colourName be loaded as a file path.
    if (!WadHolds(wad, colourName))
        return CreateFromFile(newId, r, o, colourName, alphaName, src, show);
    auto img = std::make_unique<Image>();
    if (!img->LoadFromWadKeyed(wad, colourName, alphaName, 0, 31, 1)) return false;
    TakeImage(img.release());
    const Rect whole = WholeImage(image);
    return Finish(newId, r ? r : &whole, o, src ? src : &whole, show);
}

bool Picture::CreateEmpty(int newId, const Rect* r, const Point* o) {
    // An empty picture has no image and an empty source, and stays hidden until SetImage gives it
    // one.
    ShareImage(nullptr);
    rect = r ? *r : Rect{};
    origin = o ? *o : Point{};
    srcRect = Rect{};
    UpdatePosition();
    visible = 0;
    id = newId;
    return true;
}

bool Picture::SetImage(Image* img, const Rect* src) {
    if (!img) return false;
    ShareImage(img);
    // SetImage also makes the picture visible; SetImageOnly leaves source, position and visibility
    // as they were.
    srcRect = src ? *src : WholeImage(img);
    UpdatePosition();
    visible = 1;
    return true;
}

bool Picture::SetImageOnly(Image* img) {
    if (!img) return false;
    ShareImage(img);
    return true;
}

void Picture::Clear() {
    // Rect and id are kept, so SetImage can fill the same place again.
    ShareImage(nullptr);
    visible = 0;
}

bool Picture::Draw(const DrawTarget& target) {
    // With no picture nothing is drawn and false is returned.
    if (!HasPicture(image)) return false;
    return Blit(target, image, screenX, screenY, srcX, srcY, srcW, srcH);
}

// ---- StripSprite ----

void StripSprite::BuildFrames(int count, int fh, Point pos) {
    // Every frame shares one position and differs only in source y: with fh 16 and count 3 the
    // sources are y 0, 16 and 32.
    framePos.assign(count, pos);
    frameSrc.resize(count);
    for (int i = 0; i < count; ++i)
        frameSrc[i] = Point{0, i * fh};
}

bool StripSprite::Draw(const DrawTarget& target) {
    // Only the target is checked; the image is not.
    if (!target.pixels) return false;
    Blit(target, image, screenX, screenY, srcX, srcY, srcW, srcH);
    return true;
}

bool StripSprite::PtIn(int x, int y) {
    if (!enabled) return false;
    // Both edges count: with screenX 100 and srcW 20, x from 100 to 120 is accepted.
    return screenX <= x && x <= screenX + srcW && screenY <= y && y <= screenY + srcH;
}

Element* StripSprite::HitTest(int x, int y) {
    if (!image) return nullptr;
    // The pixel test runs only when this sprite has an image.
    return PixelHits(x, y) ? this : nullptr;
}

// ---- AnimaSprite ----

AnimaSprite::AnimaSprite() {
    kind = 63;
    // The sprite stays out of hit tests until Create gives it a nonzero id.
    enabled = 0;
}

bool AnimaSprite::Create(int newId, const Rect* r, const Point* o, Image* img, int fh, bool show) {
    if (!HasPicture(img)) return false;
    // A frame height from a script that gives no whole frame would divide by zero or index
    // past the frame tables.
    if (fh <= 0 || img->Height() / fh < 1) return false;
    ShareImage(img);
    id = newId;
    // Id 0 leaves the sprite disabled, so PtIn refuses every point and Panel::HitTest skips it.
    enabled = newId != 0;
    frameHeight = fh;
    // Integer division drops a partial frame: height 50 with fh 16 gives 3 frames, and the last 2
    // rows are never shown.
    frameCount = img->Height() / fh;
    frame = 0;
    rect = r ? *r : Rect{0, 0, img->Width(), fh};
    origin = o ? *o : Point{};
    srcRect = Rect{0, 0, img->Width(), fh};
    // Frame positions are the rect's corner; the base point is added later in UpdatePosition.
    BuildFrames(frameCount, fh, Point{rect.left, rect.top});
    UpdatePosition();
    visible = show ? 1 : 0;
    return true;
}

int AnimaSprite::NextFrame() {
    // The frame wraps: with 3 frames it goes 0, 1, 2, 0.
    frame = frame + 1 < frameCount ? frame + 1 : 0;
    UpdatePosition();
    // Returns the 1-based number of the frame now shown.
    return frame + 1;
}

void AnimaSprite::UpdatePosition() {
    // A frame out of range goes back to 0, so the table lookups below stay in bounds.
    if (frame < 0 || frame >= frameCount) frame = 0;
    const Point base = BasePoint();
    const Point pos = frameCount > 0 ? framePos[frame] : Point{rect.left, rect.top};
    const Point src = frameCount > 0 ? frameSrc[frame] : Point{};
    screenX = ToCoord(static_cast<long long>(base.x) + pos.x);
    screenY = ToCoord(static_cast<long long>(base.y) + pos.y);
    width = ToCoord(rect.Width());
    height = ToCoord(rect.Height());
    // Source is srcRect's corner plus the frame's offset, e.g. frame 2 with fh 16 reads from
    // srcRect.top + 32.
    srcX = ToCoord(static_cast<long long>(srcRect.left) + src.x);
    srcY = ToCoord(static_cast<long long>(srcRect.top) + src.y);
    srcW = ToCoord(srcRect.Width());
    srcH = ToCoord(srcRect.Height());
    CutAtScreenEdge();
}

// ---- FrameSprite ----

FrameSprite::FrameSprite() {
    kind = 0;
    enabled = 0;
    ownsImage = 0;
}

bool FrameSprite::Create(int newId, const Rect* sr, Image* img, const Rect* src, int fh,
                         bool show) {
    // A non-empty screen rect is required here; the frames are drawn at its corner.
    if (!HasPicture(img) || !sr || sr->IsEmpty()) return false;
    const Rect source = src ? *src : Rect{0, 0, img->Width(), fh};
    // With src, frames are counted only within its height: src height 64 and fh 16 give 4 frames.
    const int span = src ? src->Height() : img->Height();
    if (fh <= 0 || span / fh < 1) return false;
    ShareImage(img);
    id = newId;
    enabled = newId != 0;
    screenRect = *sr;
    srcRect = source;
    frameHeight = fh;
    frameCount = span / fh;
    frame = 0;
    // Zero positions put every frame at screenRect's corner; no origin or base point is added.
    BuildFrames(frameCount, fh, Point{});
    UpdatePosition();
    visible = show ? 1 : 0;
    return true;
}

void FrameSprite::UpdatePosition() {
    if (frame < 0 || frame >= frameCount) frame = 0;
    const Point pos = frameCount > 0 ? framePos[frame] : Point{};
    const Point src = frameCount > 0 ? frameSrc[frame] : Point{};
    screenX = ToCoord(static_cast<long long>(screenRect.left) + pos.x);
    screenY = ToCoord(static_cast<long long>(screenRect.top) + pos.y);
    width = ToCoord(screenRect.Width());
    height = ToCoord(screenRect.Height());
    srcX = ToCoord(static_cast<long long>(srcRect.left) + src.x);
    srcY = ToCoord(static_cast<long long>(srcRect.top) + src.y);
    srcW = ToCoord(srcRect.Width());
    srcH = ToCoord(srcRect.Height());
}

// ---- SpriteSet ----

SpriteSet::SpriteSet() {
    kind = 32;
    preciseHit = 0;
    ownsImage = 0;
}

SpriteSet::~SpriteSet() = default;

bool SpriteSet::Create(int newId, const Rect* r, const Point* o, const Rect* a) {
    ShareImage(nullptr);
    id = newId;
    // The rect also serves as the source unless a non-empty area replaces it below.
    if (r && !r->IsEmpty()) rect = srcRect = *r;
    if (o) origin = *o;
    // A non-empty area is the window the items are clipped to; the source then takes its size.
    if (a && !a->IsEmpty()) {
        area = *a;
        srcRect = Rect{0, 0, a->Width(), a->Height()};
    }
    visible = 0;
    return true;
}

bool SpriteSet::Add(int itemId, const PicBitmap* colour, const PicBitmap* alpha, const Point* pos,
                    int frames) {
    // Both bitmaps are needed: the picture is made from the colours and the alpha together.
    if (!colour || !alpha) return false;
    auto image = std::make_shared<Image>();
    // If loading fails nothing is added.
    if (!image->LoadFromBitmaps(colour, alpha)) return false;
    Place(std::move(image), itemId, pos, frames);
    return true;
}

bool SpriteSet::AddSharedItem(int itemId, std::shared_ptr<Image> image, const Point* pos,
                              int frames) {
    if (!image || image->Width() <= 0 || frames < 0) return false;
    Place(std::move(image), itemId, pos, frames);
    return true;
}

void SpriteSet::Place(std::shared_ptr<Image> image, int itemId, const Point* pos, int frames) {
    auto item = std::make_unique<Item>();
    item->image = std::move(image);
    item->itemId = itemId;
    if (pos) item->itemX = pos->x, item->itemY = pos->y;
    item->frameCount = frames;  // 0 for a still item
    // Each frame is an equal slice of the width: a 96-wide strip with 4 frames gives 24, and Draw
    // adds frame times that to srcX.
    item->frameStride = frames > 0 ? item->image->Width() / frames : 0;
    ClipItem(*item);
    items_.push_back(std::move(item));
}

bool SpriteSet::AddItem(int itemId, const PicBitmap* colour, const PicBitmap* alpha,
                        const Point* pos) {
    return Add(itemId, colour, alpha, pos, 0);
}

bool SpriteSet::AddAnimatedItem(int itemId, const PicBitmap* colour, const PicBitmap* alpha,
                                const Point* pos, int frames) {
    // Without this a frame count of 0 would be taken for a still item.
    if (frames < 1) return false;  // the frame width divides by it
    return Add(itemId, colour, alpha, pos, frames);
}

void SpriteSet::ClipItem(Item& item) const {
    const Point base = BasePoint();
    const int picW = item.image->Width(), picH = item.image->Height();
    // An animated item is clipped as one frame's width, not the whole strip.
    const int fullW = item.frameCount > 0 ? item.frameStride : picW;
    const int fullH = picH;
    const int L = area.left, T = area.top, R = area.right, B = area.bottom;

    // An item right of the area's left edge is placed by its distance from that edge; one at or
    // left of it goes to rect.left and its cut-off part is skipped through srcX. Area left 50 and
    // item x 80 give base.x + rect.left + 30 + moveX.
    item.destX =
        SaturateInt(static_cast<long long>(base.x) + rect.left +
                    (item.itemX > L ? static_cast<long long>(item.itemX) - L : 0) + item.moveX);
    item.destY =
        SaturateInt(static_cast<long long>(base.y) + rect.top +
                    (item.itemY > T ? static_cast<long long>(item.itemY) - T : 0) + item.moveY);

    int w = fullW, h = fullH;
    if (item.itemX > L) {
        item.srcX = 0;
        if (item.itemX + w > R) w = R - item.itemX;
    } else {
        // Area left 50, item x 30 and width 40 give srcX 20 and w = min(20, R - L).
        item.srcX = L - item.itemX;
        w = std::min(w - item.srcX, R - L);
        // An item lying wholly left of the area gets a negative w, which the clamp below turns
        // into 0.
        if (item.srcX > picW) item.srcX = 0;
    }
    if (item.itemY > T) {
        item.srcY = 0;
        if (item.itemY + h > B) h = B - item.itemY;
    } else {
        item.srcY = T - item.itemY;
        h = std::min(h - item.srcY, B - T);
        if (item.srcY > picH) item.srcY = 0;
    }
    // A width or height of 0 marks an item cut away wholly; Draw skips it.
    item.width = std::max(w, 0);
    item.height = std::max(h, 0);
}

bool SpriteSet::Remove(int itemId) {
    // Only the first item with that id goes, and true is returned even if none matched.
    auto it = std::find_if(items_.begin(), items_.end(),
                           [itemId](const auto& i) { return i->itemId == itemId; });
    if (it != items_.end()) items_.erase(it);
    return true;
}

bool SpriteSet::MoveItem(int itemId, int dx, int dy) {
    // Only the first matching item moves; the offsets add up over calls and ClipItem adds them to
    // the destination.
    for (auto& i : items_)
        if (i->itemId == itemId) {
            // Kept apart from the clip, which every placement computes again.
            i->moveX = SaturateInt(static_cast<long long>(i->moveX) + dx);
            i->moveY = SaturateInt(static_cast<long long>(i->moveY) + dy);
            ClipItem(*i);
            break;
        }
    return true;
}

void SpriteSet::SetFrame(int itemId, int f) {
    for (auto& i : items_)
        if (i->itemId == itemId) {
            // A frame out of range is ignored; a still item has frameCount 0, so its frame never
            // changes.
            if (f >= 0 && f < i->frameCount && f != i->frame) i->frame = f;
            return;
        }
}

void SpriteSet::SetArea(int x, int y, int w, int h) {
    // An empty size leaves the area as it was, but the items are still clipped again.
    const Rect a = Rect::FromSize(x, y, w, h);
    if (!a.IsEmpty()) {
        area = a;
        srcRect = Rect{0, 0, w, h};
    }
    UpdatePosition();
}

void SpriteSet::SetRect(int x, int y, int w, int h) {
    const Rect r = Rect::FromSize(x, y, w, h);
    if (!r.IsEmpty()) rect = r;
    UpdatePosition();
}

void SpriteSet::UpdatePosition() {
    PlaceOnScreen();
    // Each item's destination depends on the set's rect and area, so all of them are clipped
    // again.
    for (auto& i : items_)
        ClipItem(*i);
}

bool SpriteSet::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    // An item cut away wholly is not drawn: a picture made on its first use is not made for it.
    for (const auto& i : items_)
        if (i->width > 0 && i->height > 0 && i->image->Picture())
            Blit(target, i->image.get(), i->destX, i->destY, i->srcX + i->frame * i->frameStride,
                 i->srcY, i->width, i->height);
    return true;
}

void SpriteSet::Clear() {
    // Only the items go; area, rect and visibility stay.
    items_.clear();
}

// ---- NumberBox ----

NumberBox::NumberBox() {
    kind = 32;
    enabled = 0;
    ownsImage = 0;
}

bool NumberBox::Create(int newId, const Rect* r, const Point* o, Image* img, int v, int s, int a,
                       bool show) {
    if (!HasPicture(img)) return false;
    ShareImage(img);
    id = newId;
    rect = r ? *r : WholeImage(img);
    origin = o ? *o : Point{};
    // The image is ten cells of equal width, digit d at x = d * cellWidth: 120 wide gives cells of
    // 12.
    cellWidth = img->Width() / 10;
    cellHeight = img->Height();
    spacing = s < 0 ? 0 : s;
    // An align other than 0 or 1 becomes 0; 1 right-aligns through startOffset.
    align = (a == 0 || a == 1) ? a : 0;
    SetNumber(v < 0 ? 0 : v);
    visible = show ? 1 : 0;
    return true;
}

void NumberBox::SetNumber(int v) {
    value = v;
    // |v| in 64 bits: the magnitude of the lowest int does not fit an int.
    const long long magnitude = std::llabs(static_cast<long long>(v));
    // The pad width is held within 0 to kMaxDigits.
    const int pad = std::clamp(padWidth, 0, kMaxDigits);
    char text[32];
    // With zero padding, 42 and pad 4 give "0042".
    if (flags & kPadZeros)
        std::snprintf(text, sizeof text, "%0*lld", pad, magnitude);
    else
        std::snprintf(text, sizeof text, "%lld", magnitude);
    digits.clear();
    // Copying stops at the first character that is not a digit or at kMaxDigits digits; the
    // magnitude carries no sign.
    for (const char* c = text; *c >= '0' && *c <= '9' && digits.size() < kMaxDigits; ++c)
        digits.push_back(*c);
    // This recomputes startOffset for the new number of digits.
    UpdatePosition();
}

void NumberBox::SetSpacing(int s) {
    spacing = s;
    // Only startOffset is recomputed; the screen position stays.
    startOffset = StartOffset();
}

void NumberBox::SetAlign(int a) {
    if (a == 0 || a == 1) align = a;
}

void NumberBox::SetFlags(int f) {
    // The flags apply from the next SetNumber; the shown digits do not change.
    flags = static_cast<std::uint16_t>(f);
}

void NumberBox::UpdatePosition() {
    PlaceOnScreen();
    startOffset = StartOffset();
}

// Where a right-aligned number starts in the box. The spacing comes from a script and may be
// any int: the cell's advance and the digits' run are taken wide.
long long NumberBox::Advance() const {
    return static_cast<long long>(cellWidth) + spacing;
}

int NumberBox::StartOffset() const {
    // Box width 100, 3 digits and an advance of 14 give 58; it goes below zero when the digits are
    // wider than the box.
    return SaturateInt(rect.Width() - static_cast<long long>(digits.size()) * Advance());
}

bool NumberBox::Draw(const DrawTarget& target) {
    if (!target.pixels) return false;
    // No picture or a zero cell width draws nothing yet returns true; only a missing target
    // returns false.
    if (!HasPicture(image) || cellWidth <= 0) return true;
    const int start = align == 1 ? startOffset : 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        const int x = SaturateInt(static_cast<long long>(screenX) + start +
                                  static_cast<long long>(i) * Advance());
        // Digit 7 with a cell width of 12 reads from source x 84.
        Blit(target, image, x, screenY, d * cellWidth, 0, cellWidth, cellHeight);
    }
    return true;
}
