// The picture model: blocks, their constructors, sizes, colour conversions, export, the check
// of blocks from outside and the per-kind table.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pic_internal.h"
#include "picture/blit.h"
#include "picture/rle.h"

using namespace picdetail;

namespace {

// ---- Width and height ----
std::uint16_t SizeZero(const SPic16_*) {
    // Kinds whose bytes 2 to 5 hold no width or height (by the table below, the first entry and
    // the palette kind) report zero for both.
    return 0;
}
// Reads the stored width through W, for every kind that keeps width and height fields after the
// kind word.
std::uint16_t FieldWidth(const SPic16_* p) {
    return static_cast<std::uint16_t>(W(p));
}
std::uint16_t FieldHeight(const SPic16_* p) {
    return static_cast<std::uint16_t>(H(p));
}
// Reads a signed 16-bit coordinate; offsets 2, 4, 6 and 8 hold x1, y1, x2 and y2 as NewLineKind
// stores them.
std::int16_t Coord(const SPic16_* p, std::size_t off) {
    return static_cast<std::int16_t>(PicLoad16_(PicBytes_(p) + off));
}
std::uint16_t LineWidth(const SPic16_* p) {
    // The span counts both endpoints and ignores their order: x1 = 4, x2 = -3 gives |-3 - 4| + 1 =
    // 8.
    return static_cast<std::uint16_t>(std::abs(Coord(p, 6) - Coord(p, 2)) + 1);
}
std::uint16_t LineHeight(const SPic16_* p) {
    return static_cast<std::uint16_t>(std::abs(Coord(p, 8) - Coord(p, 4)) + 1);
}

// ---- Colour conversion ----
template <std::uint16_t (*F)(std::uint16_t)>
void ConvertPlane(std::uint16_t* px, std::size_t n) {
    // Rewrites n consecutive 16-bit colour words in place with F, which the table picks as the
    // 565-to-555 or 555-to-565 conversion.
    for (std::size_t i = 0; i < n; ++i)
        px[i] = F(px[i]);
}
template <std::uint16_t (*F)(std::uint16_t)>
void ConvertWord(std::uint8_t* at) {
    PicStore16_(at, F(PicLoad16_(at)));
}

template <std::uint16_t (*F)(std::uint16_t)>
void Conv16(SPic16_* p) {
    ConvertPlane<F>(Plane16(p, kPic16Pixels), Area(W(p), H(p)));
}
template <std::uint16_t (*F)(std::uint16_t)>
void Conv16Key(SPic16_* p) {
    // The key word at offset 6 is converted with the pixels, because ExportPlane matches stored
    // pixel words against it and would otherwise miss every keyed pixel.
    ConvertWord<F>(PicBytes_(p) + 6);
    ConvertPlane<F>(Plane16(p, kPic16KeyPixels), Area(W(p), H(p)));
}
template <std::uint16_t (*F)(std::uint16_t)>
void Conv16Alpha(SPic16_* p) {
    ConvertPlane<F>(Plane16(p, kPic16AlphaPixels), Area(W(p), H(p)));
}
template <std::uint16_t (*F)(std::uint16_t)>
void Conv16Rle(SPic16_* p) {
    // Converted for the same reason as in Conv16Key: ExportByteRle's is_key compares stream words
    // with this word.
    ConvertWord<F>(PicBytes_(p) + 6);
    std::uint8_t* s = PicBytes_(p) + kPic16RleStream;
    for (std::size_t left = Area(W(p), H(p)); left > 0;) {
        // A control byte starts each run: the top two bits give the run kind and the low six bits
        // the count minus one, so one run covers 1 to 64 pixels.
        int kind = *s & 0xC0;
        std::size_t count = std::min<std::size_t>((*s & 0x3F) + 1, left);
        ++s;
        // RunData gives the bytes each pixel of this kind takes with 2-byte colours; only the
        // colour word at the start of each pixel's data is converted, so an alpha byte after it is
        // left as it is.
        std::size_t step = RunData(kind, 2);
        if (kind != kRunZero)
            for (std::size_t i = 0; i < count; ++i)
                ConvertWord<F>(s + i * step);
        s += count * step;
        left -= count;
    }
}
template <std::uint16_t (*F)(std::uint16_t)>
void ConvPaletteKind(SPic16_* p) {
    // Only the count entries recorded at offset 2 are converted, capped at 256 entries.
    ConvertPlane<F>(Plane16(p, kPicPaletteColours),
                    std::min<int>(PicLoad16_(PicBytes_(p) + 2), 256));
}
template <std::uint16_t (*F)(std::uint16_t)>
void Conv8(SPic16_* p) {
    // The whole 256-entry palette is converted, whichever indices the pixels use.
    ConvertPlane<F>(Plane16(p, kPic8Palette), 256);
}
template <std::uint16_t (*F)(std::uint16_t)>
void Conv8Key(SPic16_* p) {
    ConvertPlane<F>(Plane16(p, kPic8KeyPalette), 256);
}
template <std::uint16_t (*F)(std::uint16_t)>
void Conv8Alpha(SPic16_* p) {
    ConvertPlane<F>(Plane16(p, kPic8AlphaPalette), 256);
}
template <std::uint16_t (*F)(std::uint16_t)>
void ConvFill(SPic16_* p) {
    ConvertWord<F>(PicBytes_(p) + 6);
}
template <std::uint16_t (*F)(std::uint16_t)>
void ConvLine(SPic16_* p) {
    // Line and frame blocks keep their colour at offset 10, after the four coordinates.
    ConvertWord<F>(PicBytes_(p) + 10);
}
template <std::uint16_t (*F)(std::uint16_t)>
void ConvRle4444(SPic16_* p) {
    std::uint8_t* s = PicBytes_(p) + kPicRle4444Stream;
    for (std::size_t left = Area(W(p), H(p)); left > 0;) {
        // The control word keeps the run kind in its top four bits and the count minus one in the
        // low twelve, so one run covers up to 4096 pixels.
        std::uint16_t w = PicLoad16_(s);
        int kind = w >> 12;
        std::size_t count = std::min<std::size_t>((w & 0xFFF) + 1, left);
        s += 2;
        // Only kind 1 holds 16-bit colours; kinds 2 to 4 hold 4444 words, which these conversions
        // leave alone.
        if (kind == 1)
            for (std::size_t i = 0; i < count; ++i)
                ConvertWord<F>(s + 2 * i);
        // Kinds 1 to 3 carry one word per pixel, kind 4 a single word for the whole run and kind 0
        // nothing.
        s += (kind >= 1 && kind <= 3) ? 2 * count : kind == 4 ? 2 : 0;
        left -= count;
    }
}
void ConvNothing(SPic16_*) {}

// ---- Export ----
struct Bgra {
    std::uint8_t b, g, r, a;
};
// Format 0 is 565: p = 0xFFFF gives b = 0xF8 (p << 3 cut to a byte), g = 0xFC (bits 5 to 10
// shifted up two) and r = 0xF8.
Bgra FromPixel(std::uint16_t p, int format) {
    if (format == 0)
        return {static_cast<std::uint8_t>(p << 3), static_cast<std::uint8_t>((p >> 5) << 2),
                static_cast<std::uint8_t>((p >> 11) << 3), 255};
    // Any other format is read as 555, each field masked to five bits and shifted up three.
    return {static_cast<std::uint8_t>((p & 31) << 3),
            static_cast<std::uint8_t>(((p >> 5) & 31) << 3),
            static_cast<std::uint8_t>(((p >> 10) & 31) << 3), 255};
}
Bgra WithAlpha31(Bgra c, int a) {
    // Alpha 0 clears colour as well; otherwise five bits spread over eight: a = 31 gives 248 | 7 =
    // 255, a = 16 gives 128 | 4 = 132.
    if (a == 0) return {0, 0, 0, 0};
    c.a = static_cast<std::uint8_t>(a << 3 | a >> 2);
    return c;
}
Bgra From4444(std::uint16_t v) {
    // Each nibble times 17 maps 0 to 15 onto 0 to 255; the low nibble fills b, then g, r, and the
    // top nibble a.
    return {
        static_cast<std::uint8_t>((v & 15) * 17), static_cast<std::uint8_t>(((v >> 4) & 15) * 17),
        static_cast<std::uint8_t>(((v >> 8) & 15) * 17), static_cast<std::uint8_t>((v >> 12) * 17)};
}
void Put(std::uint8_t* dst, int pitch, int w, std::size_t i, Bgra c) {
    // Pixel i lands in row i / w, pitch bytes apart, and column i % w, four bytes each; a zero
    // width gives zero pixels, so the division is never reached.
    std::uint8_t* at = dst + static_cast<std::ptrdiff_t>(i / w) * pitch + (i % w) * 4;
    at[0] = c.b;
    at[1] = c.g;
    at[2] = c.r;
    at[3] = c.a;
}

void ExportNothing(const SPic16_*, int, std::uint8_t*, int) {}

void ExportPlane(const SPic16_* p, int format, std::uint8_t* dst, int pitch) {
    // Serves every kind with a plain pixel or index plane, choosing the read per pixel by kind.
    int kind = PicKind_(p), w = W(p);
    std::size_t n = Area(w, H(p));
    const std::uint8_t* b = PicBytes_(p);
    for (std::size_t i = 0; i < n; ++i) {
        Bgra c{};
        switch (kind) {
            case PIC_16:
                c = FromPixel(PicLoad16_(b + kPic16Pixels + 2 * i), format);
                break;
            case PIC_16KEY: {
                std::uint16_t px = PicLoad16_(b + kPic16KeyPixels + 2 * i);
                // A pixel equal to the key word at offset 6 exports as fully zero.
                c = px == PicLoad16_(b + 6) ? Bgra{0, 0, 0, 0} : FromPixel(px, format);
                break;
            }
            case PIC_8:
                // The index byte selects a 16-bit palette entry, two bytes per entry.
                c = FromPixel(PicLoad16_(b + kPic8Palette + 2 * b[kPic8Indices + i]), format);
                break;
            case PIC_8KEY: {
                std::uint8_t idx = b[kPic8KeyIndices + i];
                c = idx == b[6] ? Bgra{0, 0, 0, 0}
                                : FromPixel(PicLoad16_(b + kPic8KeyPalette + 2 * idx), format);
                break;
            }
            case PIC_16ALPHA:
                c = WithAlpha31(FromPixel(PicLoad16_(b + kPic16AlphaPixels + 2 * i), format),
                                b[PicLoad32_(b + 6) + i]);
                break;
            case PIC_8ALPHA: {
                std::uint8_t idx = b[kPic8AlphaIndices + i];
                c = WithAlpha31(FromPixel(PicLoad16_(b + kPic8AlphaPalette + 2 * idx), format),
                                b[PicLoad32_(b + 6) + i]);
                break;
            }
            case PIC_4444:
                c = From4444(PicLoad16_(b + kPic16Pixels + 2 * i));
                break;
        }
        Put(dst, pitch, w, i, c);
    }
}

// Shared by the 16-bit and 8-bit run streams; 8-bit pixels are palette indices looked up at
// kPic8KeyPalette, and their key is compared as an index against byte 6.
void ExportByteRle(const SPic16_* p, int format, std::uint8_t* dst, int pitch) {
    const std::uint8_t* b = PicBytes_(p);
    bool wide = PicKind_(p) == PIC_16RLE;
    std::size_t cb = wide ? 2 : 1;
    const std::uint8_t* s = b + (wide ? kPic16RleStream : kPic8RleStream);
    int w = W(p);
    auto colour = [&](const std::uint8_t* at) {
        return wide ? PicLoad16_(at) : PicLoad16_(b + kPic8KeyPalette + 2 * at[0]);
    };
    auto is_key = [&](const std::uint8_t* at) {
        return wide ? PicLoad16_(at) == PicLoad16_(b + 6) : at[0] == b[6];
    };
    std::size_t i = 0, n = Area(w, H(p));
    while (i < n) {
        int kind = *s & 0xC0;
        // The count is clipped to the pixels left, so a last run never writes past the image.
        std::size_t count = std::min<std::size_t>((*s & 0x3F) + 1, n - i);
        ++s;
        std::size_t step = RunData(kind, cb);
        for (std::size_t k = 0; k < count; ++k, ++i) {
            const std::uint8_t* at = s + k * step;
            Bgra c{0, 0, 0, 0};
            // A normal run is opaque, a kRunTrans run clears pixels that match the key, and any
            // other kind stays fully zero.
            if (kind == kRunNormal) c = FromPixel(colour(at), format);
            if (kind == kRunTrans && !is_key(at)) c = FromPixel(colour(at), format);
            // The alpha byte follows the cb colour bytes of each pixel.
            if (kind == kRunAlpha) c = WithAlpha31(FromPixel(colour(at), format), at[cb]);
            Put(dst, pitch, w, i, c);
        }
        s += count * step;
    }
}

void ExportRle4444(const SPic16_* p, int format, std::uint8_t* dst, int pitch) {
    const std::uint8_t* s = PicBytes_(p) + kPicRle4444Stream;
    int w = W(p);
    std::size_t i = 0, n = Area(w, H(p));
    while (i < n) {
        std::uint16_t ctl = PicLoad16_(s);
        int kind = ctl >> 12;
        std::size_t count = std::min<std::size_t>((ctl & 0xFFF) + 1, n - i);
        s += 2;
        for (std::size_t k = 0; k < count; ++k, ++i) {
            Bgra c{0, 0, 0, 0};
            if (kind == 1) c = FromPixel(PicLoad16_(s + 2 * k), format);
            if (kind == 2 || kind == 3) c = From4444(PicLoad16_(s + 2 * k));
            if (kind == 4) c = From4444(PicLoad16_(s));
            // A kind 3 pixel whose alpha nibble is 0 exports as fully zero, colour included.
            if (kind == 3 && c.a == 0) c = {0, 0, 0, 0};
            Put(dst, pitch, w, i, c);
        }
        s += (kind >= 1 && kind <= 3) ? 2 * count : kind == 4 ? 2 : 0;
    }
}

// ---- Checks of blocks from outside ----

// Walks a byte-coded stream; the end offset when it covers exactly n pixels, else 0.
std::size_t WalkByteStream(std::span<const std::uint8_t> b, std::size_t at, std::size_t n,
                           std::size_t cb) {
    // Unlike the exporters, a run longer than the pixels left is refused rather than clipped, so a
    // checked stream ends exactly on pixel n.
    std::size_t left = n;
    while (left > 0) {
        if (at >= b.size()) return 0;
        int kind = b[at] & 0xC0;
        std::size_t count = (b[at] & 0x3F) + 1u;
        ++at;
        if (count > left) return 0;
        std::size_t step = RunData(kind, cb);
        // Compares with the bytes still left so at + count * step is never computed past the end.
        if (count * step > b.size() - at) return 0;
        if (kind == kRunAlpha)
            for (std::size_t k = 0; k < count; ++k)
                if (b[at + k * step + cb] > 31) return 0;
        at += count * step;
        left -= count;
    }
    return at;
}

std::size_t WalkWordStream(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    std::size_t left = n;
    while (left > 0) {
        // The size test comes first so b.size() - 2 cannot wrap on a one-byte block.
        if (b.size() < 2 || at > b.size() - 2) return 0;
        std::uint16_t ctl = PicLoad16_(&b[at]);
        int kind = ctl >> 12;
        std::size_t count = (ctl & 0xFFFu) + 1;
        at += 2;
        // Kinds above 4 have no layout and are refused.
        if (kind > 4 || count > left) return 0;
        std::size_t words = (kind >= 1 && kind <= 3) ? count : kind == 4 ? 1 : 0;
        if (words * 2 > b.size() - at) return 0;
        at += words * 2;
        left -= count;
    }
    return at;
}

bool AlphaPlaneOk(std::span<const std::uint8_t> b, std::size_t off, std::size_t n) {
    // Callers test the block size first, so the range [off, off + n) is inside b.
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(off),
                       b.begin() + static_cast<std::ptrdiff_t>(off + n),
                       [](std::uint8_t a) { return a <= 31; });
}

}  // namespace

