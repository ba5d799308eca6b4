// Hall tests that read the table's window back under the X server and compare its pixels with
// the pack's own pictures.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hall_test.h"
#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "server_lines.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace table_e2e {

struct Pixel {
    int x, y;
    std::uint32_t rgb;
};

// The opaque pixels of a picture pair of an archive inside a region of the picture, as the
// screen shows them (5 bits a channel, widened), placed at (at_x, at_y) on the screen. The
// alpha picture's palette gives each pixel's alpha in its blue byte.
inline std::vector<Pixel> OpaquePixels(const std::filesystem::path& archive, const char* colour,
                                       const char* alpha, int x0, int y0, int x1, int y1, int at_x,
                                       int at_y) {
    WadFile wad;
    if (!wad.Open(archive.c_str())) return {};
    auto bytes = [&](const char* name) {
        const int size = wad.SizeOf(name);
        const std::uint8_t* raw = wad.ReadRaw(name);
        return raw && size > 0 ? std::vector<std::uint8_t>(raw, raw + size)
                               : std::vector<std::uint8_t>{};
    };
    const std::vector<std::uint8_t> c = bytes(colour), a = bytes(alpha);
    BmpMemory cm, am;
    if (!BmpParseMemory(c, cm) || !BmpParseMemory(a, am)) return {};
    auto widen = [](int v) { return static_cast<std::uint32_t>((v >> 3) << 3 | (v >> 3) >> 2); };
    std::vector<Pixel> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (am.palette[4 * am.Row(y)[x]] < 248) continue;
            const std::uint8_t* p = cm.palette + 4 * cm.Row(y)[x];
            out.push_back({at_x + x, at_y + y, widen(p[2]) << 16 | widen(p[1]) << 8 | widen(p[0])});
        }
    return out;
}

inline bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > 10 || d < -10) return false;
    }
    return true;
}

// How many of the pixels the window shows as expected; the first that differs in first_miss.
inline std::size_t Matching(Display* display, Window w, const std::vector<Pixel>& expected,
                            std::string* first_miss) {
    XImage* image = XGetImage(display, w, 0, 0, 800, 600, AllPlanes, ZPixmap);
    if (!image) return 0;
    auto channel = [](unsigned long v, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return static_cast<std::uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    std::size_t n = 0;
    for (const Pixel& p : expected) {
        const unsigned long v = XGetPixel(image, p.x, p.y);
        const std::uint32_t rgb = channel(v, image->red_mask) << 16 |
                                  channel(v, image->green_mask) << 8 | channel(v, image->blue_mask);
        if (Near(rgb, p.rgb))
            ++n;
        else if (first_miss && first_miss->empty())
            *first_miss = std::to_string(p.x) + "," + std::to_string(p.y) + ": " +
                          std::to_string(rgb) + " for " + std::to_string(p.rgb);
    }
    XDestroyImage(image);
    return n;
}

// A hall test with the X display the table's window is on.
class WindowTest : public HallTest {
protected:
    void SetUp() override {
        HallTest::SetUp();
        if (IsSkipped()) return;
        if (!testing_support::Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        HallTest::TearDown();
        if (display_) XCloseDisplay(display_);
    }

    // The server's next line that starts with prefix; its lines are kept in log_.
    bool AwaitServer(const std::string& prefix, std::uint32_t timeout_ms = kHangMs) {
        const std::uint32_t start = plat::NowMs();
        while (plat::NowMs() - start < timeout_ms) {
            auto line = server_->ReadLine(timeout_ms);
            if (!line) return false;
            log_ += *line + "\n";
            if (line->rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    // The hall's demo table: the server on its demo script and the lobby, which starts the
    // table; the table's window once the server has sent a line starting with awaited. 0 when
    // any of it fails, with what the server, the table and the lobby said in log_.
    Window OpenDemoTable(const std::string& awaited) {
        if (!StartServer({"--script", GAMESERVER_SCRIPTS "/demo_table.txt", "--timeout", "120"}))
            return 0;
        StartLobby();
        if (!AwaitServer(awaited)) {
            log_ += ReadFile(root_ / "trace.txt") + ReadFile(zone_ / "lobby.log");
            return 0;
        }
        return TableWindow();
    }

    // The window of the table this lobby started (others may be open on the X server); 0 when
    // none shows before the wait gives up against a hang.
    Window TableWindow() {
        const auto table = Table();
        if (!table) return 0;
        std::string found;
        if (!testing_support::Shell("timeout " + std::to_string(kHangMs / 1000) +
                                        " xdotool search --sync --onlyvisible --pid " +
                                        std::to_string(table->pid()) + " --name 'v0212'",
                                    &found))
            return 0;
        return std::stoul(found);
    }

    // How many of the pixels the window shows as expected, once it shows them all or when
    // timeout_ms has passed; the first that differs at the last look in miss.
    std::size_t Shown(Window w, const std::vector<Pixel>& expected, std::string* miss,
                      std::uint32_t timeout_ms = kHangMs) {
        std::size_t shown = 0;
        Within(
            timeout_ms,
            [&] {
                miss->clear();
                return (shown = Matching(display_, w, expected, miss)) == expected.size();
            },
            100);
        return shown;
    }

    // Whether the lobby saw the table it started end (within timeout_ms).
    bool TableEnded(std::uint32_t timeout_ms = kHangMs) {
        return Within(
            timeout_ms,
            [&] {
                const std::string log = ReadFile(zone_ / "lobby.log");
                return testing_support::EndedIn(log, testing_support::StartedPid(log));
            },
            100);
    }

    Display* display_ = nullptr;
    std::string log_;
};

}  // namespace table_e2e
