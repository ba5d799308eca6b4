// The SDL display and keyboard. One event pump serves every display window of the process; it
// runs as a pump hook of the message loop of the thread that opened the first display.
#include "sdl/sdl_devices.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "plat/codec.h"
#include "plat/input.h"
#include "plat/loop.h"
#include "plat/trace.h"
#include "sdl/sdl_present.h"

namespace plat {
namespace {

class SdlDisplay;

class SdlInput : public Input {
public:
    SdlInput();
    ~SdlInput() override;
    void Feed(int code, bool down) { KeyEvent(code, down); }
    void ReleaseAll() {
        for (int c = 1; c < key::kCount; ++c)
            KeyEvent(c, false);
    }
};

// What the pump needs to know: the open displays by SDL window id, and the keyboards.
struct Hub {
    int users = 0;
    int pump = 0;
    int video_source = 0;  // the window system's descriptor, where there is one
    // The modifiers as the last key event left them: the text a key gives follows its key
    // event, by which time SDL's own state may already hold a later release.
    Uint16 key_mods = KMOD_NONE;
    std::map<Uint32, SdlDisplay*> displays;
    std::map<Uint32, BoxWindowClient*> boxes;
    std::vector<SdlInput*> inputs;
};

Hub& TheHub() {
    static Hub hub;
    return hub;
}

void PumpEvents();

bool Named(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}

}  // namespace

bool AcquireVideo() {
    Hub& hub = TheHub();
    if (hub.users == 0) {
        // With no window system named, SDL would try each driver it knows and some complain on
        // the way (Wayland's of XDG_RUNTIME_DIR); there is nothing to open.
        if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY") && !Named("SDL_VIDEODRIVER")) {
            Trace("display: no window system named (DISPLAY, WAYLAND_DISPLAY)");
            return false;
        }
        // The programs handle their own signals; a first click on an inactive window counts,
        // as it does for the windows these programs were made for.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Trace("display: SDL video: %s", SDL_GetError());
            return false;
        }
        EndOnLostDisplay();
        hub.pump = AddPumpHook(PumpEvents, 10);
    }
    ++hub.users;
    return true;
}

void ReleaseVideo() {
    Hub& hub = TheHub();
    if (--hub.users > 0) return;
    RemovePumpHook(hub.pump);
    hub.pump = 0;
    if (hub.video_source) RemovePollSource(hub.video_source);
    hub.video_source = 0;
    ForgetVideoEventFd();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// How often SDL's event pump runs when the window system is quiet.
constexpr Uint32 kUpkeepMs = 1000;

void WatchVideoEvents(SDL_Window* window) {
    Hub& hub = TheHub();
    if (hub.video_source || hub.users == 0) return;
    const int fd = VideoEventFd(window);
    if (fd < 0) return;
    // The loop sleeps until the window system has something instead of pumping every few
    // milliseconds. Before it sleeps, events already taken off the connection, or queued by SDL
    // itself, are handled; once a second SDL gets a whole pump for its own upkeep (it keeps the
    // screen saver away while a window is open).
    hub.video_source = AddPollSource(fd, POLLIN, [](short) { PumpEvents(); });
    RemovePumpHook(hub.pump);
    hub.pump = AddPumpHook(
        [] {
            static Uint32 last = 0;
            const Uint32 now = SDL_GetTicks();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || VideoEventsQueued() ||
                now - last >= kUpkeepMs) {
                last = now;
                PumpEvents();
            }
        },
        kUpkeepMs);
}

void RegisterBoxWindow(Uint32 sdl_window_id, BoxWindowClient* client) {
    TheHub().boxes[sdl_window_id] = client;
    // Keys held now are let go in the box: the keyboards would never see them come up.
    for (SdlInput* in : TheHub().inputs)
        in->ReleaseAll();
}

void UnregisterBoxWindow(Uint32 sdl_window_id) {
    TheHub().boxes.erase(sdl_window_id);
}

