#include "ui/image.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "picture/blit.h"
#include "picture/bmp.h"
#include "picture/rle.h"
#include "picture/text.h"
#include "picture/wad.h"
#include "plat/files.h"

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

// ---- Decoded pictures kept across loads ----

// A kept picture: its block (never changed once made), shared by every image that loads it.
struct Decoded {
    std::unique_ptr<SPic16_, Image::PicFree> block;
    int byteSize = 0;
    std::vector<std::uint8_t> mask;
};

struct KeptPictures {
    bool on = false;
    std::unordered_map<std::string, Decoded> byKey;
};

KeptPictures& Kept() {
    static KeptPictures kept;
    return kept;
}

// A key names how a picture is made: the loader, its options and its inputs: bytes in memory by
// their size and a 64-bit hash, a file by its path, size and time of change, an archive's entry
// by the archive's file and the entry's name.
void AddNumber(std::string& key, long long v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string KeyOf(char loader, std::initializer_list<int> options) {
    std::string key;
    key.reserve(128);  // the options, a file's or an archive's identity and a short name
    key += loader;
    for (int o : options)
        AddNumber(key, o);
    return key;
}

void AddBytes(std::string& key, std::span<const std::uint8_t> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    AddNumber(key, static_cast<long long>(bytes.size()));
    AddNumber(key, static_cast<long long>(std::hash<std::string_view>{}(view)));
}

// A file by its path, size and time of change; false when it is not there (nothing is kept for
// it then).
bool AddFile(std::string& key, std::string_view path) {
    struct stat st;
    const std::string resolved = plat::ResolvePath(path);
    if (stat(resolved.c_str(), &st) != 0) return false;
    AddNumber(key, static_cast<long long>(resolved.size()));
    key += resolved;
    for (long long n :
         {static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino),
          static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)})
        AddNumber(key, n);
    return true;
}

// An archive's entries by the archive's file as it was opened and their names.
void AddEntries(std::string& key, const WadFile& wad, std::initializer_list<const char*> names) {
    for (std::int64_t n : wad.Stamp())
        AddNumber(key, n);
    for (const char* name : names) {
        AddNumber(key, static_cast<long long>(std::strlen(name)));
        key += name;
    }
}

}  // namespace

void KeepDecodedPictures(bool on) {
    Kept().on = on;
    if (!on) Kept().byKey.clear();
}

template <typename Decode>
bool Image::TakeDecoded(const std::string& key, Decode decode, int maskThreshold, int convert) {
    KeptPictures& kept = Kept();
    if (!kept.on || key.empty()) {
        int size = 0;
        SPic16_* pic = decode(&size);
        return TakePicture(pic, size, maskThreshold, convert);
    }
    auto it = kept.byKey.find(key);
    if (it == kept.byKey.end()) {
        Image made;
        int size = 0;
        SPic16_* pic = decode(&size);
        if (!made.TakePicture(pic, size, maskThreshold, convert)) return false;
        made.BuildMask();  // every later load shares the one made here
        it = kept.byKey.emplace(key, Decoded{std::move(made.picture_), made.byteSize_, made.mask_})
                 .first;
    }
    // The picture is the kept one, not a copy: what the library works out on its first draw
    // (the decoded spans) stays worked out for the next image that loads it.
    const Decoded& d = it->second;
    FreePicture();
    picture_.get_deleter().owns = false;
    picture_.reset(d.block.get());
    width_ = PicWidth_(d.block.get());
    height_ = PicHeight_(d.block.get());
    byteSize_ = d.byteSize;
    serial_ = ++g_serials;
    mask_ = d.mask;
    return true;
}

void Image::PicFree::operator()(SPic16_* p) const {
    if (owns) PicFree_(p);
}

// The bitmaps of a picture made on its first use.
struct Image::Pending {
    PicBitmap colour, alpha;
};

Image::Image() = default;

Image::~Image() = default;

void Image::FreePicture() {
    picture_.reset();
    pending_.reset();
    mask_.clear();
    maskThreshold_ = -1;
    width_ = height_ = byteSize_ = 0;
    serial_ = 0;
}

bool Image::TakePicture(SPic16_* pic, int byteSize, int maskThreshold, int convert) {
    FreePicture();
    if (!pic) return false;
    picture_.get_deleter().owns = true;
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
    std::string key;
    if (Kept().on) {
        key = KeyOf('k', {keyX, keyY, trim, maskThreshold, convert});
        if (!AddFile(key, path)) key.clear();
    }
    return TakeDecoded(
        key, [&](int* size) { return PicSpriteKeyAtFile_(path, keyX, keyY, trim, size); },
        maskThreshold, convert);
}

