// BMP reading (files and memory), the loaders built on it, and BMP writing.
#include "picture/bmp.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "pic_internal.h"
#include "picture/rle.h"
#include "plat/trace.h"

using namespace picdetail;

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

u16 Get16(const u8* p) {
    return static_cast<u16>(p[0] | p[1] << 8);
}
u32 Get32(const u8* p) {
    return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<u32>(p[3]) << 24;
}
void Put16(std::vector<u8>& v, std::size_t at, u16 x) {
    v[at] = static_cast<u8>(x);
    v[at + 1] = static_cast<u8>(x >> 8);
}
void Put32(std::vector<u8>& v, std::size_t at, u32 x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<u8>(x >> (8 * i));
}

// Rows are padded to four bytes.
std::size_t StrideOf(int width, int bits) {
    // Rows are padded up to a multiple of four bytes, so the bit count is rounded up to whole
    // 32-bit words. For example, width 5 at 24 bits gives (120 + 31) / 32 = 4 words, which is 16
    // bytes; width 5 at 8 bits gives 8 bytes.
    return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

// BMP palette entries and 24-bit pixels store blue first, so the bytes are passed to the converter
// in reverse as red, green, blue.
u16 Bgr565(const u8* bgr) {
    return PicRgbTo565_(bgr[2], bgr[1], bgr[0]);
}

// Deleter for PicHolder, so that an early return after a failed read frees the half-built picture
// through PicFree_.
struct FreePic {
    void operator()(SPic16_* p) const { PicFree_(p); }
};
using PicHolder = std::unique_ptr<SPic16_, FreePic>;

// Bytes whose contents are written before they are read: not cleared first.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    using value_type = T;
    // The construct overload with no arguments default-initialises, so resize on a Bytes vector
    // leaves the new u8 values unset. Every user must overwrite all of them before reading.
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Bytes = std::vector<u8, UnsetAllocator<u8>>;

// A plane of 8-bit indices, top row first, with its palette as 5-6-5.
struct IndexPlane {
    // Width and height of the plane in pixels; idx holds w * h bytes, row by row.
    int w = 0, h = 0;
    Bytes idx;
    u16 palette[256] = {};
    // Kept so AlphaSprite can read alpha from the blue channel of an 8-bit alpha image.
    std::vector<u8> palette_blue;  // the blue byte of each palette entry (alpha images)
};

// Fails unless the image parses and is 8-bit. Palette entries past palette_count stay zero in both
// tables, because out's arrays start zeroed or are assigned zero.
bool PlaneFromMemory(std::span<const u8> image, IndexPlane& out) {
    BmpMemory m;
    if (!BmpParseMemory(image, m) || m.bits != 8) return false;
    out.w = m.width;
    out.h = m.height;
    out.idx.resize(Area(m.width, m.height));
    for (int y = 0; y < m.height; ++y)
        std::memcpy(&out.idx[static_cast<std::size_t>(y) * m.width], m.Row(y),
                    static_cast<std::size_t>(m.width));
    // The assign resets all 256 entries first, so entries past palette_count read as blue 0.
    out.palette_blue.assign(256, 0);
    for (int i = 0; i < m.palette_count; ++i) {
        out.palette[i] = Bgr565(m.palette + 4 * i);
        out.palette_blue[i] = m.palette[4 * i];
    }
    return true;
}

// ReadIndexRect flips the file's bottom-up rows, so idx ends up top row first, as the memory path
// gives. Fails on a non-8-bit file or a failed read.
bool PlaneFromFile(const char* path, IndexPlane& out) {
    BmpReader r;
    if (!r.Open(path) || r.Bits() != 8) return false;
    out.w = r.Width();
    out.h = r.Height();
    out.idx.resize(Area(out.w, out.h));
    if (!r.ReadIndexRect(0, 0, out.w, out.h, out.idx.data())) return false;
    r.Palette565(out.palette);
    out.palette_blue.assign(256, 0);
    // All 256 entries are read, not palette_count. Open cleared palette_ through Close, so entries
    // the file does not hold read as 0.
    for (int i = 0; i < 256; ++i)
        out.palette_blue[i] = r.PaletteBytes()[4 * i];
    return true;
}

// The bounding box of the pixels for which visible(i) holds; empty when none.
template <class F>
void Trim(int w, int h, F visible, int& x0, int& y0, int& bw, int& bh) {
    // The sentinels start inverted: left = w and right = -1. Any visible pixel pulls them in, and
    // right still below 0 afterwards means none was seen.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (visible(static_cast<std::size_t>(y) * w + x)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // With no visible pixel the box is 0 x 0 at the origin, and the crop and encode that follow
    // get a zero size.
    if (right < 0) {
        x0 = y0 = bw = bh = 0;
        return;
    }
    x0 = left;
    y0 = top;
    // The bounds are inclusive, hence the + 1. Visible pixels only at x = 3 and x = 7 give bw = 5.
    bw = right - left + 1;
    bh = bottom - top + 1;
}

// Copies bw bytes of each of rows y0 .. y0 + bh - 1, starting at column x0, from a plane w bytes
// wide. The box must lie inside the plane, as Trim's result does.
Bytes Crop(const u8* plane, int w, int x0, int y0, int bw, int bh) {
    Bytes out(Area(bw, bh));
    for (int y = 0; y < bh; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * bw],
                    &plane[static_cast<std::size_t>(y0 + y) * w + x0],
                    static_cast<std::size_t>(bw));
    return out;
}