// Each row has one entry per kind, in the order the Draw row names them; the 8-bit run kind
// converts through Conv8Key because its palette sits at kPic8KeyPalette, and the 4444 kind
// converts nothing.
const PicOpTable_ PicOpTable = {
    // ConvertTo555
    {ConvNothing, Conv16<Pic565To555_>, Conv16Key<Pic565To555_>, Conv16Rle<Pic565To555_>,
     ConvPaletteKind<Pic565To555_>, Conv8<Pic565To555_>, Conv8Key<Pic565To555_>,
     Conv8Key<Pic565To555_>, ConvFill<Pic565To555_>, ConvLine<Pic565To555_>, ConvLine<Pic565To555_>,
     Conv16Alpha<Pic565To555_>, Conv8Alpha<Pic565To555_>, ConvRle4444<Pic565To555_>, ConvNothing},
    // ConvertTo565
    {ConvNothing, Conv16<Pic555To565_>, Conv16Key<Pic555To565_>, Conv16Rle<Pic555To565_>,
     ConvPaletteKind<Pic555To565_>, Conv8<Pic555To565_>, Conv8Key<Pic555To565_>,
     Conv8Key<Pic555To565_>, ConvFill<Pic555To565_>, ConvLine<Pic555To565_>, ConvLine<Pic555To565_>,
     Conv16Alpha<Pic555To565_>, Conv8Alpha<Pic555To565_>, ConvRle4444<Pic555To565_>, ConvNothing},
    // ExportBGRA32
    {ExportNothing, ExportPlane, ExportPlane, ExportByteRle, ExportNothing, ExportPlane,
     ExportPlane, ExportByteRle, ExportNothing, ExportNothing, ExportNothing, ExportPlane,
     ExportPlane, ExportRle4444, ExportPlane},
    // Draw
    {DrawNothing, Draw16, Draw16Key, Draw16Rle, DrawNothing, Draw8, Draw8Key, Draw8Rle, DrawFill,
     DrawLine, DrawFrame, Draw16Alpha, Draw8Alpha, DrawRle4444, Draw4444},
    // Width
    {SizeZero, FieldWidth, FieldWidth, FieldWidth, SizeZero, FieldWidth, FieldWidth, FieldWidth,
     FieldWidth, LineWidth, LineWidth, FieldWidth, FieldWidth, FieldWidth, FieldWidth},
    // Height
    {SizeZero, FieldHeight, FieldHeight, FieldHeight, SizeZero, FieldHeight, FieldHeight,
     FieldHeight, FieldHeight, LineHeight, LineHeight, FieldHeight, FieldHeight, FieldHeight,
     FieldHeight},
};

