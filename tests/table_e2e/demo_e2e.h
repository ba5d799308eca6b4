// The hall's demo table under the X server, for the tests that read the table's pictures back
// from its window: a copy of the runtime tree, the game-server stand-in playing the demo script,
// the stand-in lobby starting the table; the pixels a picture pair of the pack puts on the screen
// and how many of them the window shows.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "table_e2e_support.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace table_e2e {

struct Pixel {
    int x, y;
    std::uint32_t rgb;
};

// The opaque pixels of a picture pair of an archive inside a region of the picture, as the
// screen shows them (5 bits a channel, widened), placed at (at_x, at_y) on the screen.
inline std::vector<Pixel> OpaquePixels(const fs::path& archive, const char* colour,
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
            if (am.palette[4 * am.Row(y)[x]] < 248) continue;  // the blue byte is the alpha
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

class DemoTableE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!testing_support::Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        fs::copy(QNV_ZONE, zone_, fs::copy_options::recursive);
        SetZoneEnvironment(root_);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (lobby_) lobby_->Kill();
        EndTableLeftByLobby(zone_ / "lobby.log");
        if (display_) XCloseDisplay(display_);
    }

    // Starts the game server on the demo script and the lobby, which starts the table.
    void StartDemo() {
        server_ = std::make_unique<testing_support::ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", GAMESERVER, "--link-constant", LINK_CONSTANT_FILE, "--script",
            GAMESERVER_SCRIPTS "/demo_table.txt", "--exit-on-stdin-eof", "--timeout", "120"});
        auto port = server_->ReadLine(30000);
        ASSERT_TRUE(port && port->rfind("PORT ", 0) == 0);
        std::ofstream(zone_ / "lobby.ini", std::ios::binary)
            << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
               "ExitWithProgram=1\nLog=lobby.log\n[User]\nServerAddress=127.0.0.1\nServerPort="
            << port->substr(5) << "\nMode=JoinSession\n";
        lobby_ = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                     (root_ / "trace.txt").string()},
            zone_.string());
    }

    // The window of the table this lobby started (others may be open on the X server).
    Window TableWindow() {
        const std::string lobbyLog = ReadFile(zone_ / "lobby.log");
        const std::size_t at = lobbyLog.find("started pid=");
        if (at == std::string::npos) {
            ADD_FAILURE() << lobbyLog;
            return 0;
        }
        const std::string pid = std::to_string(std::atoi(lobbyLog.c_str() + at + 12));
        std::string found;
        if (!testing_support::Shell(
                "timeout 30 xdotool search --sync --onlyvisible --pid " + pid + " --name 'v0212'",
                &found))
            return 0;
        return std::stoul(found);
    }

    // The server's next line that starts with prefix; its lines are kept in log_.
    bool AwaitServer(const std::string& prefix, std::uint32_t timeout_ms) {
        const std::uint32_t start = plat::NowMs();
        while (plat::NowMs() - start < timeout_ms) {
            auto line = server_->ReadLine(timeout_ms);
            if (!line) return false;
            log_ += *line + "\n";
            if (line->rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    // How many of the pixels the window shows as expected.
    std::size_t Matching(Window w, const std::vector<Pixel>& expected, std::string* first_miss) {
        XImage* image = XGetImage(display_, w, 0, 0, 800, 600, AllPlanes, ZPixmap);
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
                                      channel(v, image->green_mask) << 8 |
                                      channel(v, image->blue_mask);
            if (Near(rgb, p.rgb))
                ++n;
            else if (first_miss && first_miss->empty())
                *first_miss = std::to_string(p.x) + "," + std::to_string(p.y) + ": " +
                              std::to_string(rgb) + " for " + std::to_string(p.rgb);
        }
        XDestroyImage(image);
        return n;
    }
    // Waits up to timeout_ms for the window to show every one of the pixels; how many it shows.
    std::size_t AwaitPixels(Window w, const std::vector<Pixel>& expected, std::uint32_t timeout_ms,
                            std::string* first_miss) {
        const std::uint32_t start = plat::NowMs();
        std::size_t shown = 0;
        while (plat::NowMs() - start < timeout_ms) {
            first_miss->clear();
            shown = Matching(w, expected, first_miss);
            if (shown == expected.size()) break;
            plat::SleepMs(100);
        }
        return shown;
    }

    testing_support::TempFolder temp_;
    fs::path root_, zone_;
    std::unique_ptr<testing_support::ChildProcess> server_, lobby_;
    std::string log_;
    Display* display_ = nullptr;
};

}  // namespace table_e2e
