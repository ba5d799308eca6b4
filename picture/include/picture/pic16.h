// The picture model: every picture is one raw heap block, an SPic16_, whose first u16 is its
// kind (Pic16Type) and whose layout after the head depends on the kind (see kPic* offsets).
// All per-kind behaviour goes through PicOpTable. Pictures returned here belong to the caller
// and are released with PicFree_. Pixels on screen are X1R5G5B5; the BMP readers give 5-6-5,
// which the caller converts exactly once with PicConvertTo555_.
//
// Blocks made by this library are always well formed; a block from elsewhere (a file) enters
// only through PicFromBlock_, which checks it whole. Drawing trusts a block's insides, so keep
// it so. Every block carries a small hidden head in front of it (a run-length sprite keeps its
// decoded drawing form there), so release pictures with PicFree_ only, never with free().
// All 16-bit fields are little-endian; this library runs on little-endian machines.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

static_assert(std::endian::native == std::endian::little, "picture blocks are little-endian");

// Opaque: a picture is addressed only through the functions and accessors below.
struct SPic16_;

enum Pic16Type : std::uint16_t {
    PIC_RAW = 0,
    PIC_16 = 1,
    PIC_16KEY = 2,
    PIC_16RLE = 3,
    PIC_PALETTE = 4,
    PIC_8 = 5,
    PIC_8KEY = 6,
    PIC_8RLE = 7,
    PIC_FILL = 8,
    PIC_LINE = 9,
    PIC_FRAME = 10,
    PIC_16ALPHA = 11,
    PIC_8ALPHA = 12,
    PIC_RLE4444 = 13,
    PIC_4444 = 14,
};
constexpr int kPicKinds = 15;

// Byte offsets of the kinds' bodies.
constexpr std::size_t kPic16Pixels = 6;        // PIC_16, PIC_4444
constexpr std::size_t kPic16KeyPixels = 8;     // PIC_16KEY (key at 6)
constexpr std::size_t kPic16RleStream = 8;     // PIC_16RLE (key at 6)
constexpr std::size_t kPic8Palette = 6;        // PIC_8
constexpr std::size_t kPic8Indices = 518;      // PIC_8
constexpr std::size_t kPic8KeyPalette = 8;     // PIC_8KEY, PIC_8RLE (key index at 6)
constexpr std::size_t kPic8KeyIndices = 520;   // PIC_8KEY
constexpr std::size_t kPic8RleStream = 520;    // PIC_8RLE
constexpr std::size_t kPic16AlphaPixels = 10;  // PIC_16ALPHA (alpha offset u32 at 6)
constexpr std::size_t kPic8AlphaPalette = 10;  // PIC_8ALPHA (alpha offset u32 at 6)
constexpr std::size_t kPic8AlphaIndices = 522;
constexpr std::size_t kPicRle4444Stream = 6;
constexpr std::size_t kPicPaletteColours = 4;  // PIC_PALETTE (count at 2)
constexpr std::size_t kPicFillSize = 9;
constexpr std::size_t kPicLineSize = 12;
constexpr std::size_t kPicPaletteSize = 516;

// The largest picture this library makes or accepts, in pixels; keeps every block size and
// work buffer far inside int.
constexpr std::size_t kPicMaxPixels = std::size_t{1} << 25;

