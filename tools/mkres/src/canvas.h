// Drawing the pack's pictures: a canvas of colour and coverage, shapes with soft edges, text in
// the table's font, and the 8-bit BMP files the table reads (colour pictures with a palette made
// for them, alpha pictures whose palette index is the alpha).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mkres {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb Mix(Rgb a, Rgb b, float t);
Rgb FromHex(std::uint32_t rrggbb);

// The transparent colour of keyed pictures.
inline constexpr Rgb kKeyBlue{0, 0, 1};

class Canvas {
public:
    Canvas(int w, int h, Rgb fill = {}, float alpha = 0.0f);
    int Width() const { return w_; }
    int Height() const { return h_; }

    // Paints colour over (x, y) with the given coverage 0..1 (alpha blending, alpha adds up).
    void Blend(int x, int y, Rgb colour, float coverage);
    Rgb Colour(int x, int y) const { return rgb_[Index(x, y)]; }
    float Alpha(int x, int y) const { return alpha_[Index(x, y)]; }

    // Every pixel's colour from f(x, y); alpha unchanged.
    template <typename F>
    void Shade(F f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                rgb_[Index(x, y)] = f(x, y, rgb_[Index(x, y)]);
    }

    // An ellipse (or a circle) with a one-pixel soft edge.
    void FillEllipse(float cx, float cy, float rx, float ry, Rgb colour, float opacity = 1.0f);
    // A ring between two ellipses of the same centre.
    void FillRing(float cx, float cy, float rx, float ry, float width, Rgb colour,
                  float opacity = 1.0f);
    void FillRect(int x, int y, int w, int h, Rgb colour, float opacity = 1.0f);
    // A polygon (any shape, even-odd rule), with 4x4 samples a pixel for its edge.
    struct Vertex {
        float x, y;
    };
    void FillPolygon(std::span<const Vertex> points, Rgb colour, float opacity = 1.0f);
    // A rectangle with rounded corners of radius r.
    void FillRoundRect(int x, int y, int w, int h, float r, Rgb colour, float opacity = 1.0f);
    // The outline of a rounded rectangle, width pixels wide inside its edge.
    void StrokeRoundRect(int x, int y, int w, int h, float r, float width, Rgb colour,
                         float opacity = 1.0f);
    // Text (CP950) in the table's font at pixel height, its cell's top-left at (x, y).
    void Text(std::string_view cp950, int x, int y, int height, Rgb colour, float opacity = 1.0f);
    // The same centred on x.
    void TextCentred(std::string_view cp950, int cx, int y, int height, Rgb colour,
                     float opacity = 1.0f);
    int TextWidth(std::string_view cp950, int height) const;
    // Bold text: the glyphs drawn twice, one pixel apart, over a soft shadow.
    void BoldText(std::string_view cp950, int x, int y, int height, Rgb colour, Rgb shadow);
    void BoldTextCentred(std::string_view cp950, int cx, int y, int height, Rgb colour, Rgb shadow);
    // Paints another canvas over this one at (x, y), its alpha as coverage.
    void Draw(const Canvas& src, int x, int y, float opacity = 1.0f);

    // The colour picture: an 8-bit BMP with a palette chosen for it (at most 256 colours of
    // 5 bits per channel, the depth the table shows).
    std::vector<std::uint8_t> ColourBmp() const;
    // A keyed picture: an 8-bit BMP whose pixel (0, 0) holds the transparent colour (pure blue,
    // kKeyBlue), which no other pixel has; pixels of half coverage or more are solid, their
    // colour laid over matte.
    std::vector<std::uint8_t> KeyedBmp(Rgb matte) const;
    // The alpha picture: an 8-bit BMP of the same size, grey palette, index = alpha.
    std::vector<std::uint8_t> AlphaBmp() const;
    // The colour picture with every pixel less than half covered painted key, for elements
    // that take the colour of pixel (0, 0) as transparent.
    std::vector<std::uint8_t> KeyPaintedBmp(Rgb key) const;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
               static_cast<std::size_t>(x);
    }
    int w_, h_;
    std::vector<Rgb> rgb_;
    std::vector<float> alpha_;
};

// A deterministic noise value in -1..1 for a pixel (felt grain, wood).
float Grain(int x, int y, std::uint32_t seed);

}  // namespace mkres

namespace mkres {

// src turned by angle (radians, clockwise on screen) and scaled by sx and sy about its middle,
// sampled with bilinear filtering, on a canvas just large enough (plus margin on every side).
Canvas Transformed(const Canvas& src, float angle, float sx, float sy, int margin = 1);

}  // namespace mkres
