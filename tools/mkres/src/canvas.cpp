/*
 * Pictures are drawn in floating-point RGB with a coverage alpha per pixel. Every primitive
 * (ellipse, ring, rectangle, polygon, rounded rectangle, text) computes an antialiased coverage
 * per pixel and passes it to Blend, which composites source-over. Export turns the float pixels
 * into 5-5-5 colours and builds an up-to-256-entry palette by weighted median cut for an 8-bit
 * BMP. It can also flatten the picture onto a matte with a reserved key colour, or write the alpha
 * alone as greys. Transformed resamples a canvas rotated and scaled, with bilinear filtering
 * weighted by alpha.
 */
#include "canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "picture/bmp.h"
#include "plat/codec.h"
#include "plat/font.h"

namespace mkres {
namespace {

// The table's text face.
constexpr const char* kFace = "新細明體";

// A band width that reaches every inner pixel: a ring or an outline this wide is the filled
// shape (its inner edge's coverage is 0 everywhere).
constexpr float kWhole = std::numeric_limits<float>::infinity();

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Each channel is clamped, then rounded to 0..31, with red in bits 10 to 14. For example, (1, 0.5,
// 0) gives 31, 16 and 0, which is 0x7E00.
std::uint16_t To555(Rgb c) {
    auto ch = [](float v) { return static_cast<std::uint16_t>(std::lround(Clamp01(v) * 31.0f)); };
    return static_cast<std::uint16_t>(ch(c.r) << 10 | ch(c.g) << 5 | ch(c.b));
}

// Each 5-bit channel is widened by repeating its top bits, so 31 becomes 255, 0 stays 0, and 16
// becomes 132.
std::uint32_t Rgb888Of555(std::uint16_t p) {
    auto widen = [](std::uint32_t c5) { return c5 << 3 | c5 >> 2; };
    return widen((p >> 10) & 31) << 16 | widen((p >> 5) & 31) << 8 | widen(p & 31);
}

// Median cut over the 5-5-5 colours of a picture. Counts are weighed by their square root, and
// the box with the largest weighed error is split first, so that small areas of a colour of
// their own (a chip among a felt of many greens) keep that colour.
std::vector<std::uint16_t> Palette(const std::map<std::uint16_t, std::uint32_t>& histogram,
                                   std::size_t maxColours = 256) {
    using Entry = std::pair<std::uint16_t, double>;
    // Channel 0 is red, 1 is green and 2 is blue.
    auto channel = [](std::uint16_t p, int c) {
        return static_cast<double>((p >> (10 - 5 * c)) & 31);
    };
    struct Box {
        std::vector<Entry> colours;
        double mean[3] = {0, 0, 0};
        double error = 0;
    };
    // Computes the weight-averaged mean colour and the summed weighted squared deviation from it.
    // An empty box gets mean 0 and error 0.
    auto measure = [&](Box& b) {
        double weight = 0;
        for (int c = 0; c < 3; ++c)
            b.mean[c] = 0;
        for (const auto& [p, w] : b.colours) {
            for (int c = 0; c < 3; ++c)
                b.mean[c] += channel(p, c) * w;
            weight += w;
        }
        for (int c = 0; c < 3; ++c)
            b.mean[c] = weight > 0 ? b.mean[c] / weight : 0;
        b.error = 0;
        for (const auto& [p, w] : b.colours)
            for (int c = 0; c < 3; ++c)
                b.error += w * (channel(p, c) - b.mean[c]) * (channel(p, c) - b.mean[c]);
    };
    std::vector<Box> boxes(1);
    for (const auto& [p, n] : histogram)
        boxes[0].colours.emplace_back(p, std::sqrt(static_cast<double>(n)));
    measure(boxes[0]);
    // Splitting stops at maxColours boxes, or earlier when no box of two or more colours has a
    // positive error.
    while (boxes.size() < maxColours) {
        int best = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].colours.size() > 1 && (best < 0 || boxes[i].error > boxes[best].error))
                best = static_cast<int>(i);
        if (best < 0 || boxes[best].error <= 0) break;
        auto& colours = boxes[best].colours;
        // Cut along the channel of the widest spread, where the weight halves.
        int axis = 0;
        double widest = -1;
        for (int c = 0; c < 3; ++c) {
            double lo = 31, hi = 0;
            for (const auto& e : colours) {
                lo = std::min(lo, channel(e.first, c));
                hi = std::max(hi, channel(e.first, c));
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                axis = c;
            }
        }
        std::sort(colours.begin(), colours.end(), [&](const Entry& a, const Entry& b) {
            return channel(a.first, axis) < channel(b.first, axis);
        });
        double total = 0, half = 0;
        for (const auto& e : colours)
            total += e.second;
        // The cut runs from 1 to at most size − 1, so both halves stay non-empty. For example,
        // weights 1, 1, 6 give cut 2: a lower box {1, 1} and an upper box {6}.
        std::size_t cut = 1;
        for (; cut < colours.size() - 1; ++cut) {
            half += colours[cut - 1].second;
            if (half * 2 >= total) break;
        }
        Box upper;
        // The split box keeps the lower part in place. The upper part is appended only after the
        // colours reference has been used, since push_back may move the vector.
        upper.colours.assign(colours.begin() + static_cast<long>(cut), colours.end());
        colours.resize(cut);
        measure(boxes[best]);
        measure(upper);
        boxes.push_back(std::move(upper));
    }
    std::vector<std::uint16_t> palette;
    // Each box's weighted mean, rounded, becomes one 5-5-5 palette entry.
    for (const auto& box : boxes) {
        if (box.colours.empty()) continue;
        auto avg = [&](int c) { return static_cast<std::uint16_t>(std::lround(box.mean[c])); };
        palette.push_back(static_cast<std::uint16_t>(avg(0) << 10 | avg(1) << 5 | avg(2)));
    }
    return palette;
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// For example, 0xFF8000 gives (1, about 0.502, 0).
Rgb FromHex(std::uint32_t c) {
    return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f};
}

// Hashes x, y and seed, then maps the low 16 bits onto about −1 to 1: 0 gives −1 and 65535 gives
// 1. The same inputs always give the same value.
float Grain(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 32767.5f - 1.0f;
}

Canvas::Canvas(int w, int h, Rgb fill, float alpha)
    : w_(w),
      h_(h),
      rgb_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill),
      alpha_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), alpha) {}

