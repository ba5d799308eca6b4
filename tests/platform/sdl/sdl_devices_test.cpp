// The SDL display and keyboard under SDL's dummy video driver: events pushed into SDL's queue
// must come out of the message loop as the window's messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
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

class SdlDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        frame_ = std::make_unique<Recorder>("QNV frame", 0);
        view_ = std::make_unique<Recorder>("", frame_->id);
        display_ = plat::CreateDisplay({view_->id, 800, 600});
        ASSERT_NE(display_, nullptr);
        // The display's machine window, found by the title it took from the frame.
        for (Uint32 id = 1; id < 64 && !sdl_id_; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                if (std::strcmp(SDL_GetWindowTitle(w), "QNV frame") == 0) sdl_id_ = id;
        ASSERT_NE(sdl_id_, 0u) << "not an SDL display";
        Drain();
        view_->seen.clear();
        frame_->seen.clear();
    }
    void TearDown() override {
        display_.reset();
        plat::DestroyWindow(frame_->id);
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
    void PushKey(Uint32 type, SDL_Scancode s, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = sdl_id_;
        e.key.keysym.scancode = s;
        e.key.keysym.sym = k;
        Push(e);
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
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = sdl_id_;
    std::strcpy(e.text.text, "a\xE8\xA8\xB1");  // "a許"
    Push(e);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    Drain();
    std::vector<plat::WParam> chars;
    for (auto& m : view_->seen)
        if (m.id == plat::msg::kChar) chars.push_back(m.wparam);
    EXPECT_EQ(chars, (std::vector<plat::WParam>{0x61, 0xB35C, 8, 13}));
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
