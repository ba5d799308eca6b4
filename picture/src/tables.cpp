// The blend and colour tables.
#include <memory>
#include <mutex>

#include "picture/blit.h"

void PicBuildBlendTable_(PicBlendTable_& out, int format) {
    for (unsigned l = 0; l < 32; ++l)
        for (unsigned c = 0; c < 32; ++c)
            out.scale[l][c] = static_cast<std::uint8_t>((2 * l * c / 31 + 1) / 2);
    for (unsigned l = 0; l < 32; ++l) {
        const std::uint8_t* s = out.scale[l];
        for (unsigned p = 0; p < 65536; ++p) {
            if (format == 0) {
                out.t[l][p] = (p & 0x8000)
                                  ? 0
                                  : static_cast<std::uint16_t>(s[p >> 10] << 10 |
                                                               s[(p >> 5) & 31] << 5 | s[p & 31]);
            } else {
                out.t[l][p] = static_cast<std::uint16_t>(s[p >> 11] << 11 | s[(p >> 6) & 31] << 6 |
                                                         s[p & 31]);
            }
        }
    }
}

const PicBlendTable_& PicBlendTable() {
    static const std::unique_ptr<PicBlendTable_> table = [] {
        auto t = std::make_unique<PicBlendTable_>();
        PicBuildBlendTable_(*t, 0);
        return t;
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