// Source-over compositing: the new alpha is c + a(1 − c), and the colour moves toward the new one
// by c / out. For example, alpha 0.5 under coverage 0.5 gives 0.75, with the colour moved two
// thirds of the way. Pixels off the canvas and zero coverage are ignored.
void Canvas::Blend(int x, int y, Rgb colour, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    coverage = Clamp01(coverage);
    std::size_t i = Index(x, y);
    float a = alpha_[i];
    float out = coverage + a * (1 - coverage);
    if (out > 0) {
        // Colour weighted by what each layer contributes to the result.
        float t = coverage / out;
        rgb_[i] = Mix(rgb_[i], colour, t);
    }
    alpha_[i] = out;
}

// An infinite band makes the inner term clamp to 0, so the whole inside is filled.
void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Rgb colour, float opacity) {
    FillRing(cx, cy, rx, ry, kWhole, colour, opacity);
}

void Canvas::FillRing(float cx, float cy, float rx, float ry, float width, Rgb colour,
                      float opacity) {
    // The bounds are padded by one pixel for the antialiased edge, then clipped to the canvas.
    int x0 = static_cast<int>(std::floor(cx - rx - 1)),
        x1 = static_cast<int>(std::ceil(cx + rx + 1));
    int y0 = static_cast<int>(std::floor(cy - ry - 1)),
        y1 = static_cast<int>(std::ceil(cy + ry + 1));
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy);
            // Distance to the outer edge in pixels, roughly.
            float outer = (1 - d) * std::min(rx, ry);
            float inner = outer - width;
            float c = Clamp01(outer + 0.5f) - Clamp01(inner + 0.5f);
            Blend(x, y, colour, c * opacity);
        }
}

void Canvas::FillRect(int x, int y, int w, int h, Rgb colour, float opacity) {
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i)
            Blend(i, j, colour, opacity);
}

void Canvas::FillPolygon(std::span<const Vertex> points, Rgb colour, float opacity) {
    // Fewer than three points draw nothing. Coverage comes from a 4-by-4 grid of samples per pixel
    // under the even-odd rule, divided by 16.
    if (points.size() < 3) return;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vertex& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    auto inside = [&](float px, float py) {
        bool in = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vertex &a = points[i], &b = points[j];
            // The straddle test skips horizontal edges, so the division never has b.y equal to
            // a.y.
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(h_ - 1, static_cast<int>(y1));
         ++y)
        for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(w_ - 1, static_cast<int>(x1));
             ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
            Blend(x, y, colour, hits / 16.0f * opacity);
        }
}

void Canvas::FillRoundRect(int x, int y, int w, int h, float r, Rgb colour, float opacity) {
    StrokeRoundRect(x, y, w, h, r, kWhole, colour, opacity);
}

