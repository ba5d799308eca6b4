/*
 * Keeps a copy of the last presented frame of 16-bit pixels and, for each new frame, works out the
 * rectangles that differ, either over the whole frame or only inside the areas a caller names
 * through PresentAreas. A concrete Present calls KeepFrame, which fills changes_ with bands of
 * changed rows, folds more than kMaxChanges of them into one bounding box and counts frames.
 * NullDisplay does only that. CreateDisplay picks the display, and the free functions fit a frame
 * into a window with its aspect kept, map window points back to frame pixels, and prepare an X
 * compose cache folder before any window opens.
 */
#include "plat/display.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "plat/trace.h"
#include "sdl/sdl_devices.h"

namespace plat {
namespace {

// A display that shows nothing. Each Present re-reads the top-level window title and records the
// frame's changes through KeepFrame; the constructor reads the title once so that title_ starts
// out current.
class NullDisplay : public Display {
public:
    explicit NullDisplay(const DisplayOptions& options) : Display(options) { TitleChanged(); }
    bool Present(const std::uint16_t* pixels, int pitch_bytes) override {
        TitleChanged();
        return KeepFrame(pixels, pitch_bytes);
    }
};

// Window 0 stands for no window; each side must be between 1 and 8192 pixels.
bool UsableOptions(const DisplayOptions& o) {
    return o.window != 0 && o.width > 0 && o.height > 0 && o.width <= 8192 && o.height <= 8192;
}

}  // namespace

namespace {

// More separate areas than this are shown as the one area around them all.
constexpr std::size_t kMaxChanges = 16;

// Byte offsets of the first and the last byte that differ between two rows of n bytes that are
// known to differ somewhere.
std::size_t FirstDifference(const unsigned char* a, const unsigned char* b, std::size_t n) {
    // Compares 8 bytes at a time through memcpy loads, which need no alignment, then finishes byte
    // by byte from the word that differed or from the tail. Example: n=10 with only byte 9
    // differing gives one equal word, i=8, and the byte loop stops at 9.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The same scan from the end. The caller's guarantee that the rows differ keeps end above 0, so
// end - 1 is a valid offset.
std::size_t LastDifference(const unsigned char* a, const unsigned char* b, std::size_t n) {
    std::size_t end = n;
    for (; end >= 8; end -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + end - 8, 8);
        std::memcpy(&y, b + end - 8, 8);
        if (x != y) break;
    }
    while (end > 0 && a[end - 1] == b[end - 1])
        --end;
    return end - 1;
}

}  // namespace

// hinted_ is set only while Present runs, so only this call's KeepFrame limits its comparison to
// areas_; a plain Present compares the whole frame.
bool Display::PresentAreas(const std::uint16_t* pixels, int pitch_bytes,
                           std::span<const FrameRect> areas) {
    areas_.assign(areas.begin(), areas.end());
    hinted_ = true;
    const bool shown = Present(pixels, pitch_bytes);
    hinted_ = false;
    return shown;
}

// Each changed row yields its first and last differing pixel, and those pixels are copied into
// last_ so the next frame is compared with this one. Consecutive changed rows grow one band whose
// width is the union of theirs, and an equal row closes it. Example with area.x=0: row 5 changes
// pixels 3..4, giving {3,5,2,1}; row 6 changes 1..2, giving left 1, right max(5,3)=5, so
// {1,5,4,2}.
void Display::KeepArea(const std::uint16_t* pixels, int pitch_bytes, const FrameRect& area) {
    const int w = options_.width;
    const auto* src = reinterpret_cast<const unsigned char*>(pixels);
    const std::size_t span = static_cast<std::size_t>(area.w) * 2;
    // Rows that changed, gathered into bands of neighbouring rows.
    bool open = false;
    FrameRect band;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const unsigned char* row =
            src + static_cast<std::size_t>(y) * pitch_bytes + static_cast<std::size_t>(area.x) * 2;
        // last_ is indexed in pixels, with the frame width as its pitch, while the source uses
        // pitch_bytes.
        auto* old = reinterpret_cast<unsigned char*>(last_.data() +
                                                     static_cast<std::size_t>(y) * w + area.x);
        if (std::memcmp(row, old, span) == 0) {
            if (open) changes_.push_back(band);
            open = false;
            continue;
        }
        // Byte offsets halved give pixels, so a difference in either byte of a pixel marks the
        // same pixel.
        const int x0 = static_cast<int>(FirstDifference(row, old, span) / 2);
        const int x1 = static_cast<int>(LastDifference(row, old, span) / 2);
        // Only the differing span is copied; the pixels outside it already match.
        std::memcpy(old + 2 * x0, row + 2 * x0, static_cast<std::size_t>(x1 - x0 + 1) * 2);
        if (!open) {
            band = FrameRect{area.x + x0, y, x1 - x0 + 1, 1};
            open = true;
            continue;
        }
        const int left = std::min(band.x, area.x + x0);
        const int right = std::max(band.x + band.w, area.x + x1 + 1);
        band = FrameRect{left, band.y, right - left, band.h + 1};
    }
    if (open) changes_.push_back(band);
}