bool Image::LoadFromWad(WadFile* wad, const char* path, int keyX, int keyY, int trim,
                        int maskThreshold, int convert) {
    FreePicture();
    if (!path) return false;
    if (!WadHolds(wad, path)) return LoadFile(path, keyX, keyY, trim, maskThreshold, convert);
    std::string key;
    if (Kept().on) {
        key = KeyOf('K', {keyX, keyY, trim, maskThreshold, convert});
        AddEntries(key, *wad, {path});
    }
    return TakeDecoded(
        key, [&](int* size) { return PicSpriteKeyAt_(Entry(wad, path), keyX, keyY, trim, size); },
        maskThreshold, convert);
}

bool Image::LoadFromBuffer(std::span<const std::uint8_t> data, int keyX, int keyY, int trim,
                           int maskThreshold, int convert) {
    FreePicture();
    if (data.empty()) return false;
    std::string key;
    if (Kept().on) {
        key = KeyOf('K', {keyX, keyY, trim, maskThreshold, convert});
        AddBytes(key, data);
    }
    return TakeDecoded(
        key, [&](int* size) { return PicSpriteKeyAt_(data, keyX, keyY, trim, size); },
        maskThreshold, convert);
}

bool Image::LoadAlphaFiles(const char* colourPath, const char* alphaPath, int trim,
                           int maskThreshold, int convert) {
    FreePicture();
    if (!colourPath || !alphaPath) return false;
    std::string key;
    if (Kept().on) {
        key = KeyOf('a', {trim, maskThreshold, convert});
        if (!AddFile(key, colourPath) || !AddFile(key, alphaPath)) key.clear();
    }
    return TakeDecoded(
        key, [&](int* size) { return PicSpriteAlphaFile_(colourPath, alphaPath, trim, size); },
        maskThreshold, convert);
}

bool Image::LoadFromWadKeyed(WadFile* wad, const char* colourName, const char* alphaName, int trim,
                             int maskThreshold, int convert) {
    FreePicture();
    if (!wad || !wad->IsOpen())
        return LoadAlphaFiles(colourName, alphaName, trim, maskThreshold, convert);
    if (!colourName || !alphaName) return false;
    std::string key;
    if (Kept().on) {
        key = KeyOf('A', {trim, maskThreshold, convert});
        AddEntries(key, *wad, {colourName, alphaName});
    }
    return TakeDecoded(
        key,
        [&](int* size) -> SPic16_* {
            // The alpha bytes are copied first: reading the colour entry replaces the archive's
            // buffer.
            std::span<const std::uint8_t> alphaEntry = Entry(wad, alphaName);
            std::vector<std::uint8_t> alpha(alphaEntry.begin(), alphaEntry.end());
            std::span<const std::uint8_t> colour = Entry(wad, colourName);
            if (colour.empty()) return nullptr;
            return PicSpriteAlpha_(colour, alpha, trim, size);
        },
        maskThreshold, convert);
}

bool Image::LoadPictureFile(const char* path, int convert) {
    FreePicture();
    if (!path) return false;
    std::string key;
    if (Kept().on) {
        key = KeyOf('p', {convert});
        if (!AddFile(key, path)) key.clear();
    }
    return TakeDecoded(
        key, [&](int* size) { return PicLoadBmp_(path, size, 0); }, -1, convert);
}

bool Image::LoadPictureFromWad(WadFile* wad, const char* path, int convert) {
    FreePicture();
    if (!path) return false;
    if (!WadHolds(wad, path)) return LoadPictureFile(path, convert);
    std::string key;
    if (Kept().on) {
        key = KeyOf('P', {convert});
        AddEntries(key, *wad, {path});
    }
    return TakeDecoded(
        key, [&](int* size) { return PicLoadBmpMem_(Entry(wad, path), size, 1); }, -1, convert);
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

bool Image::LoadFromBitmapsWhenUsed(PicBitmap colour, PicBitmap alpha) {
    FreePicture();
    const auto whole = [](const PicBitmap& b) {
        return b.width > 0 && b.height > 0 && b.width <= 0xFFFF && b.height <= 0xFFFF &&
               static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height) <=
                   kPicMaxPixels &&
               b.pixels.size() == static_cast<std::size_t>(b.width) * b.height;
    };
    if (!whole(colour) || !whole(alpha) || colour.width != alpha.width ||
        colour.height != alpha.height)
        return false;
    width_ = colour.width;
    height_ = colour.height;
    serial_ = ++g_serials;
    pending_ = std::make_unique<Pending>(Pending{std::move(colour), std::move(alpha)});
    return true;
}

void Image::MakePending() const {
    const std::unique_ptr<Pending> pending = std::move(pending_);
    int size = 0;
    SPic16_* pic = PicSpriteFromBitmaps_(&pending->colour, &pending->alpha, &size);
    if (!pic) return;
    if (size <= 0) {
        PicFree_(pic);
        return;
    }
    PicConvertTo555_(pic);
    picture_.get_deleter().owns = true;
    picture_.reset(pic);
    byteSize_ = size;
}

bool Image::PtInPixel(int x, int y) const {
    if (!Picture()) return false;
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
