// The SDL display and keyboard under SDL's dummy video driver: events pushed into SDL's queue
// must come out of the message loop as the window's messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/display.h"
#include "plat/font.h"
#include "plat/input.h"
#include "plat/loop.h"
#include "plat/msgbox.h"
#include "plat/window.h"

namespace {

using plat::Message;

struct Recorder {
    std::vector<Message> seen;
    plat::WindowId id = 0;
    Recorder(const char* title, plat::WindowId parent) {
        id = plat::CreateWindow({"Rec", title, parent}, [this](const Message& m) {
            if (m.id != plat::msg::kCreate && m.id != plat::msg::kDestroy) seen.push_back(m);
            return plat::LResult{0};
        });
    }
};

void Drain() {
    Message m;
    while (plat::PeekMessage(&m))
        plat::DispatchMessage(m);
}

// A machine without a display: no window system named, so no SDL video is started (its drivers
// would complain on stderr, Wayland's of XDG_RUNTIME_DIR); the frames go to a null display.
TEST(SdlVideo, WithoutADisplayNamedNoVideoStartsAndNothingIsSaid) {
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QNV_DISPLAY"}) {
        if (const char* value = std::getenv(v)) saved.emplace_back(v, value);
        unsetenv(v);
    }
    setenv("XDG_RUNTIME_DIR", "", 1);
    Recorder view("QNV frame", 0);
    ::testing::internal::CaptureStderr();
    auto display = plat::CreateDisplay({view.id, 800, 600});
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(said, "");
    const std::vector<std::uint16_t> frame(800 * 600);
    EXPECT_TRUE(display->Present(frame.data(), 1600));
    display.reset();
    plat::DestroyWindow(view.id);
    unsetenv("XDG_RUNTIME_DIR");
    for (const auto& [v, value] : saved)
        setenv(v, value.c_str(), 1);
}

class SdlDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        frame_ = std::make_unique<Recorder>("QNV frame", 0);
        view_ = std::make_unique<Recorder>("", frame_->id);
        OpenDisplay("surface");
        Drain();
        view_->seen.clear();
        frame_->seen.clear();
    }
    void TearDown() override {
        display_.reset();
        plat::DestroyWindow(frame_->id);
    }

    // A display on the given path in place of the one there is.
    void OpenDisplay(const char* path) {
        display_.reset();
        setenv("QNV_DISPLAY", path, 1);
        display_ = plat::CreateDisplay({view_->id, 800, 600});
        unsetenv("QNV_DISPLAY");
        ASSERT_NE(display_, nullptr);
        // The display's machine window, found by the title it took from the frame.
        sdl_id_ = 0;
        for (Uint32 id = 1; id < 64 && !sdl_id_; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                if (std::strcmp(SDL_GetWindowTitle(w), "QNV frame") == 0) sdl_id_ = id;
        ASSERT_NE(sdl_id_, 0u) << "not an SDL display";
    }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void PushMouse(Uint32 type, int x, int y, Uint8 button = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = sdl_id_;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = sdl_id_;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    void PushKey(Uint32 type, SDL_Scancode s, SDL_Keycode k, Uint16 mods = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = sdl_id_;
        e.key.keysym.scancode = s;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mods;
        Push(e);
    }
    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = sdl_id_;
        std::strcpy(e.text.text, utf8);
        Push(e);
    }
    std::vector<plat::WParam> Chars() {
        Drain();
        std::vector<plat::WParam> chars;
        for (auto& m : view_->seen)
            if (m.id == plat::msg::kChar) chars.push_back(m.wparam);
        view_->seen.clear();
        return chars;
    }

    std::unique_ptr<Recorder> frame_, view_;
    std::unique_ptr<plat::Display> display_;
    Uint32 sdl_id_ = 0;
};

TEST_F(SdlDevicesTest, MouseArrivesInFramePixels) {
    PushMouse(SDL_MOUSEMOTION, 10, 20);
    PushMouse(SDL_MOUSEBUTTONDOWN, 799, 599, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONUP, 5, 6, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONDOWN, 5, 6, SDL_BUTTON_MIDDLE);  // not a button of the programs
    Drain();
    ASSERT_EQ(view_->seen.size(), 3u);
    EXPECT_EQ(view_->seen[0].id, plat::msg::kMouseMove);
    EXPECT_EQ(plat::PointParamX(view_->seen[0].lparam), 10);
    EXPECT_EQ(plat::PointParamY(view_->seen[0].lparam), 20);
    EXPECT_EQ(view_->seen[1].id, plat::msg::kLButtonDown);
    EXPECT_EQ(view_->seen[1].lparam, plat::MakePointParam(799, 599));
    EXPECT_TRUE(view_->seen[1].wparam & plat::mk::kLButton);
    EXPECT_EQ(view_->seen[2].id, plat::msg::kLButtonUp);
    EXPECT_FALSE(view_->seen[2].wparam & plat::mk::kLButton);
}