void Canvas::StrokeRoundRect(int x, int y, int w, int h, float r, float width, Rgb colour,
                             float opacity) {
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) {
            float px = i + 0.5f, py = j + 0.5f;
            // qx and qy are zero along the straight parts. There, edge is the distance to the
            // nearest side, capped at r. For example, a stroke with r 7 and width 1.2 leaves the
            // middle uncovered.
            float qx = std::max({x + r - px, px - (x + w - r), 0.0f});
            float qy = std::max({y + r - py, py - (y + h - r), 0.0f});
            float edge = r - std::sqrt(qx * qx + qy * qy);
            float c = Clamp01(edge + 0.5f) - Clamp01(edge - width + 0.5f);
            Blend(i, j, colour, c * opacity);
        }
}

// A font is created on each call, and the width is the extent plat::MeasureText reports for it.
int Canvas::TextWidth(std::string_view text, int height) const {
    auto font = plat::CreateFont({kFace, height, 0, 0});
    return plat::MeasureText(*font, text, 0).cx;
}

void Canvas::Text(std::string_view text, int x, int y, int height, Rgb colour, float opacity) {
    auto font = plat::CreateFont({kFace, height, 0, 0});
    plat::TextExtent size = plat::MeasureText(*font, text, 0);
    if (size.cx <= 0 || size.cy <= 0) return;
    // The glyphs are drawn white on black into a 16-bit surface; the white is the coverage.
    std::vector<std::uint16_t> mask(static_cast<std::size_t>(size.cx) * size.cy, 0);
    plat::Surface16 surface{mask.data(), size.cx, size.cy, size.cx};
    plat::DrawTextLine(*font, text, 0, 0, 0, surface, 0x7FFF);
    for (int j = 0; j < size.cy; ++j)
        for (int i = 0; i < size.cx; ++i)
            if (mask[static_cast<std::size_t>(j) * size.cx + i])
                Blend(x + i, y + j, colour, opacity);
}

void Canvas::TextCentred(std::string_view text, int cx, int y, int height, Rgb colour,
                         float opacity) {
    Text(text, cx - TextWidth(text, height) / 2, y, height, colour, opacity);
}

// Two shadow copies at offsets (1, 2) and (2, 2) go first at 0.6 opacity. Then the text is drawn
// at offsets 0 and 1, which thickens its strokes by one pixel.
void Canvas::BoldText(std::string_view text, int x, int y, int height, Rgb colour, Rgb shadow) {
    Text(text, x + 1, y + 2, height, shadow, 0.6f);
    Text(text, x + 2, y + 2, height, shadow, 0.6f);
    Text(text, x, y, height, colour);
    Text(text, x + 1, y, height, colour);
}

void Canvas::BoldTextCentred(std::string_view text, int cx, int y, int height, Rgb colour,
                             Rgb shadow) {
    // The +1 counts the extra pixel that the doubled text adds to the width.
    BoldText(text, cx - (TextWidth(text, height) + 1) / 2, y, height, colour, shadow);
}

// Each source pixel is composited with its own alpha times opacity. Blend clips anything outside
// this canvas.
void Canvas::Draw(const Canvas& src, int x, int y, float opacity) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i)
            Blend(x + i, y + j, src.rgb_[src.Index(i, j)], src.alpha_[src.Index(i, j)] * opacity);
}

namespace {

// An 8-bit BMP of 5-5-5 pixels: a palette made for them, each pixel its nearest entry. With a
// key, the key is entry 0, exactly, and no other pixel takes it.
std::vector<std::uint8_t> EncodeIndexed(int w, int h, const std::vector<std::uint16_t>& pixels,
                                        const std::uint16_t* key) {
    std::map<std::uint16_t, std::uint32_t> histogram;
    for (std::uint16_t p : pixels)
        if (!key || p != *key) ++histogram[p];
    // With a key, the palette is limited to 255 so the key can be inserted as entry 0 within 256.
    std::vector<std::uint16_t> palette = Palette(histogram, key ? 255 : 256);
    if (key) palette.insert(palette.begin(), *key);
    std::uint32_t bmpPalette[256] = {};
    for (std::size_t i = 0; i < palette.size(); ++i)
        bmpPalette[i] = Rgb888Of555(palette[i]);
    std::map<std::uint16_t, std::uint8_t> nearest;
    if (key) nearest[*key] = 0;
    for (const auto& kv : histogram) {
        int best = 0;
        long bestDist = -1;
        // With a key, the search starts at entry 1, so only the key maps to 0. Distances are
        // squared 5-bit differences, and on a tie the lower index wins.
        for (std::size_t i = key ? 1 : 0; i < palette.size(); ++i) {
            long d = 0;
            for (int c = 0; c < 3; ++c) {
                long a = (kv.first >> (10 - 5 * c)) & 31, b = (palette[i] >> (10 - 5 * c)) & 31;
                d += (a - b) * (a - b);
            }
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = static_cast<int>(i);
            }
        }
        nearest[kv.first] = static_cast<std::uint8_t>(best);
    }
    std::vector<std::uint8_t> indices(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        indices[i] = nearest[pixels[i]];
    return BmpEncode8(w, h, bmpPalette, indices.data());
}

}  // namespace