// Rejects a null frame or a pitch shorter than one row, and then leaves the counters untouched.
// The first frame is copied whole and reported as one full-frame change; later frames are compared
// in full unless hinted.
bool Display::KeepFrame(const std::uint16_t* pixels, int pitch_bytes) {
    const int w = options_.width, h = options_.height;
    if (!pixels || pitch_bytes < w * 2) return false;
    const auto* src = reinterpret_cast<const unsigned char*>(pixels);
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 2;
    changes_.clear();
    if (last_.empty()) {
        last_.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(last_.data() + static_cast<std::size_t>(y) * w,
                        src + static_cast<std::size_t>(y) * pitch_bytes, row_bytes);
        changes_.push_back(FrameRect{0, 0, w, h});
    } else if (!hinted_) {
        KeepArea(pixels, pitch_bytes, FrameRect{0, 0, w, h});
    } else {
        // Only the areas the caller says may have changed are compared.
        for (const FrameRect& a : areas_) {
            // Each hinted area is clipped to the frame, and a negative width or height counts as
            // 0. Example: {-5,10,20,4} in a 640-wide frame becomes x 0..15. An area that is empty
            // after clipping is skipped.
            const int x0 = std::clamp(a.x, 0, w), y0 = std::clamp(a.y, 0, h);
            const int x1 = std::clamp(a.x + std::max(a.w, 0), x0, w);
            const int y1 = std::clamp(a.y + std::max(a.h, 0), y0, h);
            if (x1 > x0 && y1 > y0)
                KeepArea(pixels, pitch_bytes, FrameRect{x0, y0, x1 - x0, y1 - y0});
        }
        // Bands from several areas interleave, so they are put in order of their top row.
        std::sort(changes_.begin(), changes_.end(),
                  [](const FrameRect& a, const FrameRect& b) { return a.y < b.y; });
    }
    // More than kMaxChanges rectangles become their bounding box. Example: {0,0,4,1} and
    // {10,20,2,3} give {0,0,12,23}.
    if (changes_.size() > kMaxChanges) {
        FrameRect all = changes_.front();
        for (const FrameRect& r : changes_) {
            const int left = std::min(all.x, r.x), right = std::max(all.x + all.w, r.x + r.w);
            const int top = std::min(all.y, r.y);
            const int bottom = std::max(all.y + all.h, r.y + r.h);
            all = FrameRect{left, top, right - left, bottom - top};
        }
        changes_.assign(1, all);
    }
    // frames_ counts every accepted frame and shown_ only those with a change; the first frame
    // always counts as shown.
    ++frames_;
    if (!changes_.empty()) ++shown_;
    return true;
}

// Clearing first means a rejected icon leaves none. Only sizes up to 256 by 256 are taken, as w*h
// ARGB values.
void Display::SetIcon(const std::uint32_t* argb, int w, int h) {
    icon_.clear();
    icon_w_ = 0;
    if (!argb || w <= 0 || h <= 0 || w > 256 || h > 256) return;
    icon_.assign(argb, argb + static_cast<std::size_t>(w) * h);
    icon_w_ = w;
}

// Follows GetParent until it answers 0, so a window without a parent is its own top level.
WindowId Display::TopLevelWindow() const {
    WindowId w = options_.window;
    while (WindowId parent = GetParent(w))
        w = parent;
    return w;
}

// True only when the title differs from the one seen last.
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

// QNV_DISPLAY=null forces the null display; any other value is passed on to the SDL display. When
// no SDL display can be made, the null display is the fallback.
std::unique_ptr<Display> CreateDisplay(const DisplayOptions& options) {
    if (!UsableOptions(options)) return nullptr;
    const char* choice = std::getenv("QNV_DISPLAY");
    if (choice && std::string_view(choice) == "null") return CreateNullDisplay(options);
    if (auto display = CreateSdlDisplay(options, choice ? choice : "")) return display;
    Trace("display: no machine display, frames are not shown");
    return CreateNullDisplay(options);
}