namespace {

// CDX key code of a key position (layout independent, as the keyboard device of the old
// platform reported scan codes); 0 for keys the CDX keyboard does not know.
int CdxKey(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return key::kA + (s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return key::kF1 + (s - SDL_SCANCODE_F1);
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return key::kPad0 + 1 + (s - SDL_SCANCODE_KP_1);
    switch (s) {
        case SDL_SCANCODE_0:
            return key::k0;
        case SDL_SCANCODE_RETURN:
            return key::kEnter;
        case SDL_SCANCODE_ESCAPE:
            return key::kEscape;
        case SDL_SCANCODE_BACKSPACE:
            return key::kBackspace;
        case SDL_SCANCODE_TAB:
            return key::kTab;
        case SDL_SCANCODE_SPACE:
            return key::kSpace;
        case SDL_SCANCODE_MINUS:
            return key::kMinus;
        case SDL_SCANCODE_EQUALS:
            return key::kEquals;
        case SDL_SCANCODE_LEFTBRACKET:
            return key::kLeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return key::kRightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return key::kBackslash;
        case SDL_SCANCODE_SEMICOLON:
            return key::kSemicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return key::kApostrophe;
        case SDL_SCANCODE_GRAVE:
            return key::kGrave;
        case SDL_SCANCODE_COMMA:
            return key::kComma;
        case SDL_SCANCODE_PERIOD:
            return key::kPeriod;
        case SDL_SCANCODE_SLASH:
            return key::kSlash;
        case SDL_SCANCODE_LSHIFT:
            return key::kLeftShift;
        case SDL_SCANCODE_RSHIFT:
            return key::kRightShift;
        case SDL_SCANCODE_LCTRL:
            return key::kLeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return key::kRightCtrl;
        case SDL_SCANCODE_LALT:
            return key::kLeftAlt;
        case SDL_SCANCODE_RALT:
            return key::kRightAlt;
        case SDL_SCANCODE_LEFT:
            return key::kLeft;
        case SDL_SCANCODE_RIGHT:
            return key::kRight;
        case SDL_SCANCODE_UP:
            return key::kUp;
        case SDL_SCANCODE_DOWN:
            return key::kDown;
        case SDL_SCANCODE_INSERT:
            return key::kInsert;
        case SDL_SCANCODE_DELETE:
            return key::kDelete;
        case SDL_SCANCODE_HOME:
            return key::kHome;
        case SDL_SCANCODE_END:
            return key::kEnd;
        case SDL_SCANCODE_PAGEUP:
            return key::kPageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return key::kPageDown;
        case SDL_SCANCODE_KP_DIVIDE:
            return key::kPadSlash;
        case SDL_SCANCODE_KP_MULTIPLY:
            return key::kPadStar;
        case SDL_SCANCODE_KP_MINUS:
            return key::kPadMinus;
        case SDL_SCANCODE_KP_PLUS:
            return key::kPadPlus;
        case SDL_SCANCODE_KP_ENTER:
            return key::kPadEnter;
        case SDL_SCANCODE_KP_PERIOD:
            return key::kPadPeriod;
        case SDL_SCANCODE_KP_0:
            return key::kPad0;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return key::kNumLock;
        case SDL_SCANCODE_CAPSLOCK:
            return key::kCapsLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return key::kScrollLock;
        case SDL_SCANCODE_PRINTSCREEN:
            return key::kPrintScreen;
        case SDL_SCANCODE_PAUSE:
            return key::kPause;
        default:
            return 0;
    }
}

// Whether text typed under these modifiers is a key combination rather than text: the window
// system hands over Ctrl+digit as the digit, where the programs take the keys alone (the
// emotions' hot keys). AltGr (which some keyboards report as Ctrl with the right Alt) still types
// its characters.
bool ControlCombination(Uint16 mods) {
    return (mods & KMOD_CTRL) && !(mods & (KMOD_RALT | KMOD_MODE));
}

// The characters that come from key presses rather than from text input.
int ControlCharacter(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_ESCAPE:
            return 27;
        default:
            return 0;
    }
}

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

class SdlDisplay : public Display {
public:
    SdlDisplay(const DisplayOptions& options, std::string_view choice)
        : Display(options), choice_(choice) {}