TEST_F(SdlDevicesTest, TypedTextAndControlKeysArriveAsCharacters) {
    PushText("a\xE8\xA8\xB1");  // "a許"
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(Chars(), (std::vector<plat::WParam>{0x61, 0xB35C, 8, 13}));
}

// The window system hands over the digit of Ctrl+9 as text: a key combination types nothing,
// whether Ctrl is let go before the text is read or not. Plain keys, Shift, AltGr (alone or
// reported with Ctrl) and an input method's text still type.
TEST_F(SdlDevicesTest, TextTypedWithCtrlHeldIsNoCharacter) {
    using Chars_ = std::vector<plat::WParam>;
    const struct {
        const char* how;
        Uint16 mods;
        const char* text;
        Chars_ typed;
    } cases[] = {
        {"left Ctrl", KMOD_LCTRL, "9", {}},
        {"right Ctrl", KMOD_RCTRL, "0", {}},
        {"Ctrl and Shift", KMOD_LCTRL | KMOD_LSHIFT, "(", {}},
        {"no modifier", KMOD_NONE, "9", {0x39}},
        {"Shift", KMOD_LSHIFT, "(", {0x28}},
        {"AltGr", KMOD_MODE, "\xE2\x82\xAC", {0xA3E1}},  // €
        {"AltGr as Ctrl and right Alt", KMOD_LCTRL | KMOD_RALT, "@", {0x40}},
        {"an input method's text", KMOD_NONE, "\xE4\xBD\xA0", {0xA741}},  // 你
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_9, SDLK_9, c.mods);
        PushText(c.text);
        PushKey(SDL_KEYUP, SDL_SCANCODE_9, SDLK_9, c.mods);
        EXPECT_EQ(Chars(), c.typed);
    }
    // Ctrl let go between the key and its text, in one pump: the text still belongs to Ctrl+9.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_9, SDLK_9, KMOD_LCTRL);
    PushText("9");
    PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
    PushText("7");
    EXPECT_EQ(Chars(), (Chars_{0x37}));
    // Ctrl held as the window lost the focus: its release went elsewhere, and text that comes
    // with the focus back (an input method's) types.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = sdl_id_;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    PushText("\xE4\xBD\xA0");  // 你
    EXPECT_EQ(Chars(), (Chars_{0xA741}));
}

TEST_F(SdlDevicesTest, KeyboardStatesUseCdxCodes) {
    auto input = plat::CreateInput();
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12);
    PushKey(SDL_KEYUP, SDL_SCANCODE_F12, SDLK_F12);
    Drain();
    input->Update();
    EXPECT_EQ(input->KeyState('e'), plat::keystate::kPressed);
    EXPECT_EQ(input->KeyState(plat::key::kLeftCtrl), plat::keystate::kPressed);
    EXPECT_EQ(input->KeyState(149), plat::keystate::kReleased);
    input->Update();
    EXPECT_EQ(input->KeyState('e'), plat::keystate::kHeld);
}

TEST_F(SdlDevicesTest, WindowEventsReachTheProgramWindows) {
    auto ids = [](const Recorder& r) {
        std::vector<std::uint32_t> out;
        for (const Message& m : r.seen)
            out.push_back(m.id);
        return out;
    };
    using Ids = std::vector<std::uint32_t>;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdl_id_;
    // The focus comes to the program's top-level window, which here keeps it.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(e);
    Push(e);  // already inside: nothing more
    Drain();
    EXPECT_TRUE(plat::WindowHasFocus(frame_->id));
    EXPECT_EQ(ids(*frame_), (Ids{plat::msg::kSetFocus}));
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    Drain();
    EXPECT_FALSE(plat::WindowHasFocus(frame_->id));
    EXPECT_EQ(ids(*frame_), (Ids{plat::msg::kSetFocus, plat::msg::kKillFocus}));

    // A focus handed on to the view is lost by the view.
    frame_->seen.clear();
    plat::SetFocusWindow(view_->id);
    view_->seen.clear();
    Push(e);
    Drain();
    EXPECT_EQ(ids(*view_), (Ids{plat::msg::kKillFocus}));

    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(e);
    Drain();
    EXPECT_EQ(ids(*frame_), (Ids{plat::msg::kClose}));

    display_->Raise();
    EXPECT_EQ(display_->RaiseCount(), 1u);
}

TEST_F(SdlDevicesTest, PresentUploadsAndFollowsTheTitle) {
    std::vector<std::uint16_t> pixels(800 * 600, 0x7C00);
    plat::SetWindowTitle(frame_->id, "\xB3\x5C");  // 許
    ASSERT_TRUE(display_->Present(pixels.data(), 1600));
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(sdl_id_)), "\xE8\xA8\xB1");
    EXPECT_EQ(display_->LastFrame()[799 * 600], 0x7C00);
    EXPECT_FALSE(display_->Present(pixels.data(), 1598));
}

