#include "ui/image.h"

#include <atomic>
#include <vector>

#include "picture/blit.h"
#include "picture/bmp.h"
#include "picture/rle.h"
#include "picture/text.h"
#include "picture/wad.h"

namespace {

bool WadHolds(WadFile* wad, const char* name) {
    return wad && wad->IsOpen() && wad->SizeOf(name) >= 0;
}

// The entry's bytes, read through the archive's buffer (valid until its next ReadRaw).
std::atomic<std::uint64_t> g_serials{0};

std::span<const std::uint8_t> Entry(WadFile* wad, const char* name) {
    const int size = wad->SizeOf(name);
    const std::uint8_t* bytes = size >= 0 ? wad->ReadRaw(name) : nullptr;
    if (!bytes) return {};
    return {bytes, static_cast<std::size_t>(size)};
}

}  // namespace

void Image::PicFree::operator()(SPic16_* p) const {
    PicFree_(p);
}

Image::Image() = default;

Image::~Image() = default;

void Image::FreePicture() {
    picture_.reset();
    mask_.clear();
    maskThreshold_ = -1;
    width_ = height_ = byteSize_ = 0;
    serial_ = 0;
}

bool Image::TakePicture(SPic16_* pic, int byteSize, int maskThreshold, int convert) {
    FreePicture();
    if (!pic) return false;
    picture_.reset(pic);
    if (byteSize <= 0) {
        FreePicture();
        return false;
    }
    if (convert == 1) PicConvertTo555_(pic);
    width_ = PicWidth_(pic);
    height_ = PicHeight_(pic);
    byteSize_ = byteSize;
    serial_ = ++g_serials;
    // Only run-length sprites get a mask; any other picture is hit on its whole rectangle.
    if (maskThreshold >= 0 && PicKind_(pic) == PIC_8RLE) maskThreshold_ = maskThreshold;
    return true;
}

void Image::BuildMask() const {
    if (maskThreshold_ < 0) return;
    const SPic16_* pic = picture_.get();
    mask_.resize(static_cast<std::size_t>(PicMaskSize_(pic)));
    if (mask_.empty() || !PicMakeMask_(pic, mask_.data(), maskThreshold_)) mask_.clear();
    maskThreshold_ = -1;
}

bool Image::MakeBlank(int w, int h) {
    FreePicture();
    SPic16_* pic = PicNew16_(w, h);
    if (!pic) return false;
    std::uint16_t* px = PicPixels16_(pic);
    std::fill(px, px + static_cast<std::size_t>(w) * h, std::uint16_t{0});
    return TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), -1, 0);
}

bool Image::LoadFile(const char* path, int keyX, int keyY, int trim, int maskThreshold,
                     int convert) {
    FreePicture();
    if (!path) return false;
    int size = 0;
    SPic16_* pic = PicSpriteKeyAtFile_(path, keyX, keyY, trim, &size);
    return TakePicture(pic, size, maskThreshold, convert);
}

bool Image::LoadFromWad(WadFile* wad, const char* path, int keyX, int keyY, int trim,
                        int maskThreshold, int convert) {
    FreePicture();
    if (!path) return false;
    if (!WadHolds(wad, path)) return LoadFile(path, keyX, keyY, trim, maskThreshold, convert);
    return LoadFromBuffer(Entry(wad, path), keyX, keyY, trim, maskThreshold, convert);
}

bool Image::LoadFromBuffer(std::span<const std::uint8_t> data, int keyX, int keyY, int trim,
                           int maskThreshold, int convert) {
    FreePicture();
    if (data.empty()) return false;
    int size = 0;
    SPic16_* pic = PicSpriteKeyAt_(data, keyX, keyY, trim, &size);
    return TakePicture(pic, size, maskThreshold, convert);
}

bool Image::LoadAlphaFiles(const char* colourPath, const char* alphaPath, int trim,
                           int maskThreshold, int convert) {
    FreePicture();
    if (!colourPath || !alphaPath) return false;
    int size = 0;
    SPic16_* pic = PicSpriteAlphaFile_(colourPath, alphaPath, trim, &size);
    return TakePicture(pic, size, maskThreshold, convert);
}