    ~SdlDisplay() override {
        if (!video_) return;
        TheHub().displays.erase(id_);
        FocusLost();
        if (frame_surface_) SDL_FreeSurface(frame_surface_);
        texture_.reset();
        renderer_.reset();
        window_.reset();
        ReleaseVideo();
    }

    bool Open() {
        if (!AcquireVideo()) return false;
        video_ = true;
        TitleChanged();
        // No sizing border and no maximising: the frame is shown at its own size.
        window_.reset(SDL_CreateWindow(Cp950ToUtf8(title_).c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
                                       SDL_WINDOW_SHOWN));
        if (!window_) return Fail("window");
        renderer_.reset(OpenPresentPath(window_.get(), choice_, &path_));
        if (renderer_) {
            // X1R5G5B5 is exactly SDL's RGB555: the frame goes up unconverted where the renderer
            // takes it.
            texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB555,
                                             SDL_TEXTUREACCESS_STREAMING, options_.width,
                                             options_.height));
            if (!texture_) return Fail("texture");
        }
        Trace("display: frames go through the %s", PresentPathName(path_));
        id_ = SDL_GetWindowID(window_.get());
        TheHub().displays[id_] = this;
        WatchVideoEvents(window_.get());
        SDL_StartTextInput();
        return true;
    }

    bool Present(const std::uint16_t* pixels, int pitch_bytes) override {
        if (!KeepFrame(pixels, pitch_bytes)) return false;
        if (TitleChanged()) SDL_SetWindowTitle(window_.get(), Cp950ToUtf8(title_).c_str());
        if (changes_.empty()) return true;
        if (!renderer_) return ShowOnSurface(changes_);
        for (const FrameRect& r : changes_) {
            SDL_Rect area{r.x, r.y, r.w, r.h};
            if (SDL_UpdateTexture(texture_.get(), &area, FramePixel(r.x, r.y),
                                  options_.width * 2) != 0)
                return false;
        }
        Render();
        return true;
    }

    void SetIcon(const std::uint32_t* argb, int w, int h) override {
        Display::SetIcon(argb, w, h);
        if (icon_.empty()) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_.data(), w, h, 32, w * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (!icon) {
            Fail("icon");
            return;
        }
        SDL_SetWindowIcon(window_.get(), icon);
        SDL_FreeSurface(icon);
    }

    void Raise() override {
        Display::Raise();
        SDL_RestoreWindow(window_.get());
        SDL_RaiseWindow(window_.get());
    }

    // The window system's focus entered or left this machine window: the program's top-level
    // window gets the focus (and may hand it on), or the window inside it that had it loses it.
    void FocusGained() {
        if (!HasFocusInside()) SetFocusWindow(TopLevelWindow());
    }
    void FocusLost() {
        // The mouse goes with the focus; the program hears of it as the focus leaving.
        if (captured_) CaptureMouse(false);
        if (HasFocusInside()) SetFocusWindow(0);
    }

    void CaptureMouse(bool on) override {
        if (on == captured_) return;
        Display::CaptureMouse(on);
        // Where SDL cannot capture (no window of its has the keyboard), the window system's own
        // hold of the pointer while a button is down still brings the release here.
        if (SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE) != 0)
            Trace("display: mouse capture: %s", SDL_GetError());
    }

    // Shows the whole frame again (the window was exposed, resized or restored).
    void Redraw() {
        if (frames_ == 0) return;
        if (renderer_)
            Render();
        else
            ShowOnSurface({FrameRect{0, 0, options_.width, options_.height}});
    }

    // A mouse event at a window point: posted in frame pixels, dropped outside the frame unless
    // the mouse is captured.
    void PostMouse(std::uint32_t message, int wx, int wy, WParam flags) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_.get(), &ww, &wh);
        FramePlacement p = PlaceFrame(ww, wh, options_.width, options_.height);
        int fx = 0, fy = 0;
        if (!WindowToFrame(p, options_.width, options_.height, wx, wy, &fx, &fy) &&
            !(captured_ &&
              WindowToFrameAnywhere(p, options_.width, options_.height, wx, wy, &fx, &fy)))
            return;
        PostMessage(options_.window, message, flags, MakePointParam(fx, fy));
    }

    // A mouse event that SDL no longer places in any window (the pointer left it while SDL did
    // not hold the mouse) goes to the display that captured it, at the pointer's place.
    void PostCapturedMouse(std::uint32_t message, WParam flags) {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_.get(), &wx, &wy);
        PostMouse(message, gx - wx, gy - wy, flags);
    }
    bool Captured() const { return captured_; }

    void PostChar(std::uint32_t c) { PostMessage(options_.window, msg::kChar, c, 0); }
    void PostClose() { PostMessage(TopLevelWindow(), msg::kClose); }

