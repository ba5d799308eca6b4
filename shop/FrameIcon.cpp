/*
 * Paints each pixel by its distance from the grid's centre (15.5 for 32 pixels); later tests
 * overwrite earlier ones, so rim, face, inner ring, shine and diamond stack in that order.
 */
#include "FrameIcon.h"

#include <cmath>

std::vector<std::uint32_t> FrameIcon() {
    constexpr int n = kFrameIconSize;
    constexpr double centre = (n - 1) / 2.0;
    constexpr std::uint32_t kRim = 0xFF8C5A00, kFace = 0xFFF2C230, kInner = 0xFFD9A21A,
                            kShine = 0xFFFFF3B0, kMark = 0xFFB01E1E;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double r = std::sqrt(dx * dx + dy * dy);
            std::uint32_t c = 0;
            if (r <= 15.5) c = kRim;
            if (r <= 13.5) c = kFace;
            if (r <= 10.5 && r >= 9.5) c = kInner;
            // A light on the upper left of the face, and a diamond in the middle.
            if (r <= 13.5 && dx + dy < -14 && dx + dy > -17) c = kShine;
            if (std::abs(dx) + std::abs(dy) <= 5.5) c = kMark;
            pixels[static_cast<std::size_t>(y) * n + x] = c;
        }
    return pixels;
}