void PicFree_(SPic16_* pic) {
    Release(pic);
}

std::uint16_t PicWidth_(const SPic16_* pic) {
    if (!pic) return 0;
    int kind = PicKind_(pic);
    // A kind beyond the table gives 0, as does a null picture.
    return kind < kPicKinds ? PicOpTable.width[kind](pic) : 0;
}

std::uint16_t PicHeight_(const SPic16_* pic) {
    if (!pic) return 0;
    int kind = PicKind_(pic);
    return kind < kPicKinds ? PicOpTable.height[kind](pic) : 0;
}

void picdetail::ConvertInPlace(SPic16_* pic, bool to555) {
    int kind = PicKind_(pic);
    if (kind >= kPicKinds) return;
    // No null test here; PicConvertTo555_ and PicConvertTo565_ test before calling.
    if (to555)
        PicOpTable.convert_to_555[kind](pic);
    else
        PicOpTable.convert_to_565[kind](pic);
}

void PicConvertTo555_(SPic16_* pic) {
    if (!pic) return;
    ConvertInPlace(pic, true);
    // DropDecoded is called after the words have changed.
    DropDecoded(pic);
}

void PicConvertTo565_(SPic16_* pic) {
    if (!pic) return;
    ConvertInPlace(pic, false);
    DropDecoded(pic);
}