private:
    bool HasFocusInside() const {
        const WindowId top = TopLevelWindow();
        for (WindowId w = GetFocusWindow(); w != 0; w = GetParent(w))
            if (w == top) return true;
        return false;
    }

    bool Fail(const char* what) {
        Trace("display: SDL %s: %s", what, SDL_GetError());
        return false;
    }

    const std::uint16_t* FramePixel(int x, int y) const {
        return last_.data() + static_cast<std::size_t>(y) * options_.width + x;
    }

    void Render() {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        FramePlacement p = PlaceFrame(ow, oh, options_.width, options_.height);
        SDL_Rect dst{p.x, p.y, p.w, p.h};
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
        SDL_RenderPresent(renderer_.get());
    }

    // The kept frame as an SDL surface (no copy), for SDL's own blits.
    SDL_Surface* FrameSurface() {
        if (!frame_surface_)
            frame_surface_ =
                SDL_CreateRGBSurfaceWithFormatFrom(last_.data(), options_.width, options_.height,
                                                   16, options_.width * 2, SDL_PIXELFORMAT_RGB555);
        return frame_surface_;
    }

    // The changed areas straight into the window's surface, and only those to the screen. A
    // window of another size than the frame gets the whole frame scaled into its middle.
    bool ShowOnSurface(const std::vector<FrameRect>& areas) {
        SDL_Surface* s = SDL_GetWindowSurface(window_.get());
        if (!s) return false;
        if (s->w != options_.width || s->h != options_.height) {
            FramePlacement p = PlaceFrame(s->w, s->h, options_.width, options_.height);
            SDL_Rect dst{p.x, p.y, p.w, p.h};
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            if (SDL_Surface* frame = FrameSurface()) SDL_BlitScaled(frame, nullptr, s, &dst);
            return SDL_UpdateWindowSurface(window_.get()) == 0;
        }
        std::vector<SDL_Rect> rects;
        rects.reserve(areas.size());
        const bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
        for (const FrameRect& r : areas) {
            SDL_Rect area{r.x, r.y, r.w, r.h};
            rects.push_back(area);
            if (ConvertFrameArea(last_.data(), options_.width, r, s)) continue;
            if (locked) SDL_UnlockSurface(s);
            if (SDL_Surface* frame = FrameSurface()) SDL_BlitSurface(frame, &area, s, &area);
            if (locked) SDL_LockSurface(s);
        }
        if (locked) SDL_UnlockSurface(s);
        return SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(),
                                            static_cast<int>(rects.size())) == 0;
    }

    std::string choice_;
    PresentPath path_ = PresentPath::kSurface;
    bool video_ = false;
    Uint32 id_ = 0;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    SDL_Surface* frame_surface_ = nullptr;
};

SdlDisplay* DisplayOf(Uint32 window_id) {
    auto& displays = TheHub().displays;
    auto it = displays.find(window_id);
    return it == displays.end() ? nullptr : it->second;
}

SdlDisplay* CapturedDisplay() {
    for (auto& [id, d] : TheHub().displays)
        if (d->Captured()) return d;
    return nullptr;
}

