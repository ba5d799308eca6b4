// Text and bitmap pictures.
#include "picture/text.h"

#include <algorithm>
#include <cstring>

#include "pic_internal.h"
#include "picture/rle.h"

using namespace picdetail;

namespace {

// The cell sample: the two-byte character 我 (written as its CP950 bytes so that every
// compiler produces them).
constexpr const char* kCellSample = "\xA7\xDA";

// Builds the fallback used when a caller passes no font; the caller's unique_ptr owns it, so it
// lives only for that one call.
std::unique_ptr<plat::Font> DefaultFont() {
    return plat::CreateFont(plat::FontSpec{"", 16, 0, 0});
}

// A picture of w x h filled with the background, its plane as a drawing surface.
SPic16_* Canvas(int w, int h, std::uint16_t background, int keyed, plat::Surface16& surface) {
    // Each side must be positive, fit in 16 bits and pass SizeOk before anything is allocated; on
    // refusal the caller gets null and the surface is left unset.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || !SizeOk(w, h)) return nullptr;
    // With keyed set, the background colour is also handed over as the picture's key value.
    SPic16_* p = keyed ? PicNew16Key_(w, h, background) : PicNew16_(w, h);
    if (!p) return nullptr;
    std::uint16_t* px = PicPixels16_(p);
    std::fill(px, px + Area(w, h), background);
    // The stride equals the width, so drawing on the surface writes straight into the picture's
    // pixels.
    surface = plat::Surface16{px, w, h, w};
    return p;
}

// Rounds v up to a multiple of step: 13 with step 4 gives (13 + 3) / 4 * 4 = 16, while 12 stays
// 12.
int RoundUp(int v, int step) {
    return (v + step - 1) / step * step;
}

bool ValidBitmap(const PicBitmap* b) {
    // The pixel count must equal width times height exactly, so later loops can index pixels by i
    // or by y * width + x without further checks.
    return b && b->width > 0 && b->height > 0 && SizeOk(b->width, b->height) &&
           b->pixels.size() == Area(b->width, b->height);
}

// Takes 0xRRGGBB, ignoring the top byte, and passes each of the three bytes to PicRgbTo555_.
std::uint16_t To555(std::uint32_t rgb) {
    return PicRgbTo555_((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

SPic16_* KeyedFromBitmap(const PicBitmap& b, std::uint16_t key, int* size) {
    SPic16_* p = PicNew16Key_(b.width, b.height, key);
    if (!p) return nullptr;
    std::uint16_t* px = PicPixels16_(p);
    for (std::size_t i = 0; i < b.pixels.size(); ++i)
        px[i] = To555(b.pixels[i]);
    // The reported size is the keyed header plus two bytes per pixel: a 10 x 10 bitmap gives
    // kPic16KeyPixels + 200.
    if (size) *size = static_cast<int>(kPic16KeyPixels + 2 * b.pixels.size());
    return p;
}

}  // namespace

SPic16_* PicText_(const char* text, plat::Font* font, std::uint16_t text_colour,
                  std::uint16_t background, int keyed, int extra) {
    // Null or empty text yields null, not an empty picture.
    if (!text || !*text) return nullptr;
    std::unique_ptr<plat::Font> fallback;
    if (!font) {
        fallback = DefaultFont();
        font = fallback.get();
    }
    std::string_view s(text);
    plat::TextExtent e = plat::MeasureText(*font, s, extra);
    // The 0xFFFC cap keeps the width within 16 bits after rounding to 4: 0xFFFC stays 0xFFFC,
    // while 0xFFFD would round up to 0x10000.
    if (e.cx <= 0 || e.cy <= 0 || e.cx > 0xFFFC) return nullptr;
    plat::Surface16 surface;
    SPic16_* p = Canvas(RoundUp(e.cx, 4), e.cy, background, keyed, surface);
    if (!p) return nullptr;
    // Text is drawn from the canvas origin; the columns added by rounding keep the background.
    plat::DrawTextLine(*font, s, 0, 0, extra, surface, text_colour);
    return p;
}

SPic16_* PicTextBoxEx_(const char* text, const PicRect& rect, plat::Font* font,
                       std::uint16_t text_colour, std::uint16_t background, unsigned format,
                       int keyed, int extra) {
    if (!text || !*text) return nullptr;
    std::unique_ptr<plat::Font> fallback;
    if (!font) {
        fallback = DefaultFont();
        font = fallback.get();
    }
    // A font without the sample character measures 0; one pixel stands in for the cell.
    int cell = std::max(plat::MeasureText(*font, kCellSample, extra).cx, 1);
    long long width = static_cast<long long>(rect.right) - rect.left;
    long long height = static_cast<long long>(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    // The width is rounded up to whole cells: a width of 100 with a 16-pixel cell gives 112.
    long long cells = (width + cell - 1) / cell * cell;
    // Same bound as in PicText_, so the later rounding to 4 stays within 16 bits.
    if (cells > 0xFFFC) return nullptr;
    plat::Surface16 surface;
    SPic16_* p = Canvas(RoundUp(static_cast<int>(cells), 4), static_cast<int>(height), background,
                        keyed, surface);
    if (!p) return nullptr;
    plat::DrawTextBox(*font, text, plat::TextRect{rect.left, rect.top, rect.right, rect.bottom},
                      format, extra, surface, text_colour);
    return p;
}

SPic16_* PicTextBox_(const char* text, const PicRect& rect, plat::Font* font,
                     std::uint16_t text_colour, std::uint16_t background, int keyed, int extra) {
    // The default layout draws without clipping and breaks lines at words.
    return PicTextBoxEx_(text, rect, font, text_colour, background,
                         plat::kDtNoClip | plat::kDtWordBreak, keyed, extra);
}

SPic16_* PicFromBitmapKeyAt_(std::unique_ptr<PicBitmap> bitmap, int x, int y, int* size) {
    // ValidBitmap runs first, so width and height are read only from a non-null bitmap.
    if (!ValidBitmap(bitmap.get()) || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height)
        return nullptr;
    // The key is the pixel at row y, column x, converted the same way as every other pixel, so it
    // equals the converted pixels of that colour exactly.
    std::uint16_t key = To555(bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x]);
    return KeyedFromBitmap(*bitmap, key, size);
}

SPic16_* PicFromBitmapKey_(std::unique_ptr<PicBitmap> bitmap, std::uint16_t key, int* size) {
    if (!ValidBitmap(bitmap.get())) return nullptr;
    return KeyedFromBitmap(*bitmap, key, size);
}

SPic16_* PicSpriteFromBitmaps_(const PicBitmap* colour, const PicBitmap* alpha, int* size) {
    // Both bitmaps are required, of one size: the alpha is read pixel for pixel.
    if (!ValidBitmap(colour) || !ValidBitmap(alpha) || colour->width != alpha->width ||
        colour->height != alpha->height)
        return nullptr;
    // Each pixel takes colour's low 24 bits and alpha's low byte as its top byte: colour
    // 0x00112233 with alpha 0x80 gives 0x80112233.
    std::vector<std::uint32_t> px(colour->pixels.size());
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = (colour->pixels[i] & 0x00FFFFFF) | (alpha->pixels[i] & 0xFF) << 24;
    return PicMake16RleAlpha_(px.data(), colour->width, colour->height, size);
}