SPic16_* KeyedSprite(IndexPlane& p, int key, int trim, int* size) {
    // key is an int so that a caller's out-of-range index gives null instead of wrapping into a
    // byte.
    if (key < 0 || key > 255) return nullptr;
    u8 k = static_cast<u8>(key);
    // Only the exact value 1 trims; any other value encodes the whole plane.
    if (trim == 1) {
        int x0, y0, bw, bh;
        Trim(
            p.w, p.h, [&](std::size_t i) { return p.idx[i] != k; }, x0, y0, bw, bh);
        // Crop builds the new vector before the assignment replaces idx, so the source data stays
        // alive during the copy.
        p.idx = Crop(p.idx.data(), p.w, x0, y0, bw, bh);
        p.w = bw;
        p.h = bh;
    }
    return PicMake8RleKeyed_(p.idx.data(), p.w, p.h, k, p.palette, size);
}

SPic16_* AlphaSprite(IndexPlane& colour, const IndexPlane& alpha_img, int trim, int* size) {
    // The colour and alpha planes must have the same size, since they are encoded pixel for pixel.
    if (colour.w != alpha_img.w || colour.h != alpha_img.h) return nullptr;
    // The alpha of a pixel is the blue of its palette entry; the encoder reads only its top
    // five bits. With the usual grey palette (entry i has blue i) those are the index's own,
    // and the index plane serves as the alpha plane.
    u8 lut[256];
    bool grey = true;
    for (int i = 0; i < 256; ++i) {
        lut[i] = static_cast<u8>(alpha_img.palette_blue[i] & 0xF8);
        // Example: entry 13 with blue 13 gives 13 & 0xF8 = 8, which equals 13 & 0xF8, so that
        // entry keeps the plane grey. One mismatch anywhere forces the remap below.
        grey = grey && lut[i] == (i & 0xF8);
    }
    const u8* alpha = alpha_img.idx.data();
    Bytes mapped;
    // Only a non-grey palette pays for a second plane; otherwise alpha points straight at the
    // alpha image's indices.
    if (!grey) {
        mapped.resize(alpha_img.idx.size());
        for (std::size_t i = 0; i < mapped.size(); ++i)
            mapped[i] = lut[alpha[i]];
        alpha = mapped.data();
    }
    if (trim == 1) {
        int x0, y0, bw, bh;
        // Alpha below 8 encodes as a zero run, so the trim box covers just the pixels that draw at
        // all.
        Trim(
            colour.w, colour.h, [&](std::size_t i) { return alpha[i] >= 8; }, x0, y0, bw, bh);
        colour.idx = Crop(colour.idx.data(), colour.w, x0, y0, bw, bh);
        // alpha may point into mapped itself; Crop finishes before mapped is replaced, and alpha
        // is repointed right after.
        mapped = Crop(alpha, colour.w, x0, y0, bw, bh);
        alpha = mapped.data();
        colour.w = bw;
        colour.h = bh;
    }
    return PicMake8RleAlpha_(colour.idx.data(), alpha, colour.w, colour.h, colour.palette, size);
}

}  // namespace