bool Image::LoadFromWadKeyed(WadFile* wad, const char* colourName, const char* alphaName, int trim,
                             int maskThreshold, int convert) {
    FreePicture();
    if (!wad || !wad->IsOpen())
        return LoadAlphaFiles(colourName, alphaName, trim, maskThreshold, convert);
    if (!colourName || !alphaName) return false;
    // The alpha bytes are copied first: reading the colour entry replaces the archive's buffer.
    std::span<const std::uint8_t> alphaEntry = Entry(wad, alphaName);
    std::vector<std::uint8_t> alpha(alphaEntry.begin(), alphaEntry.end());
    std::span<const std::uint8_t> colour = Entry(wad, colourName);
    if (colour.empty()) return false;
    int size = 0;
    SPic16_* pic = PicSpriteAlpha_(colour, alpha, trim, &size);
    return TakePicture(pic, size, maskThreshold, convert);
}

bool Image::LoadPictureFile(const char* path, int convert) {
    FreePicture();
    if (!path) return false;
    int size = 0;
    SPic16_* pic = PicLoadBmp_(path, &size, 0);
    return TakePicture(pic, size, -1, convert);
}

bool Image::LoadPictureFromWad(WadFile* wad, const char* path, int convert) {
    FreePicture();
    if (!path) return false;
    if (!WadHolds(wad, path)) return LoadPictureFile(path, convert);
    int size = 0;
    SPic16_* pic = PicLoadBmpMem_(Entry(wad, path), &size, 1);
    return TakePicture(pic, size, -1, convert);
}

bool Image::LoadFromBitmaps(const PicBitmap* colour, const PicBitmap* alpha) {
    FreePicture();
    // The alpha comes from the second bitmap pixel for pixel: both must be there, of one size.
    if (!colour || !alpha || colour->width != alpha->width || colour->height != alpha->height)
        return false;
    int size = 0;
    SPic16_* pic = PicSpriteFromBitmaps_(colour, alpha, &size);
    return TakePicture(pic, size, -1, 1);
}

bool Image::PtInPixel(int x, int y) const {
    if (!picture_) return false;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    BuildMask();
    if (mask_.empty()) return true;
    return PicMaskBit_(mask_.data(), width_, x, y) != 0;
}

void DrawPictureClipped(const DrawTarget& t, const SPic16_* pic, int dx, int dy, int sx, int sy,
                        int w, int h, int alpha) {
    if (!t.pixels || !pic || w <= 0 || h <= 0) return;
    PicDrawClipped_(pic, t.pixels, t.pitchBytes, t.width, t.height, dx, dy, sx, sy, w, h, alpha, 0);
}

void DrawImageClipped(const DrawTarget& t, const Image* img, int dx, int dy, int sx, int sy, int w,
                      int h, int alpha) {
    const SPic16_* pic = img ? img->Picture() : nullptr;
    if (!t.pixels || !pic || w <= 0 || h <= 0) return;
    if (!t.log) {
        DrawPictureClipped(t, pic, dx, dy, sx, sy, w, h, alpha);
        return;
    }
    // The pixels the draw would cover, cut as the drawing cuts them; a draw that covers
    // nothing is not noted.
    const int kind = PicKind_(pic);
    if (kind < 0 || kind >= kPicKinds) return;
    int x = dx, y = dy, u = sx, v = sy, cw = w, ch = h;
    const bool fill = kind == PIC_FILL;
    if (fill) u = v = 0;
    if (!PicClipRect_(fill ? w : PicWidth_(pic), fill ? h : PicHeight_(pic), t.width, t.height, x,
                      y, u, v, cw, ch))
        return;
    t.log->Add(
        DrawOp{pic, img->Serial(), dx, dy, sx, sy, w, h, alpha, Rect::FromSize(x, y, cw, ch)});
}

void DrawLog::Replay(const DrawTarget& t, const Rect& area) const {
    if (!t.pixels || area.IsEmpty()) return;
    // A target that starts at the area's corner: the drawing cuts every op to it.
    std::uint16_t* corner =
        t.pixels + static_cast<std::ptrdiff_t>(area.top) * (t.pitchBytes / 2) + area.left;
    for (const DrawOp& op : ops_) {
        const Rect& a = op.area;
        if (a.right <= area.left || a.left >= area.right || a.bottom <= area.top ||
            a.top >= area.bottom)
            continue;
        PicDrawClipped_(op.pic, corner, t.pitchBytes, area.Width(), area.Height(),
                        SaturateInt(static_cast<long long>(op.dx) - area.left),
                        SaturateInt(static_cast<long long>(op.dy) - area.top), op.sx, op.sy, op.w,
                        op.h, op.alpha, 0);
    }
}
