// What a program asks of the window manager for its X window: the size hints (a window that can
// be neither resized nor maximised gives the same minimum and maximum) and the icon. Include
// after the project's headers: Xlib's macros (None, Status) would break them.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace testing_support {

// Whether the window holds its size w x h: its minimum and maximum size are both w x h.
inline bool FixedSize(Display* display, Window w, int width, int height) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, w, &hints, &supplied)) return false;
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == width &&
           hints.max_width == width && hints.min_height == height && hints.max_height == height;
}

// The window's first icon as 0xAARRGGBB pixels, its width in *icon_w (0 and empty for none).
inline std::vector<std::uint32_t> WindowIcon(Display* display, Window w, int* icon_w) {
    *icon_w = 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, w, icon, 0, LONG_MAX / 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return {};
    // 32-bit properties come as longs: width, height, then the pixels.
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    std::vector<std::uint32_t> pixels;
    if (format == 32 && count >= 2 && v[0] > 0 && v[1] > 0 && count - 2 >= v[0] * v[1]) {
        *icon_w = static_cast<int>(v[0]);
        for (unsigned long i = 0; i < v[0] * v[1]; ++i)
            pixels.push_back(static_cast<std::uint32_t>(v[2 + i]));
    }
    XFree(data);
    return pixels;
}

}  // namespace testing_support
