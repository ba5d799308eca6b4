// The display device: a window of the machine that shows a program window's 16-bit frame and
// turns the mouse and keyboard over it into that window's messages (see input.h).
//
// Each program window that draws (the table's child view, the shop's frame) gets its own
// display. Device events are pumped by the message loop; a request to close the machine window
// is posted as msg::kClose to the top-level ancestor of the display's window. The machine
// window's title follows the title of that top-level window.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plat/window.h"

namespace plat {

// A rectangle of frame pixels.
struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FrameRect&) const = default;
};

struct DisplayOptions {
    WindowId window = 0;  // receives the mouse and character messages
    int width = 800;      // frame size in pixels
    int height = 600;
};

class Display {
public:
    virtual ~Display() = default;

    // Shows a frame of Width() x Height() X1R5G5B5 pixels whose rows lie pitch_bytes apart.
    // False (nothing shown) for a null frame or a pitch shorter than a row. Only what differs
    // from the last frame goes to the machine; a frame equal to it costs one comparison.
    virtual bool Present(const std::uint16_t* pixels, int pitch_bytes) = 0;
    // Present, told that the frame differs from the last one presented only inside areas:
    // nothing outside them is compared or shown again.
    bool PresentAreas(const std::uint16_t* pixels, int pitch_bytes,
                      std::span<const FrameRect> areas);
    // Restores the window if it is minimised and brings it in front of the others. Overrides
    // call this too: it counts the requests.
    virtual void Raise() { ++raises_; }
    // Gives the machine window its icon: w x h pixels 0xAARRGGBB, row after row. Overrides call
    // this too: it keeps a copy.
    virtual void SetIcon(const std::uint32_t* argb, int w, int h);
    // The icon last given (empty before), w x h pixels.
    const std::vector<std::uint32_t>& Icon() const { return icon_; }
    int IconWidth() const { return icon_w_; }

    WindowId Window() const { return options_.window; }
    int Width() const { return options_.width; }
    int Height() const { return options_.height; }
    // The last frame presented, row after row without padding (empty before the first). It is
    // the display's one copy of the frame: the window is repainted from it.
    const std::vector<std::uint16_t>& LastFrame() const { return last_; }
    // Frames presented, and of those the frames that changed what the window shows.
    std::uint64_t FrameCount() const { return frames_; }
    std::uint64_t ShownCount() const { return shown_; }
    // The areas the last present changed, top to bottom (empty when it changed nothing).
    const std::vector<FrameRect>& LastChanges() const { return changes_; }
    // How often the window was asked to come to the front.
    std::uint64_t RaiseCount() const { return raises_; }
    // Keeps the mouse while a button is held: motion and releases outside the window still
    // reach the display's window, in frame pixels that lie outside the frame (negative or
    // beyond its size). Losing the focus ends it. Overrides call this too: it records the state.
    virtual void CaptureMouse(bool on) { captured_ = on; }
    bool MouseCaptured() const { return captured_; }
    // The title currently shown (CP950).
    const std::string& Title() const { return title_; }

protected:
    explicit Display(const DisplayOptions& options) : options_(options) {}
    // Takes what differs from LastFrame into it and lists the changed areas in changes_; false
    // when the arguments are unusable.
    bool KeepFrame(const std::uint16_t* pixels, int pitch_bytes);
    // Takes what differs inside area into LastFrame, noting the changed bands.
    void KeepArea(const std::uint16_t* pixels, int pitch_bytes, const FrameRect& area);
    // True when the top-level window's title changed since the last call (then in title_).
    bool TitleChanged();
    // The top-level ancestor of the display's window.
    WindowId TopLevelWindow() const;

    DisplayOptions options_;
    std::vector<std::uint16_t> last_;
    std::vector<FrameRect> changes_;
    // The areas of a PresentAreas call, while it runs.
    std::vector<FrameRect> areas_;
    bool hinted_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t shown_ = 0;
    std::uint64_t raises_ = 0;
    std::vector<std::uint32_t> icon_;
    int icon_w_ = 0;
    bool captured_ = false;
    std::string title_;
};

// The machine's display (an SDL window), or the null display when QNV_DISPLAY=null is set or no
// display can be opened. Null for unusable options (no window, a size not above 0).
//
// How an SDL window shows its frames: where a graphics processor renders, through SDL's
// accelerated renderer; otherwise (no render device, a server without direct rendering, or a
// renderer that is a software rasteriser) the changed areas are converted straight into the
// window's own surface. QNV_DISPLAY=surface, software (SDL's software renderer) or gpu (SDL's
// accelerated renderer, whatever it is) forces a way.
std::unique_ptr<Display> CreateDisplay(const DisplayOptions& options);
// A display that only keeps its frames (tests, and machines without a screen).
std::unique_ptr<Display> CreateNullDisplay(const DisplayOptions& options);

// To be called first in main, before any thread starts (it may set an environment variable).
// The X library builds the table of the keyboard's compose sequences from the locale's compose
// file each time a window system connection opens its input method (some 50 million
// instructions for the common UTF-8 locales); it keeps a built table in a cache folder only when
// one is named. Unless the member named one ($XCOMPOSECACHE, ~/.compose-cache), this names
// $XDG_CACHE_HOME/X11/xcompose (else ~/.cache/X11/xcompose), made private if missing, so that
// the second start reads the table back. Nothing without an X display ($DISPLAY) or with
// QNV_DISPLAY=null. The X library checks that the cached table is of the
// same file and ignores the cache for the superuser.
void PrepareWindowSystem();
// The folder PrepareWindowSystem names from these environment values (each may be null): empty
// when the member named one or no folder can be named.
std::string ComposeCacheFolder(const char* xcomposecache, const char* xdg_cache_home,
                               const char* home, bool home_cache_exists);

// Where a frame is shown in a window of another size: as large as fits, its aspect kept,
// centred.
struct FramePlacement {
    int x = 0, y = 0, w = 0, h = 0;
};
FramePlacement PlaceFrame(int window_w, int window_h, int frame_w, int frame_h);
// The frame pixel under a window point; false when the point lies outside the frame.
bool WindowToFrame(const FramePlacement& placement, int frame_w, int frame_h, int wx, int wy,
                   int* fx, int* fy);
// The same scale for any window point, also one outside the frame (a captured mouse): the
// result may lie outside the frame and is kept within what a point message carries (16 bits a
// coordinate). False only for an unusable placement or frame size.
bool WindowToFrameAnywhere(const FramePlacement& placement, int frame_w, int frame_h, int wx,
                           int wy, int* fx, int* fy);

}  // namespace plat
