// The element engine in a real window: the demo program shows a script-built dialog under the
// X server of the test run; xdotool moves and clicks the mouse; the window's pixels, read back
// from the X server, must show the button's state frames, and the clicks must reach the dialog.
#include <gtest/gtest.h>

#include "child_process.h"
#include "plat/clock.h"

// After the other headers: Xlib's macros (None, Status) would break them.
#include "window_pixel.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::Shell;

// The button lies at (340, 280) of the frame, 120 x 40; frames: normal, hover, pressed.
constexpr int kButtonX = 400, kButtonY = 300;
constexpr std::uint32_t kNormal = 0x2040C0, kHover = 0x20C040, kPressed = 0xC03020;

// Reads the demo's lines until one equals line; false when the demo ends or time runs out.
bool WaitForLine(ChildProcess& demo, const std::string& line,
                 std::uint32_t timeout_ms = testing_support::kHangMs) {
    const std::uint32_t start = plat::NowMs();
    for (;;) {
        const std::uint32_t spent = plat::NowMs() - start;
        if (spent >= timeout_ms) return false;
        const auto got = demo.ReadLine(timeout_ms - spent);
        if (!got) return false;
        if (*got == line) return true;
    }
}

// A colour within 16 per channel: the server may widen 5-bit channels either way.
bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > 16) return false;
    }
    return true;
}

// An X server of the test's own, so that other tests that move the pointer on the shared one
// cannot get in the way. DISPLAY names it for the demo and for xdotool.
class OwnXServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, static_cast<int>(testing_support::kHangMs)) > 0 &&
               read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~OwnXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

class UiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        if (!Shell("command -v Xvfb >/dev/null") || !server_.Start()) {
            if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        }
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        work_ = fs::temp_directory_path() / ("qnv_ui_demo_" + std::to_string(getpid()));
        fs::create_directories(work_);
    }
    void TearDown() override {
        demo_.reset();
        if (display_) XCloseDisplay(display_);
        if (!work_.empty()) fs::remove_all(work_);
    }

    // The colour of a pixel of the window, 0x00RRGGBB.
    std::uint32_t PixelAt(Window w, int x, int y) {
        return testing_support::WindowPixel(display_, w, x, y);
    }

    // Polls until the pixel shows the colour; the demo draws a frame every 30 ms.
    bool WaitForColour(Window w, int x, int y, std::uint32_t colour, std::uint32_t* last) {
        return testing_support::Within(testing_support::kHangMs, [&] {
            *last = PixelAt(w, x, y);
            return Near(*last, colour);
        });
    }

    // Starts the demo and finds its window, with the pointer away from the button and the
    // button drawn in its normal frame.
    Window StartDemo() {
        demo_ =
            std::make_unique<ChildProcess>(std::vector<std::string>{QNV_UI_DEMO, work_.string()});
        if (!demo_->started() || !WaitForLine(*demo_, "ready")) return 0;
        std::string found;
        if (!Shell("timeout " + std::to_string(testing_support::kHangMs / 1000) +
                       " xdotool search --sync --onlyvisible --name 'QNV UI demo'",
                   &found))
            return 0;
        const Window w = std::stoul(found);
        std::uint32_t last = 0;
        if (!Shell("xdotool mousemove --window " + std::to_string(w) + " 10 10") ||
            !WaitForColour(w, kButtonX, kButtonY, kNormal, &last))
            return 0;
        return w;
    }

    OwnXServer server_;
    Display* display_ = nullptr;
    fs::path work_;
    std::unique_ptr<ChildProcess> demo_;
};

TEST_F(UiWindowTest, ButtonShowsItsStateFramesAndReportsTheClick) {
    // Away from the button first (the pointer may start anywhere), then onto it.
    const Window w = StartDemo();
    ASSERT_NE(w, 0u);
    ChildProcess& demo = *demo_;
    const std::string id = std::to_string(w);
    std::uint32_t last = 0;
    ASSERT_TRUE(Shell("xdotool mousemove --window " + id + " " + std::to_string(kButtonX) + " " +
                      std::to_string(kButtonY)));
    EXPECT_TRUE(WaitForLine(demo, "event 101 4"));
    EXPECT_TRUE(WaitForColour(w, kButtonX, kButtonY, kHover, &last)) << std::hex << last;

    ASSERT_TRUE(Shell("xdotool mousedown 1"));
    EXPECT_TRUE(WaitForLine(demo, "event 101 0"));
    EXPECT_TRUE(WaitForColour(w, kButtonX, kButtonY, kPressed, &last)) << std::hex << last;

    ASSERT_TRUE(Shell("xdotool mouseup 1"));
    EXPECT_TRUE(WaitForLine(demo, "event 101 1"));
    EXPECT_TRUE(WaitForColour(w, kButtonX, kButtonY, kNormal, &last)) << std::hex << last;

    // Off the button, outside the dialog: the pointer leaves it.
    ASSERT_TRUE(Shell("xdotool mousemove --window " + id + " 20 20"));
    EXPECT_TRUE(WaitForLine(demo, "event 101 5"));
}

// The display shows only frames that differ from the one before: after a stretch in which
// nothing changes, the next change must still reach the screen, and a window that is hidden
// and shown again must be painted again although no new frame comes.
TEST_F(UiWindowTest, ChangesAfterAnIdleStretchAndExposuresShow) {
    const Window w = StartDemo();
    ASSERT_NE(w, 0u);
    const std::string id = std::to_string(w);
    std::uint32_t last = 0;

    // Idle: the same frame over and over for two seconds.
    plat::SleepMs(2000);
    EXPECT_TRUE(Near(PixelAt(w, kButtonX, kButtonY), kNormal));
    EXPECT_TRUE(Near(PixelAt(w, 5, 5), 0x104020));  // the background

    // The first change after it shows.
    ASSERT_TRUE(Shell("xdotool mousemove --window " + id + " " + std::to_string(kButtonX) + " " +
                      std::to_string(kButtonY)));
    EXPECT_TRUE(WaitForColour(w, kButtonX, kButtonY, kHover, &last)) << std::hex << last;

    // Hidden and shown again with nothing new to show: painted from the kept frame.
    ASSERT_TRUE(Shell("xdotool windowunmap --sync " + id));
    ASSERT_TRUE(Shell("xdotool windowmap --sync " + id));
    EXPECT_TRUE(WaitForColour(w, kButtonX, kButtonY, kHover, &last)) << std::hex << last;
    EXPECT_TRUE(WaitForColour(w, 5, 5, 0x104020, &last)) << std::hex << last;
}

}  // namespace
