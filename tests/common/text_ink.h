// Reading printed text back from a picture without recognising characters: a line of text is
// drawn with the hall's face (the one the pictures' texts are drawn with) and its glyphs' pixels
// are looked for among the picture's ink (its dark pixels, or its light ones), pixel for pixel.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plat/font.h"

namespace testing_support {

// Which pixels are ink, row by row.
struct Ink {
    int w = 0, h = 0;
    // For a line of text: where its ink's box lies in the line's cell (the cell's top-left is
    // where the line is drawn).
    int dx = 0, dy = 0;
    std::vector<char> on;
    bool At(int x, int y) const { return on[static_cast<std::size_t>(y) * w + x] != 0; }
};

// The dark pixels (under half brightness) of a w x h picture of 0xRRGGBB pixels: the ink of
// dark text on a light ground; with dark false the light pixels, light text on a dark ground.
inline Ink DarkInk(const std::vector<std::uint32_t>& rgb, int w, int h, bool dark = true) {
    Ink ink{w, h, 0, 0, std::vector<char>(static_cast<std::size_t>(w) * h)};
    for (std::size_t i = 0; i < ink.on.size(); ++i) {
        const std::uint32_t p = rgb[i];
        const int luma = (299 * static_cast<int>(p >> 16 & 255) +
                          587 * static_cast<int>(p >> 8 & 255) + 114 * static_cast<int>(p & 255)) /
                         1000;
        ink.on[i] = (luma < 128) == dark;
    }
    return ink;
}

// The ink of a line of text (CP950) in the hall's face at a pixel height, cut to its box; bold
// text has its glyphs drawn twice, a pixel apart. Empty (w 0) for a text without ink.
inline Ink TextInk(std::string_view cp950, int height, bool bold = false) {
    auto font = plat::CreateFont({"新細明體", height, 0, 0});
    const plat::TextExtent size = plat::MeasureText(*font, cp950, 0);
    if (size.cx <= 0 || size.cy <= 0) return {};
    const int w = size.cx + 1, h = size.cy;
    std::vector<std::uint16_t> cell(static_cast<std::size_t>(w) * h, 0);
    plat::DrawTextLine(*font, cp950, 0, 0, 0, {cell.data(), w, h, w}, 0x7FFF);
    auto lit = [&](int x, int y) {
        if (x < 0 || x >= w) return false;
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        return cell[i] != 0 || (bold && x > 0 && cell[i - 1] != 0);
    };
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (lit(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    Ink ink{x1 - x0 + 1, y1 - y0 + 1, x0, y0, {}};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            ink.on.push_back(lit(x, y));
    return ink;
}

struct TextPlace {
    int x, y;  // the top-left of the line's cell in the picture
};

// Every place where a line of text stands in the picture: inside the text's ink box, the
// picture's ink is the text's, pixel for pixel. Only cells whose left edge lies in x0..x1 and
// whose top lies in top0..top1 are looked at.
inline std::vector<TextPlace> FindText(const Ink& picture, const Ink& text, int x0 = INT_MIN,
                                       int x1 = INT_MAX, int top0 = INT_MIN, int top1 = INT_MAX) {
    std::vector<TextPlace> found;
    if (text.w <= 0 || text.w > picture.w || text.h > picture.h) return found;
    // The text's first lit pixel: a place is worth comparing only where the picture has ink
    // there.
    int ax = 0;
    while (!text.At(ax, 0))
        ++ax;
    const int yFrom = std::max(0, top0 == INT_MIN ? 0 : top0 + text.dy);
    const int yTo = std::min(picture.h - text.h, top1 == INT_MAX ? INT_MAX : top1 + text.dy);
    const int xFrom = std::max(0, x0 == INT_MIN ? 0 : x0 + text.dx);
    const int xTo = std::min(picture.w - text.w, x1 == INT_MAX ? INT_MAX : x1 + text.dx);
    for (int y = yFrom; y <= yTo; ++y)
        for (int x = xFrom; x <= xTo; ++x) {
            if (!picture.At(x + ax, y)) continue;
            bool same = true;
            for (int j = 0; j < text.h && same; ++j)
                for (int i = 0; i < text.w && same; ++i)
                    same = picture.At(x + i, y + j) == text.At(i, j);
            if (same) found.push_back({x - text.dx, y - text.dy});
        }
    return found;
}

// Whether the picture shows the texts on one line, left to right in this order.
inline bool ShowsLine(const Ink& picture, const std::vector<std::string_view>& texts, int height) {
    if (texts.empty()) return false;
    std::vector<Ink> inks;
    for (std::string_view t : texts)
        inks.push_back(TextInk(t, height));
    for (const TextPlace& first : FindText(picture, inks[0])) {
        int after = first.x + inks[0].dx + inks[0].w;
        bool all = true;
        for (std::size_t k = 1; k < inks.size() && all; ++k) {
            const std::vector<TextPlace> next =
                FindText(picture, inks[k], after - inks[k].dx, INT_MAX, first.y, first.y);
            all = !next.empty();
            if (all) after = next.front().x + inks[k].dx + inks[k].w;
        }
        if (all) return true;
    }
    return false;
}

// Whether the picture shows the text (CP950) broken over lines, wherever the breaks fall: each
// line holds the longest start of what is left that the picture shows below the line before.
// Blanks leave no ink, so those around a break are not looked for.
inline bool ShowsBrokenText(const Ink& picture, std::string_view text, int height) {
    int above = INT_MIN;  // the top of the line before
    for (;;) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        if (text.empty()) return true;
        // Where each character of what is left ends (a lead byte and its trail byte together).
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < text.size();) {
            i += static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
            ends.push_back(i);
        }
        std::size_t taken = 0;
        for (auto end = ends.rbegin(); end != ends.rend() && taken == 0; ++end) {
            const Ink ink = TextInk(text.substr(0, *end), height);
            if (ink.w == 0) continue;
            const std::vector<TextPlace> at =
                FindText(picture, ink, INT_MIN, INT_MAX, above == INT_MIN ? INT_MIN : above + 1);
            if (at.empty()) continue;
            above = at.front().y;
            taken = *end;
        }
        if (taken == 0) return false;
        text.remove_prefix(taken);
    }
}

}  // namespace testing_support
