// Helpers shared by the picture sources.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "picture/pic16.h"

namespace picdetail {

// Every block this library makes carries a hidden 16-byte head in front of it (the block
// itself keeps the documented layout and size): a mark, and the decoded drawing form of a
// run-length picture, made on its first draw and released with the block.
struct Decoded;
struct Hidden {
    std::uint64_t mark;
    Decoded* decoded;
};
static_assert(sizeof(Hidden) == 16);
constexpr std::uint64_t kHiddenMark = 0x3631436950763351ull;

inline Hidden* HiddenOf(const SPic16_* p) {
    auto* h = reinterpret_cast<Hidden*>(const_cast<SPic16_*>(p)) - 1;
    return h->mark == kHiddenMark ? h : nullptr;
}

// A zeroed raw heap block of n bytes (PicFree_ releases it), or null.
inline SPic16_* Alloc(std::size_t n) {
    auto* h = static_cast<Hidden*>(std::calloc(n + sizeof(Hidden), 1));
    if (!h) return nullptr;
    h->mark = kHiddenMark;
    return reinterpret_cast<SPic16_*>(h + 1);
}

// A raw heap block of n bytes whose contents are not set: for work blocks whose every kept
// byte the caller writes. Null when out of memory.
inline SPic16_* AllocUnset(std::size_t n) {
    auto* h = static_cast<Hidden*>(std::malloc(n + sizeof(Hidden)));
    if (!h) return nullptr;
    h->mark = kHiddenMark;
    h->decoded = nullptr;
    return reinterpret_cast<SPic16_*>(h + 1);
}

// Drops the decoded form (after the picture's colours or stream changed).
void DropDecoded(const SPic16_* p);
// Releases a block made by Alloc.
void Release(SPic16_* p);
// The colour conversions without touching the hidden head (for pictures inside other
// blocks, such as package entries).
void ConvertInPlace(SPic16_* p, bool to555);

// Width and height fields, for the kinds that have them.
inline int W(const SPic16_* p) {
    return PicLoad16_(PicBytes_(p) + 2);
}
inline int H(const SPic16_* p) {
    return PicLoad16_(PicBytes_(p) + 4);
}

// Pixel count of a size the library accepts, or 0 with ok = false.
inline bool SizeOk(int w, int h) {
    return w >= 0 && h >= 0 && w <= 0xFFFF && h <= 0xFFFF &&
           static_cast<std::size_t>(w) * static_cast<std::size_t>(h) <= kPicMaxPixels;
}

// A block with the kind, width and height set.
inline SPic16_* AllocSized(std::uint16_t kind, int w, int h, std::size_t n) {
    if (!SizeOk(w, h)) return nullptr;
    SPic16_* p = Alloc(n);
    if (!p) return nullptr;
    PicStore16_(PicBytes_(p), kind);
    PicStore16_(PicBytes_(p) + 2, static_cast<std::uint16_t>(w));
    PicStore16_(PicBytes_(p) + 4, static_cast<std::uint16_t>(h));
    return p;
}

inline std::size_t Area(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// u16 pixels inside a block start at even offsets of a malloc'd block, so they are aligned.
inline std::uint16_t* Plane16(SPic16_* p, std::size_t off) {
    return reinterpret_cast<std::uint16_t*>(PicBytes_(p) + off);
}
inline const std::uint16_t* Plane16(const SPic16_* p, std::size_t off) {
    return reinterpret_cast<const std::uint16_t*>(PicBytes_(p) + off);
}

// Run length streams. A byte-coded run's data size per pixel.
inline std::size_t RunData(int kind, std::size_t colour_bytes) {
    return kind == 0x00 ? 0 : kind == 0x80 ? colour_bytes + 1 : colour_bytes;
}

void Draw16(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw16Key(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw8(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw8Key(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw16Alpha(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw8Alpha(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw4444(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void DrawFill(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void DrawLine(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void DrawFrame(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw16Rle(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void Draw8Rle(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void DrawRle4444(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);
void DrawNothing(const SPic16_*, std::uint16_t*, int, int, int, int, int, int, int, int, int);

}  // namespace picdetail
