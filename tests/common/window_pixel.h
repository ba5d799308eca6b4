// The colour of a pixel of an X window as the server has it, for the tests that look at what a
// program shows. Include after the project's headers: Xlib's macros (None, Status) would break
// them.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace testing_support {

// 0x00RRGGBB, each channel widened to 8 bits; 0xFFFFFFFF when the pixel cannot be read.
inline std::uint32_t WindowPixel(Display* display, Window w, int x, int y) {
    XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const unsigned long v = XGetPixel(image, 0, 0);
    auto channel = [v](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return static_cast<std::uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    const std::uint32_t rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                              channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
}

}  // namespace testing_support