// ---- BmpReader ----
int BmpReader::Open(const char* path) {
    // Close first resets the sizes and zeroes palette_, so a failed open leaves the reader empty
    // and a short palette has zero tail entries.
    Close();
    if (!file_.Open(path)) return 0;
    long file_size = file_.SizeValue();
    u8 head[54];
    // The 54 bytes are the 14-byte file head plus the 40-byte info header. Each field below is
    // read only when that read succeeded.
    bool ok = file_size >= 54 && file_.SeekSet(0) && file_.Read(head, 54);
    u32 info_size = ok ? Get32(head + 14) : 0;
    u32 offset = ok ? Get32(head + 10) : 0;
    int32_t w = ok ? static_cast<int32_t>(Get32(head + 18)) : 0;
    int32_t h = ok ? static_cast<int32_t>(Get32(head + 22)) : 0;
    int bits = ok ? Get16(head + 28) : 0;
    // Requires one plane and compression 0, so the pixels are plain uncompressed rows.
    ok = ok && head[0] == 'B' && head[1] == 'M' && Get16(head + 26) == 1 && Get32(head + 30) == 0;
    // Width and height must be positive (a top-down file has a negative height) and sane.
    ok = ok && info_size >= 40 && w > 0 && h > 0 && SizeOk(w, h) && (bits == 8 || bits == 24);
    // The pixels must start after both headers and no later than the file's end.
    ok = ok && offset >= 14 + info_size && offset <= static_cast<u32>(file_size);
    std::size_t stride = ok ? StrideOf(w, bits) : 0;
    // The product is taken in 64 bits so a huge stride times height cannot wrap past the size
    // check.
    ok = ok && offset + static_cast<unsigned long long>(stride) * h <=
                   static_cast<unsigned long long>(file_size);
    if (ok && bits == 8) {
        // The palette is whatever lies between the info header and the pixels, up to 256 four-byte
        // entries. For example, offset 1078 with info size 40 leaves 1024 bytes, which is 256
        // entries.
        u32 palette_bytes = offset - 14 - info_size;
        ok = palette_bytes <= 1024 && file_.SeekSet(static_cast<long>(14 + info_size)) &&
             file_.Read(palette_, static_cast<long>(palette_bytes));
        palette_count_ = static_cast<u16>(palette_bytes / 4);
    }
    if (!ok) {
        Close();
        return 0;
    }
    // The members are set only after every check has passed; on failure Close has already zeroed
    // them.
    width_ = w;
    height_ = h;
    bits_ = bits;
    stride_ = static_cast<int>(stride);
    offset_ = offset;
    return 1;
}

void BmpReader::Close() {
    file_.Close();
    width_ = height_ = stride_ = bits_ = 0;
    offset_ = 0;
    palette_count_ = 0;
    std::memset(palette_, 0, sizeof palette_);
}

void BmpReader::Palette565(u16 out[256]) const {
    for (int i = 0; i < 256; ++i)
        out[i] = i < palette_count_ ? Bgr565(palette_ + 4 * i) : 0;
}

void BmpReader::Palette555(u16 out[256]) const {
    for (int i = 0; i < 256; ++i)
        out[i] = i < palette_count_
                     ? PicRgbTo555_(palette_[4 * i + 2], palette_[4 * i + 1], palette_[4 * i])
                     : 0;
}

// Written as x <= width_ - w instead of x + w <= width_, so large x or w cannot overflow.
bool BmpReader::Inside(int x, int y, int w, int h) const {
    return IsOpen() && w > 0 && h > 0 && x >= 0 && y >= 0 && x <= width_ - w && y <= height_ - h;
}

// Rows are stored bottom-up, so row y lies at stored row height_ - y - 1. With height 10, y = 0
// reads the last stored row, 9. bpp is 1 or 3.
bool BmpReader::ReadRowBytes(int x, int y, int w, u8* out) {
    int bpp = bits_ / 8;
    long at = offset_ + static_cast<long>(height_ - y - 1) * stride_ + static_cast<long>(x) * bpp;
    return file_.SeekSet(at) && file_.Read(out, static_cast<long>(w) * bpp);
}