// The alpha is ignored here, and every pixel keeps its own colour.
std::vector<std::uint8_t> Canvas::ColourBmp() const {
    std::vector<std::uint16_t> pixels(rgb_.size());
    for (std::size_t i = 0; i < rgb_.size(); ++i)
        pixels[i] = To555(rgb_[i]);
    return EncodeIndexed(w_, h_, pixels, nullptr);
}

std::vector<std::uint8_t> Canvas::KeyedBmp(Rgb matte) const {
    const std::uint16_t key = To555(kKeyBlue);
    std::vector<std::uint16_t> pixels(rgb_.size());
    for (std::size_t i = 0; i < rgb_.size(); ++i) {
        // Pixels under half alpha become the key. The rest are flattened onto the matte by their
        // alpha, so alpha 0.8 keeps 80% of the pixel's colour. Flipping the lowest blue bit moves
        // a visible pixel off the key.
        if (alpha_[i] < 0.5f) {
            pixels[i] = key;
            continue;
        }
        std::uint16_t p = To555(Mix(matte, rgb_[i], Clamp01(alpha_[i])));
        if (p == key) p ^= 1;  // a visible pixel never reads as the key
        pixels[i] = p;
    }
    // The key is the colour of pixel (0, 0).
    if (!pixels.empty()) pixels[0] = key;
    return EncodeIndexed(w_, h_, pixels, &key);
}

std::vector<std::uint8_t> Canvas::AlphaBmp() const {
    std::uint32_t grey[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        grey[i] = i * 0x010101u;
    std::vector<std::uint8_t> indices(alpha_.size());
    for (std::size_t i = 0; i < alpha_.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(std::lround(Clamp01(alpha_[i]) * 255.0f));
    return BmpEncode8(w_, h_, grey, indices.data());
}

// Unlike KeyedBmp, opaque pixels are not flattened onto a matte, and no palette entry is reserved
// for the key.
std::vector<std::uint8_t> Canvas::KeyPaintedBmp(Rgb key) const {
    Canvas keyed(*this);
    for (std::size_t i = 0; i < keyed.rgb_.size(); ++i)
        if (keyed.alpha_[i] < 0.5f) keyed.rgb_[i] = key;
    return keyed.ColourBmp();
}

}  // namespace mkres

namespace mkres {

Canvas Transformed(const Canvas& src, float angle, float sx, float sy, int margin) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float hw = src.Width() * sx / 2.0f, hh = src.Height() * sy / 2.0f;
    // The size is the bounding box of the scaled, turned source, plus a margin on each side. For
    // example, a 100-by-50 source at angle 0 and scale 1 with margin 2 gives 104 by 54.
    const int w =
        static_cast<int>(std::ceil(2 * (std::fabs(hw * c) + std::fabs(hh * s)))) + 2 * margin;
    const int h =
        static_cast<int>(std::ceil(2 * (std::fabs(hw * s) + std::fabs(hh * c)))) + 2 * margin;
    Canvas out(w, h);
    // A scale of zero or below returns the sized canvas left fully transparent.
    if (sx <= 0 || sy <= 0) return out;
    const float cx = w / 2.0f, cy = h / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Back into the source: undo the turn, then the scale.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // The transposed rotation undoes the turn, dividing by the scale undoes the scale, and
            // the −0.5 converts to source pixel centres.
            const float u = (dx * c + dy * s) / sx + src.Width() / 2.0f - 0.5f;
            const float v = (-dx * s + dy * c) / sy + src.Height() / 2.0f - 0.5f;
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            const float fu = u - u0, fv = v - v0;
            float a = 0;
            Rgb sum;
            // Bilinear sampling weights each colour by its alpha, so transparent neighbours don't
            // tint the edges. Samples outside the source are skipped, which lowers the alpha at
            // the border.
            for (int k = 0; k < 4; ++k) {
                const int su = u0 + (k & 1), sv = v0 + (k >> 1);
                if (su < 0 || sv < 0 || su >= src.Width() || sv >= src.Height()) continue;
                const float wgt = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                const float pa = src.Alpha(su, sv) * wgt;
                const Rgb pc = src.Colour(su, sv);
                sum = {sum.r + pc.r * pa, sum.g + pc.g * pa, sum.b + pc.b * pa};
                a += pa;
            }
            // Dividing by a undoes the alpha weighting before Blend composites the pixel with
            // coverage a.
            if (a > 0) out.Blend(x, y, {sum.r / a, sum.g / a, sum.b / a}, a);
        }
    return out;
}

}  // namespace mkres
