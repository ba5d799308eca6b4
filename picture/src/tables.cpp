// The blend and colour tables.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "picture/blit.h"

namespace {

// The levels of the table. Each row of 32 entries shares its red and green: it is the row's
// scaled red and green beside the 32 scaled blues, written four entries at a time. With upper
// false the entries with bit 15 set, which a 5-5-5 build leaves 0, are not written (the
// caller's block holds zeros).
static_assert(std::endian::native == std::endian::little, "entry k of four is bits 16k");
void BuildLevels(PicBlendTable_& out, int format, bool upper) {
    for (unsigned l = 0; l < 32; ++l)
        for (unsigned c = 0; c < 32; ++c)
            out.scale[l][c] = static_cast<std::uint8_t>(PicScale5_(l, c));
    const unsigned rows = format == 0 ? 1024 : 2048;
    for (unsigned l = 0; l < 32; ++l) {
        const std::uint8_t* s = out.scale[l];
        std::uint64_t blues[8];
        for (unsigned q = 0; q < 8; ++q) {
            blues[q] = 0;
            for (unsigned k = 0; k < 4; ++k)
                blues[q] |= static_cast<std::uint64_t>(s[4 * q + k]) << (16 * k);
        }
        std::uint16_t* t = out.t[l];
        for (unsigned rg = 0; rg < rows; ++rg) {
            // 5-5-5: red and green above blue; 5-6-5: red, then six bits of green whose
            // upper five are scaled.
            const unsigned base = format == 0 ? s[rg >> 5] << 10 | s[rg & 31] << 5
                                              : s[rg >> 6] << 11 | s[(rg >> 1) & 31] << 6;
            const std::uint64_t four = base * 0x0001000100010001ull;
            std::uint16_t* row = t + rg * 32;
            for (unsigned q = 0; q < 8; ++q) {
                const std::uint64_t v = four | blues[q];
                std::memcpy(row + 4 * q, &v, sizeof v);
            }
        }
        if (format == 0 && upper) std::fill(t + 0x8000, t + 0x10000, std::uint16_t{0});
    }
}

struct FreeBlock {
    void operator()(PicBlendTable_* t) const { std::free(t); }
};

}  // namespace

void PicBuildBlendTable_(PicBlendTable_& out, int format) {
    BuildLevels(out, format, true);
}

const PicBlendTable_& PicBlendTable() {
    // A zeroed block whose 5-5-5 entries with bit 15 set are never written: half the table
    // stays untouched pages, which no 5-5-5 pixel reads.
    static const std::unique_ptr<PicBlendTable_, FreeBlock> table = [] {
        auto* t = static_cast<PicBlendTable_*>(std::calloc(1, sizeof(PicBlendTable_)));
        if (!t) throw std::bad_alloc();
        BuildLevels(*t, 0, false);
        return std::unique_ptr<PicBlendTable_, FreeBlock>(t);
    }();
    return *table;
}

namespace {
PicColorTable_& ColorTable() {
    static PicColorTable_ table;
    return table;
}
std::once_flag g_color_once;
}  // namespace

void PicBuildColorTable_(int format) {
    PicColorTable_& t = ColorTable();
    if (t.format == format) return;
    for (unsigned i = 0; i < 4096; ++i) {
        unsigned r = i >> 8, g = (i >> 4) & 15, b = i & 15;
        t.colour[i] = static_cast<std::uint16_t>(format == 0 ? (r << 11 | g << 6 | b << 1)
                                                             : (r << 12 | g << 7 | b << 1));
    }
    t.format = format;
}

const PicColorTable_& PicColorTable() {
    std::call_once(g_color_once, [] {
        if (ColorTable().format == -1) PicBuildColorTable_(0);
    });
    return ColorTable();
}