void PicExportBGRA32_(const SPic16_* pic, int format, std::uint8_t* dst, int pitch) {
    if (!pic || !dst) return;
    int kind = PicKind_(pic);
    if (kind < kPicKinds) PicOpTable.export_bgra32[kind](pic, format, dst, pitch);
}

std::uint16_t ColorRefTo555_(std::uint32_t c) {
    // The low byte goes to bits 10 to 14 and the third byte to bits 0 to 4, keeping the top five
    // bits of each: 0x0000FF gives 31 << 10 = 0x7C00.
    return static_cast<std::uint16_t>(((c >> 3) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 |
                                      ((c >> 19) & 0x1F));
}

std::uint32_t Pic555ToColorRef_(std::uint16_t p) {
    // Reverses ColorRefTo555_ with the low three bits of each byte zero: 0x7C00 gives 0x0000F8.
    std::uint32_t r = ((p >> 10) & 0x1F) << 3, g = ((p >> 5) & 0x1F) << 3, b = (p & 0x1F) << 3;
    return r | g << 8 | b << 16;
}

// ---- Plane accessors ----
std::uint16_t* PicPixels16_(SPic16_* p) {
    if (!p) return nullptr;
    // The 4444 kind uses the same layout as the plain 16-bit kind.
    switch (PicKind_(p)) {
        case PIC_16:
        case PIC_4444:
            return Plane16(p, kPic16Pixels);
        case PIC_16KEY:
            return Plane16(p, kPic16KeyPixels);
        case PIC_16ALPHA:
            return Plane16(p, kPic16AlphaPixels);
        default:
            return nullptr;
    }
}

std::uint8_t* PicIndices8_(SPic16_* p) {
    if (!p) return nullptr;
    switch (PicKind_(p)) {
        case PIC_8:
            return PicBytes_(p) + kPic8Indices;
        case PIC_8KEY:
            return PicBytes_(p) + kPic8KeyIndices;
        case PIC_8ALPHA:
            return PicBytes_(p) + kPic8AlphaIndices;
        default:
            return nullptr;
    }
}

std::uint16_t* PicPalette_(SPic16_* p) {
    if (!p) return nullptr;
    switch (PicKind_(p)) {
        case PIC_8:
            return Plane16(p, kPic8Palette);
        case PIC_8KEY:
        // The 8-bit run kind keeps its palette at the same offset as the 8-bit key kind.
        case PIC_8RLE:
            return Plane16(p, kPic8KeyPalette);
        case PIC_8ALPHA:
            return Plane16(p, kPic8AlphaPalette);
        case PIC_PALETTE:
            return Plane16(p, kPicPaletteColours);
        default:
            return nullptr;
    }
}

std::uint8_t* PicAlphaPlane_(SPic16_* p) {
    if (!p) return nullptr;
    int kind = PicKind_(p);
    if (kind != PIC_16ALPHA && kind != PIC_8ALPHA) return nullptr;
    // Returns the plane at the offset stored at offset 6.
    return PicBytes_(p) + PicLoad32_(PicBytes_(p) + 6);
}

const std::uint8_t* PicStream_(const SPic16_* p) {
    if (!p) return nullptr;
    switch (PicKind_(p)) {
        case PIC_16RLE:
            return PicBytes_(p) + kPic16RleStream;
        case PIC_8RLE:
            return PicBytes_(p) + kPic8RleStream;
        case PIC_RLE4444:
            return PicBytes_(p) + kPicRle4444Stream;
        default:
            return nullptr;
    }
}

// ---- Constructors ----
SPic16_* PicNew16_(int width, int height) {
    if (!SizeOk(width, height)) return nullptr;
    // Two bytes per pixel after the header.
    return AllocSized(PIC_16, width, height, kPic16Pixels + 2 * Area(width, height));
}

SPic16_* PicNew16Key_(int width, int height, std::uint16_t key) {
    if (!SizeOk(width, height)) return nullptr;
    SPic16_* p = AllocSized(PIC_16KEY, width, height, kPic16KeyPixels + 2 * Area(width, height));
    if (p) PicStore16_(PicBytes_(p) + 6, key);
    return p;
}

SPic16_* PicNew8_(int width, int height) {
    if (!SizeOk(width, height)) return nullptr;
    return AllocSized(PIC_8, width, height, kPic8Indices + Area(width, height));
}

SPic16_* PicNew8Key_(int width, int height, std::uint8_t key_index) {
    if (!SizeOk(width, height)) return nullptr;
    SPic16_* p = AllocSized(PIC_8KEY, width, height, kPic8KeyIndices + Area(width, height));
    if (p) PicBytes_(p)[6] = key_index;
    return p;
}

SPic16_* PicNew16Alpha_(int width, int height) {
    if (!SizeOk(width, height)) return nullptr;
    std::size_t n = Area(width, height);
    // Three bytes per pixel: colour words, then one alpha byte each; for 4 by 2, n = 8, the block
    // is kPic16AlphaPixels + 24 and alpha starts at kPic16AlphaPixels + 16.
    SPic16_* p = AllocSized(PIC_16ALPHA, width, height, kPic16AlphaPixels + 3 * n);
    if (p) PicStore32_(PicBytes_(p) + 6, static_cast<std::uint32_t>(kPic16AlphaPixels + 2 * n));
    return p;
}

SPic16_* PicNew8Alpha_(int width, int height) {
    if (!SizeOk(width, height)) return nullptr;
    std::size_t n = Area(width, height);
    // Two bytes per pixel: the index plane, then the alpha plane at kPic8AlphaIndices + n.
    SPic16_* p = AllocSized(PIC_8ALPHA, width, height, kPic8AlphaIndices + 2 * n);
    if (p) PicStore32_(PicBytes_(p) + 6, static_cast<std::uint32_t>(kPic8AlphaIndices + n));
    return p;
}

SPic16_* PicNew4444_(int width, int height) {
    if (!SizeOk(width, height)) return nullptr;
    return AllocSized(PIC_4444, width, height, kPic16Pixels + 2 * Area(width, height));
}

SPic16_* PicNewPalette_(int count) {
    if (count < 1 || count > 256) return nullptr;
    SPic16_* p = Alloc(kPicPaletteSize);
    if (!p) return nullptr;
    PicStore16_(PicBytes_(p), PIC_PALETTE);
    PicStore16_(PicBytes_(p) + 2, static_cast<std::uint16_t>(count));
    return p;
}

SPic16_* PicNewFill_(int width, int height, std::uint16_t colour, std::uint8_t alpha) {
    // No SizeOk test: the block is kPicFillSize whatever the size; colour goes at offset 6, alpha
    // at byte 8.
    SPic16_* p = AllocSized(PIC_FILL, width, height, kPicFillSize);
    if (!p) return nullptr;
    PicStore16_(PicBytes_(p) + 6, colour);
    PicBytes_(p)[8] = alpha;
    return p;
}

namespace {
SPic16_* NewLineKind(std::uint16_t kind, int x1, int y1, int x2, int y2, std::uint16_t colour) {
    // Each coordinate must fit a signed 16-bit word, as Coord reads them back.
    for (int v : {x1, y1, x2, y2})
        if (v < -32768 || v > 32767) return nullptr;
    SPic16_* p = Alloc(kPicLineSize);
    if (!p) return nullptr;
    std::uint8_t* b = PicBytes_(p);
    PicStore16_(b, kind);
    PicStore16_(b + 2, static_cast<std::uint16_t>(x1));
    PicStore16_(b + 4, static_cast<std::uint16_t>(y1));
    PicStore16_(b + 6, static_cast<std::uint16_t>(x2));
    PicStore16_(b + 8, static_cast<std::uint16_t>(y2));
    PicStore16_(b + 10, colour);
    return p;
}
}  // namespace

SPic16_* PicNewLine_(int x1, int y1, int x2, int y2, std::uint16_t colour) {
    return NewLineKind(PIC_LINE, x1, y1, x2, y2, colour);
}

SPic16_* PicNewFrame_(int x1, int y1, int x2, int y2, std::uint16_t colour) {
    return NewLineKind(PIC_FRAME, x1, y1, x2, y2, colour);
}

SPic16_* PicNewRaw_(std::span<const std::uint8_t> bytes, int* size) {
    // The limit keeps bytes.size() + 2 within an int for *size; the block is the two-byte kind
    // word followed by the bytes.
    if (bytes.size() > 0x7FFFFFF0u) return nullptr;
    SPic16_* p = Alloc(bytes.size() + 2);
    if (!p) return nullptr;
    PicStore16_(PicBytes_(p), PIC_RAW);
    if (!bytes.empty()) std::memcpy(PicBytes_(p) + 2, bytes.data(), bytes.size());
    if (size) *size = static_cast<int>(bytes.size() + 2);
    return p;
}

// ---- Checks ----
bool PicCheck_(std::span<const std::uint8_t> b) {
    // Same upper limit as PicNewRaw_, so any accepted size fits in an int.
    if (b.size() < 2 || b.size() > 0x7FFFFFF0u) return false;
    int kind = PicLoad16_(b.data());
    switch (kind) {
        case PIC_RAW:
            return true;
        case PIC_PALETTE: {
            if (b.size() != kPicPaletteSize) return false;
            int count = PicLoad16_(&b[2]);
            return count >= 1 && count <= 256;
        }
        case PIC_LINE:
        case PIC_FRAME:
            return b.size() == kPicLineSize;
        case PIC_FILL:
            return b.size() == kPicFillSize;
        default:
            break;
    }
    // Kinds with a width and height need six bytes for the kind word, width and height.
    if (kind >= kPicKinds || b.size() < 6) return false;
    int w = PicLoad16_(&b[2]), h = PicLoad16_(&b[4]);
    if (!SizeOk(w, h)) return false;
    std::size_t n = Area(w, h);
    switch (kind) {
        case PIC_16:
        case PIC_4444:
            // Plane kinds must match the size their constructor allocates exactly.
            return b.size() == kPic16Pixels + 2 * n;
        case PIC_16KEY:
            return b.size() == kPic16KeyPixels + 2 * n;
        case PIC_8:
            return b.size() == kPic8Indices + n;
        case PIC_8KEY:
            return b.size() == kPic8KeyIndices + n;
        case PIC_16ALPHA:
            // Alpha kinds also need the offset at byte 6 to be where the constructors put it, and
            // every alpha at most 31.
            return b.size() == kPic16AlphaPixels + 3 * n &&
                   PicLoad32_(&b[6]) == kPic16AlphaPixels + 2 * n &&
                   AlphaPlaneOk(b, kPic16AlphaPixels + 2 * n, n);
        case PIC_8ALPHA:
            return b.size() == kPic8AlphaIndices + 2 * n &&
                   PicLoad32_(&b[6]) == kPic8AlphaIndices + n &&
                   AlphaPlaneOk(b, kPic8AlphaIndices + n, n);
        case PIC_16RLE:
            // The walkers return 0 on failure, so the run stream must end exactly on the block's
            // last byte; with no pixels the stream must be empty.
            return b.size() >= kPic16RleStream &&
                   WalkByteStream(b, kPic16RleStream, n, 2) == b.size() &&
                   (n > 0 || b.size() == kPic16RleStream);
        case PIC_8RLE:
            return b.size() >= kPic8RleStream &&
                   WalkByteStream(b, kPic8RleStream, n, 1) == b.size() &&
                   (n > 0 || b.size() == kPic8RleStream);
        case PIC_RLE4444:
            return WalkWordStream(b, kPicRle4444Stream, n) == b.size() &&
                   (n > 0 || b.size() == kPicRle4444Stream);
    }
    return false;
}

SPic16_* PicFromBlock_(std::span<const std::uint8_t> block, int* size) {
    // The accepted size fits an int, because PicCheck_ refuses anything over 0x7FFFFFF0.
    if (!PicCheck_(block)) return nullptr;
    SPic16_* p = Alloc(block.size());
    if (!p) return nullptr;
    std::memcpy(PicBytes_(p), block.data(), block.size());
    if (size) *size = static_cast<int>(block.size());
    return p;
}

std::size_t PicBlockSize_(const SPic16_* p) {
    if (!p) return 0;
    int kind = PicKind_(p);
    std::size_t n = 0;
    // Raw, palette, line and frame blocks hold other data in bytes 2 to 5, so no area is read from
    // them.
    if (kind != PIC_RAW && kind != PIC_PALETTE && kind != PIC_LINE && kind != PIC_FRAME)
        n = Area(W(p), H(p));
    const std::uint8_t* b = PicBytes_(p);
    switch (kind) {
        case PIC_PALETTE:
            return kPicPaletteSize;
        case PIC_16:
        case PIC_4444:
            return kPic16Pixels + 2 * n;
        case PIC_16KEY:
            return kPic16KeyPixels + 2 * n;
        case PIC_8:
            return kPic8Indices + n;
        case PIC_8KEY:
            return kPic8KeyIndices + n;
        case PIC_FILL:
            return kPicFillSize;
        case PIC_LINE:
        case PIC_FRAME:
            return kPicLineSize;
        case PIC_16ALPHA:
            return kPic16AlphaPixels + 3 * n;
        case PIC_8ALPHA:
            return kPic8AlphaIndices + 2 * n;
        case PIC_16RLE:
        case PIC_8RLE: {
            std::size_t cb = kind == PIC_16RLE ? 2 : 1;
            std::size_t at = kind == PIC_16RLE ? kPic16RleStream : kPic8RleStream;
            // Walks the same run layout as WalkByteStream but without bounds checks, so it needs a
            // block that passed PicCheck_ or was built by this code.
            for (std::size_t left = n; left > 0;) {
                int k = b[at] & 0xC0;
                std::size_t count = std::min<std::size_t>((b[at] & 0x3F) + 1u, left);
                at += 1 + count * RunData(k, cb);
                left -= count;
            }
            return at;
        }
        case PIC_RLE4444: {
            std::size_t at = kPicRle4444Stream;
            for (std::size_t left = n; left > 0;) {
                std::uint16_t ctl = PicLoad16_(b + at);
                int k = ctl >> 12;
                std::size_t count = std::min<std::size_t>((ctl & 0xFFFu) + 1, left);
                at += 2 + ((k >= 1 && k <= 3) ? 2 * count : k == 4 ? 2 : 0);
                left -= count;
            }
            return at;
        }
        default:
            return 0;  // PIC_RAW does not record its size
    }
}
