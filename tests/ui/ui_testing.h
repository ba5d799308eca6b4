// Small pictures and buffer maps for the element engine's tests.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture/blit.h"
#include "picture/pic16.h"
#include "picture/rle.h"
#include "ui/image.h"
#include "ui/screen.h"

namespace uitest {

inline constexpr std::uint16_t kRed = 0x7C00;
inline constexpr std::uint16_t kGreen = 0x03E0;
inline constexpr std::uint16_t kBlue = 0x001F;
inline constexpr std::uint16_t kWhite = 0x7FFF;
inline constexpr std::uint16_t kBlack = 0x0000;

// A plain 16-bit picture of one colour (no mask: every pixel hits).
inline std::unique_ptr<Image> Solid(int w, int h, std::uint16_t colour) {
    SPic16_* pic = PicNew16_(w, h);
    std::uint16_t* px = PicPixels16_(pic);
    for (int i = 0; i < w * h; ++i)
        px[i] = colour;
    auto img = std::make_unique<Image>();
    img->TakePicture(pic, static_cast<int>(PicBlockSize_(pic)), 31, 0);
    return img;
}

// A picture whose rows are painted from text: each letter a colour of the palette, '.' a
// transparent pixel. Rows of equal length. Made as a run-length sprite with alpha, so that it
// gets a hit mask (opaque pixels hit).
inline std::unique_ptr<Image> Painted(const std::vector<std::string>& rows,
                                      const std::map<char, std::uint16_t>& palette) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    std::uint16_t colours[256] = {};
    std::map<char, std::uint8_t> index;
    std::uint8_t next = 1;
    for (auto& [c, colour] : palette) {
        index[c] = next;
        colours[next++] = colour;
    }
    std::vector<std::uint8_t> indices(w * h), alpha(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char c = rows[y][x];
            indices[y * w + x] = c == '.' ? 0 : index.at(c);
            alpha[y * w + x] = c == '.' ? 0 : 255;
        }
    int size = 0;
    SPic16_* pic = PicMake8RleAlpha_(indices.data(), alpha.data(), w, h, colours, &size);
    auto img = std::make_unique<Image>();
    img->TakePicture(pic, size, 31, 0);
    return img;
}

// The pixels of a rectangle of the screen as letters of the palette ('?' for others).
inline std::vector<std::string> Map(Screen& s, int x0, int y0, int w, int h,
                                    const std::map<char, std::uint16_t>& palette) {
    std::vector<std::string> rows;
    const std::uint16_t* buf = s.Buffer();
    for (int y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int x = x0; x < x0 + w; ++x) {
            char letter = '?';
            for (auto& [c, colour] : palette)
                if (buf[y * s.width + x] == colour) letter = c;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

inline const std::map<char, std::uint16_t> kPalette = {
    {'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'w', kWhite}, {'k', kBlack}};

}  // namespace uitest