// The pixel of the window's own surface at (x, y), as 8-bit red, green and blue.
std::uint32_t SurfacePixel(SDL_Surface* s, int x, int y) {
    Uint32 raw = 0;
    std::memcpy(
        &raw,
        static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
        s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return static_cast<std::uint32_t>(r) << 16 | g << 8 | b;
}

// A 5-5-5 pixel as the screen shows it: each channel widened to 8 bits.
std::uint32_t Widened(std::uint16_t p) {
    auto w = [](int c) { return static_cast<std::uint32_t>(c << 3 | c >> 2); };
    return w(p >> 10 & 31) << 16 | w(p >> 5 & 31) << 8 | w(p & 31);
}

// Whether two 8-bit colours are within slack of each other in every channel.
::testing::AssertionResult ColourNear(std::uint32_t got, std::uint32_t want, int slack) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(got >> shift & 255) - static_cast<int>(want >> shift & 255)) >
            slack)
            return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
    return ::testing::AssertionSuccess();
}

// Without a graphics processor the frames go straight into the window's surface (or through
// SDL's software renderer, on request): only the changed areas, and the whole frame again when
// the window is exposed.
TEST_F(SdlDevicesTest, WindowShowsTheFrameAndThenOnlyItsChanges) {
    // Ours widens 5 bits to 8 exactly; SDL's software renderer rounds one channel its own way.
    const struct {
        const char* path;
        int slack;
    } cases[] = {{"surface", 0}, {"software", 1}};
    for (auto [path, slack] : cases) {
        OpenDisplay(path);
        SDL_Window* window = SDL_GetWindowFromID(sdl_id_);
        std::vector<std::uint16_t> frame(800 * 600);
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::uint16_t>(i * 2654435761u >> 17);
        ASSERT_TRUE(display_->Present(frame.data(), 1600));
        SDL_Surface* s = SDL_GetWindowSurface(window);
        ASSERT_NE(s, nullptr) << path;
        ASSERT_EQ(s->w, 800) << path;
        for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {17, 301}, {0, 599}, {799, 599}})
            EXPECT_TRUE(ColourNear(SurfacePixel(s, x, y), Widened(frame[y * 800 + x]), slack))
                << path << " " << x << "," << y;

        // A mark on the surface where the frame does not change stays until the window is
        // exposed (the software renderer shows the whole frame each time).
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 1, 2, 3));
        frame[250 * 800 + 640] = 0x7FFF;
        ASSERT_TRUE(display_->Present(frame.data(), 1600));
        EXPECT_EQ(SurfacePixel(s, 640, 250), 0xFFFFFFu) << path;
        if (std::strcmp(path, "surface") == 0) {
            EXPECT_EQ(SurfacePixel(s, 641, 250), 0x010203u);
        }
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 1, 2, 3));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = sdl_id_;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        Push(e);
        Drain();
        for (auto [x, y] : {std::pair{641, 250}, {640, 250}, {0, 0}, {799, 599}})
            EXPECT_TRUE(ColourNear(SurfacePixel(s, x, y), Widened(frame[y * 800 + x]), slack))
                << path << " " << x << "," << y;
    }
}

// With a machine display, boxes are windows of their own, answered from their keyboard; while
// one is open the display's window takes no input.
TEST_F(SdlDevicesTest, MessageBoxIsAModalWindowOfItsOwn) {
    struct Case {
        unsigned flags;
        std::vector<SDL_Keycode> keys;
        int expected;
    };
    const Case cases[] = {
        {plat::box::kYesNo | plat::box::kDefButton2, {SDLK_RETURN}, plat::box::kIdNo},
        {plat::box::kYesNo, {SDLK_RIGHT, SDLK_RETURN}, plat::box::kIdNo},
        {plat::box::kOkCancel, {SDLK_ESCAPE}, plat::box::kIdCancel},
        {plat::box::kYesNoCancel, {SDLK_LEFT, SDLK_SPACE}, plat::box::kIdCancel},
        {plat::box::kOk, {SDLK_TAB, SDLK_KP_ENTER}, plat::box::kIdOk},
    };
    // Exact metrics, and no font files to read.
    plat::UseFontBackend(plat::FixedCellFontBackend());
    for (const Case& c : cases) {
        plat::SetTimer(frame_->id, 7, 5, [&](plat::WindowId w, std::uint32_t id) {
            for (Uint32 sid = 1; sid < 64; ++sid) {
                SDL_Window* box = SDL_GetWindowFromID(sid);
                if (!box || std::strcmp(SDL_GetWindowTitle(box), "Box test") != 0) continue;
                plat::KillTimer(w, id);
                PushMouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT);  // to the display
                for (SDL_Keycode k : c.keys) {
                    SDL_Event e{};
                    e.type = SDL_KEYDOWN;
                    e.key.windowID = sid;
                    e.key.keysym.sym = k;
                    Push(e);
                }
                return;
            }
        });
        view_->seen.clear();
        EXPECT_EQ(plat::MessageBox(frame_->id, "\xB4\xFA\xB8\xD5 box", "Box test", c.flags),
                  c.expected);
        EXPECT_TRUE(view_->seen.empty());
    }
    plat::UseFontBackend(plat::RealFontBackend());
}

}  // namespace