// ---- Raw access to a block (used by the library and by code that fills planes) ----
inline std::uint8_t* PicBytes_(SPic16_* pic) {
    return reinterpret_cast<std::uint8_t*>(pic);
}
inline const std::uint8_t* PicBytes_(const SPic16_* pic) {
    return reinterpret_cast<const std::uint8_t*>(pic);
}
inline std::uint16_t PicLoad16_(const void* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline std::uint32_t PicLoad32_(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void PicStore16_(void* p, std::uint16_t v) {
    std::memcpy(p, &v, 2);
}
inline void PicStore32_(void* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline std::uint16_t PicKind_(const SPic16_* pic) {
    return PicLoad16_(PicBytes_(pic));
}

// Plane accessors (null when the kind has no such plane).
std::uint16_t* PicPixels16_(SPic16_* pic);           // PIC_16, PIC_16KEY, PIC_16ALPHA, PIC_4444
std::uint8_t* PicIndices8_(SPic16_* pic);            // PIC_8, PIC_8KEY, PIC_8ALPHA
std::uint16_t* PicPalette_(SPic16_* pic);            // 256 colours: PIC_8*, PIC_PALETTE
std::uint8_t* PicAlphaPlane_(SPic16_* pic);          // PIC_16ALPHA, PIC_8ALPHA (stored offset)
const std::uint8_t* PicStream_(const SPic16_* pic);  // PIC_16RLE, PIC_8RLE, PIC_RLE4444

// ---- Entry points ----
void PicFree_(SPic16_* pic);
// New PIC_16 whose pixels are not set, or null.
SPic16_* PicNew16_(int width, int height);
std::uint16_t PicWidth_(const SPic16_* pic);
std::uint16_t PicHeight_(const SPic16_* pic);
void PicConvertTo555_(SPic16_* pic);
void PicConvertTo565_(SPic16_* pic);
// GDI colour 0x00BBGGRR to 5-5-5, each channel keeping its upper five bits.
std::uint16_t ColorRefTo555_(std::uint32_t colorref);
// 5-5-5 to the GDI colour, each channel shifted up by three.
std::uint32_t Pic555ToColorRef_(std::uint16_t p);

// Rows of blue, green, red, alpha bytes. format: 0 the picture's colours are 5-6-5, 1 they
// are 5-5-5. Key and transparent pixels give four 0 bytes; own alpha (planes, runs, 4:4:4:4)
// is scaled to 0..255. Nothing for kinds without pixels.
void PicExportBGRA32_(const SPic16_* pic, int format, std::uint8_t* dst, int pitch);

// ---- Constructors of the other kinds (planes and palettes zeroed; null when too large) ----
SPic16_* PicNew16Key_(int width, int height, std::uint16_t key);
SPic16_* PicNew8_(int width, int height);
SPic16_* PicNew8Key_(int width, int height, std::uint8_t key_index);
SPic16_* PicNew16Alpha_(int width, int height);
SPic16_* PicNew8Alpha_(int width, int height);
SPic16_* PicNew4444_(int width, int height);
SPic16_* PicNewPalette_(int count);  // 1 to 256 colours
SPic16_* PicNewFill_(int width, int height, std::uint16_t colour, std::uint8_t alpha);
SPic16_* PicNewLine_(int x1, int y1, int x2, int y2, std::uint16_t colour);
SPic16_* PicNewFrame_(int x1, int y1, int x2, int y2, std::uint16_t colour);
// PIC_RAW: the bytes after the kind word.
SPic16_* PicNewRaw_(std::span<const std::uint8_t> bytes, int* size);

// A copy of a block from outside (a file), or null when any field, offset, alpha value or
// run-length stream does not fit its length exactly.
SPic16_* PicFromBlock_(std::span<const std::uint8_t> block, int* size);
bool PicCheck_(std::span<const std::uint8_t> block);
// The byte size of a well-formed block (walks run-length streams).
std::size_t PicBlockSize_(const SPic16_* pic);

// ---- Drawing (see blit.h for the clipping forms) ----
// Draws the source rectangle (sx, sy, w, h) of the (mirrored) picture at (dx, dy) of a 16-bit
// buffer whose rows are pitch bytes apart. alpha 0..255 (low byte), flags bit 0 mirrors
// left-right, bit 1 top-bottom. The rectangle is cut to the picture and to dx, dy >= 0; the
// caller keeps it inside the buffer's right and bottom edges (PicDrawClipped_ does that).
void PicDraw_(const SPic16_* pic, std::uint16_t* dst, int pitch, int dx, int dy, int sx, int sy,
              int w, int h, int alpha, int flags);

// ---- The per-kind table ----
using PicConvertFn = void (*)(SPic16_*);
using PicExportFn = void (*)(const SPic16_*, int, std::uint8_t*, int);
using PicDrawFn = void (*)(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int,
                           int);
using PicSizeFn = std::uint16_t (*)(const SPic16_*);
struct PicOpTable_ {
    PicConvertFn convert_to_555[kPicKinds];
    PicConvertFn convert_to_565[kPicKinds];
    PicExportFn export_bgra32[kPicKinds];
    PicDrawFn draw[kPicKinds];  // unclipped: the rectangle lies inside picture and buffer
    PicSizeFn width[kPicKinds];
    PicSizeFn height[kPicKinds];
};
extern const PicOpTable_ PicOpTable;

// Pixel conversions.
constexpr std::uint16_t Pic565To555_(std::uint16_t p) {
    return static_cast<std::uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
}
constexpr std::uint16_t Pic555To565_(std::uint16_t p) {
    return static_cast<std::uint16_t>(((p & 0xFFE0) << 1) | (p & 0x1F));
}
// 8-bit blue, green, red to 5-6-5 with the low green bit 0, as the BMP readers give it.
constexpr std::uint16_t PicRgbTo565_(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3));
}
constexpr std::uint16_t PicRgbTo555_(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}
