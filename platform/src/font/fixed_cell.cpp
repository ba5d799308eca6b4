// The fixed-cell font: exact, simple metrics for tests and the last resort when no face is
// installed at all.
#include "font/fixed_cell.h"

#include <algorithm>

namespace plat {
namespace {

class FixedCellBackend : public FontBackend {
public:
    std::unique_ptr<Font> Open(const FontSpec& wanted) override {
        return std::make_unique<FixedCellFont>(wanted);
    }
};

}  // namespace

FixedCellFont::FixedCellFont(const FontSpec& wanted) {
    // Clamped before the negation: -INT_MIN does not exist.
    int h = wanted.height > 0   ? wanted.height
            : wanted.height < 0 ? -std::max(wanted.height, -4096)
                                : 16;
    cell_ = std::clamp(h, 2, 4096);
    half_ = wanted.width > 0 ? std::min(wanted.width, 4096) : std::max(cell_ / 2, 1);
}

int FixedCellFont::Advance(char32_t c) {
    if (c < 0x20 || c == 0x7F) return 0;
    return c < 0x80 ? half_ : 2 * half_;
}

void FixedCellFont::DrawGlyph(char32_t c, int x, int y, const Surface16& s, std::uint16_t colour) {
    if (c <= 0x20 || c == 0x7F) return;
    int x0 = std::max(x, 0), x1 = std::min(x + Advance(c) - 1, s.width);
    int y0 = std::max(y + 1, 0), y1 = std::min(y + cell_ - 1, s.height);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            s.pixels[static_cast<std::ptrdiff_t>(yy) * s.pitch + xx] = colour;
}

FontBackend& FixedCellFontBackend() {
    static FixedCellBackend backend;
    return backend;
}

}  // namespace plat