// Largest size with the frame's aspect that fits the window, centred. The ratios are compared by
// cross-multiplying in 64 bits. Example: window 800x600 and frame 640x400: 800*400=320000 <=
// 600*640=384000, so the width decides, h=800*400/640=500, y=50. Invalid sizes return the default
// placement.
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

// Points in the bars around the frame answer false. Inside the frame, the offset is scaled down to
// frame pixels.
bool WindowToFrame(const FramePlacement& p, int frame_w, int frame_h, int wx, int wy, int* fx,
                   int* fy) {
    if (p.w <= 0 || p.h <= 0 || frame_w <= 0 || frame_h <= 0) return false;
    if (wx < p.x || wy < p.y || wx >= p.x + p.w || wy >= p.y + p.h) return false;
    *fx = static_cast<int>(static_cast<long long>(wx - p.x) * frame_w / p.w);
    *fy = static_cast<int>(static_cast<long long>(wy - p.y) * frame_h / p.h);
    return true;
}

namespace {

// Window offset d scaled from size from to size to, rounded down (also below 0, so that the
// pixel left of the frame is -1, not 0), then kept within 16 bits.
int ScaleDown(long long d, int from, int to) {
    // Negative offsets are rounded toward minus infinity. Example: d=-1, from=2, to=1 gives v=-1
    // and -((1+1)/2)=-1, where plain division would give 0.
    long long v = d * to;
    v = v >= 0 ? v / from : -((-v + from - 1) / from);
    return static_cast<int>(std::clamp<long long>(v, -32768, 32767));
}

}  // namespace

// Unlike WindowToFrame, points outside the placement still map, to frame coordinates beyond its
// edges.
bool WindowToFrameAnywhere(const FramePlacement& p, int frame_w, int frame_h, int wx, int wy,
                           int* fx, int* fy) {
    if (p.w <= 0 || p.h <= 0 || frame_w <= 0 || frame_h <= 0) return false;
    *fx = ScaleDown(static_cast<long long>(wx) - p.x, p.w, frame_w);
    *fy = ScaleDown(static_cast<long long>(wy) - p.y, p.h, frame_h);
    return true;
}

// An empty answer means nothing is to be done: XCOMPOSECACHE is already set, or the
// ~/.compose-cache folder exists. Otherwise the folder goes under an absolute XDG_CACHE_HOME, or
// else under an absolute HOME.
std::string ComposeCacheFolder(const char* xcomposecache, const char* xdg_cache_home,
                               const char* home, bool home_cache_exists) {
    if (xcomposecache && *xcomposecache) return {};
    if (home_cache_exists) return {};
    // A relative XDG_CACHE_HOME is no folder by XDG's rules.
    if (xdg_cache_home && *xdg_cache_home == '/')
        return std::string(xdg_cache_home) + "/X11/xcompose";
    if (home && *home == '/') return std::string(home) + "/.cache/X11/xcompose";
    return {};
}

// Only when DISPLAY is set and the null display is not chosen.
void PrepareWindowSystem() {
    // Only a window on an X server opens an input method.
    const char* display = std::getenv("DISPLAY");
    const char* choice = std::getenv("QNV_DISPLAY");
    if (!display || !*display || (choice && std::string_view(choice) == "null")) return;
    const char* home = std::getenv("HOME");
    struct stat st;
    const bool home_cache = home && *home == '/' &&
                            stat((std::string(home) + "/.compose-cache").c_str(), &st) == 0 &&
                            S_ISDIR(st.st_mode);
    const std::string folder = ComposeCacheFolder(std::getenv("XCOMPOSECACHE"),
                                                  std::getenv("XDG_CACHE_HOME"), home, home_cache);
    if (folder.empty()) return;
    // Each missing folder on the way is made private; an existing one is left as it is (the X
    // library uses the last one only when it is the member's and no one else may write to it).
    for (std::size_t at = folder.find('/', 1); at != std::string::npos;
         at = folder.find('/', at + 1))
        mkdir(folder.substr(0, at).c_str(), 0700);
    // Errors on the parents are ignored, but the last folder must be made or already exist.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    // Overwrite flag 0: a value already in the environment is kept.
    setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

}  // namespace plat