WParam MouseFlags(Uint32 buttons) {
    WParam flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= mk::kLButton;
    if (buttons & SDL_BUTTON_RMASK) flags |= mk::kRButton;
    SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT) flags |= mk::kShift;
    if (mods & KMOD_CTRL) flags |= mk::kControl;
    return flags;
}

void HandleWindowEvent(const SDL_WindowEvent& e) {
    SdlDisplay* d = DisplayOf(e.windowID);
    if (!d) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            d->FocusGained();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            d->FocusLost();
            // The releases of keys held now go to another window: let go of them here.
            for (SdlInput* in : TheHub().inputs)
                in->ReleaseAll();
            TheHub().key_mods = KMOD_NONE;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            d->Redraw();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            d->PostClose();
            break;
        default:
            break;
    }
}

// The machine window an event belongs to (0 for none).
Uint32 EventWindow(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        default:
            return 0;
    }
}

void HandleEvent(const SDL_Event& e) {
    auto& boxes = TheHub().boxes;
    if (auto it = boxes.find(EventWindow(e)); it != boxes.end()) {
        it->second->OnEvent(e);
        return;
    }
    // An open box is modal: the displays' windows take no input meanwhile.
    if (!boxes.empty() && e.type != SDL_WINDOWEVENT) return;
    switch (e.type) {
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_MOUSEMOTION:
            if (SdlDisplay* d = DisplayOf(e.motion.windowID))
                d->PostMouse(msg::kMouseMove, e.motion.x, e.motion.y, MouseFlags(e.motion.state));
            else if (SdlDisplay* held = CapturedDisplay())
                held->PostCapturedMouse(msg::kMouseMove, MouseFlags(e.motion.state));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            SdlDisplay* d = DisplayOf(e.button.windowID);
            SdlDisplay* held = d ? nullptr : CapturedDisplay();
            if ((!d && !held) ||
                (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT))
                break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const bool left = e.button.button == SDL_BUTTON_LEFT;
            Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
            Uint32 mask = left ? SDL_BUTTON_LMASK : SDL_BUTTON_RMASK;
            buttons = down ? (buttons | mask) : (buttons & ~mask);
            std::uint32_t message = left ? (down ? msg::kLButtonDown : msg::kLButtonUp)
                                         : (down ? msg::kRButtonDown : msg::kRButtonUp);
            if (d)
                d->PostMouse(message, e.button.x, e.button.y, MouseFlags(buttons));
            else
                held->PostCapturedMouse(message, MouseFlags(buttons));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            TheHub().key_mods = e.key.keysym.mod;
            if (!e.key.repeat)
                if (int code = CdxKey(e.key.keysym.scancode))
                    for (SdlInput* in : TheHub().inputs)
                        in->Feed(code, down);
            if (down)
                if (int c = ControlCharacter(e.key.keysym.sym))
                    if (SdlDisplay* d = DisplayOf(e.key.windowID)) d->PostChar(c);
            break;
        }
        case SDL_TEXTINPUT:
            if (ControlCombination(TheHub().key_mods)) break;
            if (SdlDisplay* d = DisplayOf(e.text.windowID))
                for (std::uint32_t c : TypedCharacters(e.text.text))
                    d->PostChar(c);
            break;
        default:
            break;
    }
}

void PumpEvents() {
    SDL_Event e;
    while (TheHub().users > 0 && SDL_PollEvent(&e))
        HandleEvent(e);
}

SdlInput::SdlInput() {
    TheHub().inputs.push_back(this);
}

SdlInput::~SdlInput() {
    std::erase(TheHub().inputs, this);
}

}  // namespace

std::unique_ptr<Display> CreateSdlDisplay(const DisplayOptions& options, std::string_view choice) {
    auto display = std::make_unique<SdlDisplay>(options, choice);
    if (!display->Open()) return nullptr;
    InstallSdlBoxPresenter();
    return display;
}

std::unique_ptr<Input> CreateInput() {
    return std::make_unique<SdlInput>();
}

}  // namespace plat
