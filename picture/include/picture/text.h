// Text pictures and bitmap pictures.
//
// Texts (CP950 bytes) are rendered once through the platform's font service into a 16-bit
// 5-5-5 picture, keyed (the background colour is the key) or plain, and drawn like any other
// picture. Bitmaps of our own type (PicBitmap) stand in for the GDI bitmaps of the old
// interface. Text and keyed bitmap pictures are 5-5-5 already: never convert them again;
// PicSpriteFromBitmaps_ gives 5-6-5, which the caller converts once.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/pic16.h"
#include "plat/font.h"

// An uncompressed bitmap: 0x00RRGGBB pixels (blue in the low byte), top row first.
struct PicBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct PicRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One line of text; width = measured width rounded up to a multiple of 4, height = the
// font's cell height. font null: the default font. Colours are 5-5-5. extra: pixels added
// after each character. Null for an empty text.
SPic16_* PicText_(const char* text, plat::Font* font, std::uint16_t text_colour,
                  std::uint16_t background, int keyed, int extra);
// Word-wrapped in the rectangle: height = bottom - top, width = the rectangle's width rounded
// up to whole cells (the width of "我") and then to a multiple of 4. The text is drawn at
// (left, top) of the picture with DrawText's word break and no clipping.
SPic16_* PicTextBox_(const char* text, const PicRect& rect, plat::Font* font,
                     std::uint16_t text_colour, std::uint16_t background, int keyed, int extra);
// The same with the caller's DrawText format flags (plat::kDt*).
SPic16_* PicTextBoxEx_(const char* text, const PicRect& rect, plat::Font* font,
                       std::uint16_t text_colour, std::uint16_t background, unsigned format,
                       int keyed, int extra);

// PIC_16KEY (5-5-5) from a bitmap, keyed by its converted pixel at (x, y) or by the given
// 5-5-5 key. They take the bitmap over (it is gone when they return, on every way out).
SPic16_* PicFromBitmapKeyAt_(std::unique_ptr<PicBitmap> bitmap, int x, int y, int* size);
SPic16_* PicFromBitmapKey_(std::unique_ptr<PicBitmap> bitmap, std::uint16_t key, int* size);
// PIC_16RLE with alpha runs (5-6-5) from a colour bitmap and an alpha bitmap of the same size
// whose blue channel is the alpha; both stay the caller's.
SPic16_* PicSpriteFromBitmaps_(const PicBitmap* colour, const PicBitmap* alpha, int* size);
