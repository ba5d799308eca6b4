#include "plat/display.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "plat/trace.h"
#include "sdl/sdl_devices.h"

namespace plat {
namespace {

class NullDisplay : public Display {
public:
    explicit NullDisplay(const DisplayOptions& options) : Display(options) { TitleChanged(); }
    bool Present(const std::uint16_t* pixels, int pitch_bytes) override {
        TitleChanged();
        return KeepFrame(pixels, pitch_bytes);
    }
};

bool UsableOptions(const DisplayOptions& o) {
    return o.window != 0 && o.width > 0 && o.height > 0 && o.width <= 8192 && o.height <= 8192;
}

}  // namespace

bool Display::KeepFrame(const std::uint16_t* pixels, int pitch_bytes) {
    const int w = options_.width, h = options_.height;
    if (!pixels || pitch_bytes < w * 2) return false;
    last_.resize(static_cast<std::size_t>(w) * h);
    const auto* src = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < h; ++y)
        std::memcpy(&last_[static_cast<std::size_t>(y) * w],
                    src + static_cast<std::size_t>(y) * pitch_bytes,
                    static_cast<std::size_t>(w) * 2);
    ++frames_;
    return true;
}

WindowId Display::TopLevelWindow() const {
    WindowId w = options_.window;
    while (WindowId parent = GetParent(w))
        w = parent;
    return w;
}

bool Display::TitleChanged() {
    std::string title = GetWindowTitle(TopLevelWindow());
    if (title == title_) return false;
    title_ = std::move(title);
    return true;
}

std::unique_ptr<Display> CreateNullDisplay(const DisplayOptions& options) {
    if (!UsableOptions(options)) return nullptr;
    return std::make_unique<NullDisplay>(options);
}

std::unique_ptr<Display> CreateDisplay(const DisplayOptions& options) {
    if (!UsableOptions(options)) return nullptr;
    const char* choice = std::getenv("QNV_DISPLAY");
    if (choice && std::string_view(choice) == "null") return CreateNullDisplay(options);
    if (auto display = CreateSdlDisplay(options)) return display;
    Trace("display: no machine display, frames are not shown");
    return CreateNullDisplay(options);
}

FramePlacement PlaceFrame(int window_w, int window_h, int frame_w, int frame_h) {
    FramePlacement p;
    if (window_w <= 0 || window_h <= 0 || frame_w <= 0 || frame_h <= 0) return p;
    const long long ww = window_w, wh = window_h, fw = frame_w, fh = frame_h;
    if (ww * fh <= wh * fw) {  // the width decides
        p.w = window_w;
        p.h = static_cast<int>(ww * fh / fw);
    } else {
        p.h = window_h;
        p.w = static_cast<int>(wh * fw / fh);
    }
    p.x = (window_w - p.w) / 2;
    p.y = (window_h - p.h) / 2;
    return p;
}

bool WindowToFrame(const FramePlacement& p, int frame_w, int frame_h, int wx, int wy, int* fx,
                   int* fy) {
    if (p.w <= 0 || p.h <= 0 || frame_w <= 0 || frame_h <= 0) return false;
    if (wx < p.x || wy < p.y || wx >= p.x + p.w || wy >= p.y + p.h) return false;
    *fx = static_cast<int>(static_cast<long long>(wx - p.x) * frame_w / p.w);
    *fy = static_cast<int>(static_cast<long long>(wy - p.y) * frame_h / p.h);
    return true;
}

}  // namespace plat