// Returns 0x00RRGGBB, looking the colour up in the palette at 8 bits or reading the three bytes at
// 24 bits.
u32 BmpReader::RowColour(const u8* row, int i) const {
    const u8* c = bits_ == 8 ? palette_ + 4 * row[i] : row + 3 * i;
    return static_cast<u32>(c[2]) << 16 | static_cast<u32>(c[1]) << 8 | c[0];
}

int BmpReader::ReadRect16(int x, int y, int w, int h, u16* dst, int keep565) {
    if (!dst || !Inside(x, y, w, h)) return 0;
    // Three bytes per pixel are enough for either depth.
    std::vector<u8> row(static_cast<std::size_t>(w) * 3);
    for (int r = 0; r < h; ++r) {
        // A failed read returns 0 with the rows before it already written into dst.
        if (!ReadRowBytes(x, y + r, w, row.data())) return 0;
        u16* out = dst + static_cast<std::size_t>(r) * w;
        for (int i = 0; i < w; ++i) {
            u32 c = RowColour(row.data(), i);
            out[i] = PicRgbTo565_(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
        }
    }
    // The converter works in 5-6-5 and converts the whole rectangle to 5-5-5 afterwards when
    // keep565 is 0.
    if (!keep565)
        for (std::size_t i = 0; i < Area(w, h); ++i)
            dst[i] = Pic565To555_(dst[i]);
    return 1;
}

int BmpReader::ReadRect32(int x, int y, int w, int h, u32* dst, u8 alpha) {
    if (!dst || !Inside(x, y, w, h)) return 0;
    std::vector<u8> row(static_cast<std::size_t>(w) * 3);
    for (int r = 0; r < h; ++r) {
        if (!ReadRowBytes(x, y + r, w, row.data())) return 0;
        for (int i = 0; i < w; ++i)
            dst[static_cast<std::size_t>(r) * w + i] =
                static_cast<u32>(alpha) << 24 | RowColour(row.data(), i);
    }
    return 1;
}

// Only the top byte of each dst pixel is replaced, so colours already read into dst, for example
// by ReadRect32, are kept.
int BmpReader::ReadAlpha(int x, int y, int w, int h, u32* dst) {
    if (!dst || bits_ != 8 || !Inside(x, y, w, h)) return 0;
    std::vector<u8> row(static_cast<std::size_t>(w));
    for (int r = 0; r < h; ++r) {
        if (!ReadRowBytes(x, y + r, w, row.data())) return 0;
        for (int i = 0; i < w; ++i) {
            u32& px = dst[static_cast<std::size_t>(r) * w + i];
            px = (px & 0x00FFFFFF) | static_cast<u32>(row[i]) << 24;
        }
    }
    return 1;
}

int BmpReader::ReadIndexRow(int y, u8* dst) {
    return ReadIndexRect(0, y, width_, 1, dst);
}

int BmpReader::ReadIndexRect(int x, int y, int w, int h, u8* dst) {
    if (!dst || bits_ != 8 || !Inside(x, y, w, h)) return 0;
    for (int r = 0; r < h; ++r)
        if (!ReadRowBytes(x, y + r, w, dst + static_cast<std::size_t>(r) * w)) return 0;
    return 1;
}

int BmpReader::Pixel(int x, int y, int* index, u32* rgb) {
    if (!Inside(x, y, 1, 1)) return 0;
    u8 px[3];
    if (!ReadRowBytes(x, y, 1, px)) return 0;
    // Index is -1 for a 24-bit file, which has no palette.
    if (index) *index = bits_ == 8 ? px[0] : -1;
    if (rgb) *rgb = RowColour(px, 0);
    return 1;
}

// Returns 0 on failure, which cannot be told apart from black.
u16 BmpReader::Pixel565(int x, int y) {
    u32 c = 0;
    if (!Pixel(x, y, nullptr, &c)) return 0;
    return PicRgbTo565_(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
}

u16 BmpReader::Pixel555(int x, int y) {
    return Pic565To555_(Pixel565(x, y));
}

// ---- Memory images ----
bool BmpParseMemory(std::span<const u8> image, BmpMemory& out) {
    const std::size_t len = image.size();
    // The length is checked first, so the header reads below and len - 14 stay in range.
    if (len < 54) return false;
    const u8* b = image.data();
    if (b[0] != 'B' || b[1] != 'M') return false;
    u32 offset = Get32(b + 10), info_size = Get32(b + 14);
    int32_t w = static_cast<int32_t>(Get32(b + 18)), h = static_cast<int32_t>(Get32(b + 22));
    int bits = Get16(b + 28);
    if (Get16(b + 26) != 1 || Get32(b + 30) != 0 || info_size < 40 || info_size > len - 14)
        return false;
    if (w <= 0 || h <= 0 || !SizeOk(w, h) || (bits != 8 && bits != 24)) return false;
    if (offset < 14 + info_size || offset > len) return false;
    // The row stride comes from width and depth; the image must hold every row.
    std::size_t stride = StrideOf(w, bits);
    // offset <= len was checked above, so len - offset cannot wrap.
    if (static_cast<unsigned long long>(stride) * h > len - offset) return false;
    int count = 0;
    if (bits == 8) {
        // The colours-used field; 0 means a full 256-entry palette, and more than 256 is rejected.
        u32 used = Get32(b + 46);
        if (used > 256) return false;
        count = used == 0 ? 256 : static_cast<int>(used);
        // The palette follows the info header and must end before the pixels.
        if (14 + info_size + 4ull * count > offset) return false;
    }
    out.width = w;
    out.height = h;
    out.bits = bits;
    out.palette_count = count;
    // Both pointers point into image, so image must outlive out.
    out.palette = b + 14 + info_size;
    out.pixels = b + offset;
    out.stride = stride;
    return true;
}

// ---- Loaders ----
SPic16_* PicLoadBmp_(const char* path, int* size, int paletted) {
    BmpReader r;
    if (!r.Open(path)) return nullptr;
    int w = r.Width(), h = r.Height();
    // Paletted loads accept only 8-bit files; otherwise both depths load as 5-6-5 pixels, because
    // keep565 is 1.
    if (paletted) {
        if (r.Bits() != 8) return nullptr;
        PicHolder p(PicNew8_(w, h));
        if (!p) return nullptr;
        u16 pal[256];
        r.Palette565(pal);
        std::memcpy(PicPalette_(p.get()), pal, sizeof pal);
        if (!r.ReadIndexRect(0, 0, w, h, PicIndices8_(p.get()))) return nullptr;
        // The reported size is the index offset plus one byte per pixel.
        if (size) *size = static_cast<int>(kPic8Indices + Area(w, h));
        return p.release();
    }
    PicHolder p(PicNew16_(w, h));
    if (!p || !r.ReadRect16(0, 0, w, h, PicPixels16_(p.get()), 1)) return nullptr;
    if (size) *size = static_cast<int>(kPic16Pixels + 2 * Area(w, h));
    return p.release();
}

SPic16_* PicLoadBmpMem_(std::span<const u8> image, int* size, int paletted) {
    // Only paletted loads are supported from memory; 0 gives null.
    if (!paletted) return nullptr;
    BmpMemory m;
    if (!BmpParseMemory(image, m) || m.bits != 8) return nullptr;
    PicHolder p(PicNew8_(m.width, m.height));
    if (!p) return nullptr;
    u16* pal = PicPalette_(p.get());
    for (int i = 0; i < m.palette_count; ++i)
        pal[i] = Bgr565(m.palette + 4 * i);
    u8* idx = PicIndices8_(p.get());
    for (int y = 0; y < m.height; ++y)
        std::memcpy(idx + static_cast<std::size_t>(y) * m.width, m.Row(y),
                    static_cast<std::size_t>(m.width));
    if (size) *size = static_cast<int>(kPic8Indices + Area(m.width, m.height));
    return p.release();
}

SPic16_* PicSpriteKeyAt_(std::span<const u8> image, int x, int y, int trim, int* size) {
    IndexPlane p;
    // (x, y) is checked against the plane before it is used as an index.
    if (!PlaneFromMemory(image, p) || x < 0 || y < 0 || x >= p.w || y >= p.h) return nullptr;
    return KeyedSprite(p, p.idx[static_cast<std::size_t>(y) * p.w + x], trim, size);
}

// An out-of-range key_index is rejected inside KeyedSprite.
SPic16_* PicSpriteKeyIndex_(std::span<const u8> image, int key_index, int trim, int* size) {
    IndexPlane p;
    if (!PlaneFromMemory(image, p)) return nullptr;
    return KeyedSprite(p, key_index, trim, size);
}

SPic16_* PicSpriteAlpha_(std::span<const u8> colour, std::span<const u8> alpha, int trim,
                         int* size) {
    IndexPlane c, a;
    if (!PlaneFromMemory(colour, c) || !PlaneFromMemory(alpha, a)) return nullptr;
    return AlphaSprite(c, a, trim, size);
}

SPic16_* PicSpriteKeyAtFile_(const char* path, int x, int y, int trim, int* size) {
    IndexPlane p;
    if (!PlaneFromFile(path, p) || x < 0 || y < 0 || x >= p.w || y >= p.h) return nullptr;
    return KeyedSprite(p, p.idx[static_cast<std::size_t>(y) * p.w + x], trim, size);
}

SPic16_* PicSpriteKeyIndexFile_(const char* path, int key_index, int trim, int* size) {
    IndexPlane p;
    if (!PlaneFromFile(path, p)) return nullptr;
    return KeyedSprite(p, key_index, trim, size);
}

SPic16_* PicSpriteAlphaFile_(const char* colour_path, const char* alpha_path, int trim, int* size) {
    IndexPlane c, a;
    if (!PlaneFromFile(colour_path, c) || !PlaneFromFile(alpha_path, a)) return nullptr;
    return AlphaSprite(c, a, trim, size);
}

// ---- Writing ----
namespace {
// The buffer starts zero-filled, so compression, the reserved fields and the row padding stay 0.
// total counts the trailing bytes after the pixels.
std::vector<u8> BmpHead(int width, int height, int bits, std::size_t palette_bytes,
                        std::size_t trailing) {
    std::size_t stride = StrideOf(width, bits);
    std::size_t offset = 54 + palette_bytes;
    std::size_t total = offset + stride * static_cast<std::size_t>(height) + trailing;
    std::vector<u8> out(total, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<u32>(total));
    Put32(out, 10, static_cast<u32>(offset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<u32>(width));
    Put32(out, 22, static_cast<u32>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<u16>(bits));
    Put32(out, 34, static_cast<u32>(stride * static_cast<std::size_t>(height)));
    if (bits == 8) Put32(out, 46, 256);
    return out;
}
}  // namespace

// Pixels start at 1078, which is 54 header bytes plus 1024 palette bytes. Two trailing zero bytes
// follow them.
std::vector<u8> BmpEncode8(int width, int height, const u32 palette[256], const u8* indices) {
    if (width <= 0 || height <= 0 || !SizeOk(width, height) || !palette || !indices) return {};
    std::vector<u8> out = BmpHead(width, height, 8, 1024, 2);
    for (int i = 0; i < 256; ++i) {
        // Each 0x00RRGGBB entry is stored blue, green, red, with the fourth byte left 0.
        out[54 + 4 * i] = static_cast<u8>(palette[i]);
        out[54 + 4 * i + 1] = static_cast<u8>(palette[i] >> 8);
        out[54 + 4 * i + 2] = static_cast<u8>(palette[i] >> 16);
    }
    std::size_t stride = StrideOf(width, 8);
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[1078 + static_cast<std::size_t>(height - 1 - y) * stride],
                    indices + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    return out;
}

// Pixels are 0x00RRGGBB; the top byte is dropped and each pixel is written blue, green, red.
std::vector<u8> BmpEncode24(int width, int height, const u32* pixels) {
    if (width <= 0 || height <= 0 || !SizeOk(width, height) || !pixels) return {};
    std::vector<u8> out = BmpHead(width, height, 24, 0, 0);
    std::size_t stride = StrideOf(width, 24);
    for (int y = 0; y < height; ++y) {
        u8* row = &out[54 + static_cast<std::size_t>(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            u32 c = pixels[static_cast<std::size_t>(y) * width + x];
            row[3 * x] = static_cast<u8>(c);
            row[3 * x + 1] = static_cast<u8>(c >> 8);
            row[3 * x + 2] = static_cast<u8>(c >> 16);
        }
    }
    return out;
}
