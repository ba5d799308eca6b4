// The colour of a pixel of an X window as the server has it, for the tests that look at what a
// program shows, and the window system's close request. Include after the project's headers:
// Xlib's macros (None, Status) would break them.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace testing_support {

// A pixel value of an image as 0x00RRGGBB, each channel widened to 8 bits.
inline std::uint32_t PixelRgb(const XImage* image, unsigned long v) {
    auto channel = [v](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return static_cast<std::uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    return channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
           channel(image->blue_mask);
}

// 0x00RRGGBB, each channel widened to 8 bits; 0xFFFFFFFF when the pixel cannot be read.
inline std::uint32_t WindowPixel(Display* display, Window w, int x, int y) {
    XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const std::uint32_t rgb = PixelRgb(image, XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return rgb;
}

// The window system's close request (the title bar's close box).
inline void RequestClose(Display* display, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &ev);
    XFlush(display);
}

}  // namespace testing_support
