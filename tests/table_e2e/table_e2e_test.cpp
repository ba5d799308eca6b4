// The table client as the member meets it: started by the stand-in lobby in a window of the X
// server, it runs its start-up steps, takes its own screenshot on the F12 hot key, hands over
// to itself when started twice, saves its settings when the window system closes it, and keeps
// its picture on the screen while nothing changes and when its window is shown again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "program_logs.h"
#include "runtime_tree.h"
#include "table_e2e_support.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include "window_hints.h"
#include "window_pixel.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::ReadFile;
using testing_support::ChildProcess;
using testing_support::Shell;
using testing_support::TempFolder;

using table_e2e::kHangMs;
using table_e2e::Within;

// The table's window, found by its title once it shows.
const std::string kSearchWindow = "timeout " + std::to_string(kHangMs / 1000) +
                                  " xdotool search --sync --onlyvisible --name 'v0212'";

// The colour of the background picture at (x, y) as the screen shows it: the 8-bit picture's
// palette colour through 5-6-5 and 5-5-5, widened back to 8 bits.
std::uint32_t BackgroundColour(const std::vector<std::uint8_t>& bmp, int x, int y) {
    BmpMemory m;
    if (!BmpParseMemory(bmp, m) || m.bits != 8) return 0xFFFFFFFF;
    const std::uint8_t* c = m.palette + 4 * m.Row(y)[x];
    auto five = [](int v) { return v >> 3; };
    auto widen = [](int c5) { return static_cast<std::uint32_t>(c5 << 3 | c5 >> 2); };
    return widen(five(c[2])) << 16 | widen(five(c[1])) << 8 | widen(five(c[0]));
}

std::uint32_t ShotColour(const std::string& shot, int x, int y) {
    std::size_t at =
        54 + static_cast<std::size_t>(599 - y) * 2400 + 3 * static_cast<std::size_t>(x);
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(shot[i]));
    };
    return b(at + 2) << 16 | b(at + 1) << 8 | b(at);
}

class TableE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        logs_.AddFile("table trace", root_ / "trace.txt", 200);
        logs_.AddText(
            "game server", [this] { return server_ ? server_->Output() : std::string(); }, 100);
        logs_.AddFile("lobby log", zone_ / "lobby.log", 40);
        logs_.AddFile("box log", root_ / "boxes.log", 20);
        testing_support::CopyRuntimeTree(QNV_ZONE, zone_);
        fs::remove_all(zone_ / "Picture");
        // A game server that accepts the join and stays quiet, so that the table's join wait
        // never runs out while the test looks at the window.
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", GAMESERVER, "--link-constant", LINK_CONSTANT_FILE,
            "--exit-on-stdin-eof", "--timeout", "600"});
        auto port = server_->ReadLine(kHangMs);
        ASSERT_TRUE(port && port->rfind("PORT ", 0) == 0);
        // The lobby starts the table for a room of the expert zone (CP950, as the lobby's file).
        std::ofstream(zone_ / "lobby.ini", std::ios::binary)
            << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=高手區1\nPassCommandLine=1\n"
               "ExitWithProgram=1\nLog=lobby.log\n[User]\nServerPort="
            << port->substr(5) << "\n";
        table_e2e::SetZoneEnvironment(root_);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (HasFailure()) logs_.Show();
        if (lobby_) table_e2e::EndHall(*lobby_, zone_);
        if (display_) XCloseDisplay(display_);
    }

    // The lobby, which starts the table; the lobby's and the table's trace lines go to one file.
    ChildProcess& StartLobby() {
        lobby_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                     (root_ / "trace.txt").string()},
            zone_.string());
        return *lobby_;
    }

    std::string Trace() const { return ReadFile(root_ / "trace.txt"); }

    // The expert zone's felt, as the lobby's room shows it.
    std::vector<std::uint8_t> ExpertFelt() {
        WadFile back;
        if (!back.Open((zone_ / "vxk40217" / "resource" / "back.wad").c_str())) return {};
        const int size = back.SizeOf("bg_expert.bmp");
        if (size <= 0) return {};
        const std::uint8_t* raw = back.ReadRaw("bg_expert.bmp");
        return std::vector<std::uint8_t>(raw, raw + size);
    }

    // The top-level window (a child of the root) that holds w.
    Window TopLevel(Window w) {
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(display_, w, &root, &parent, &children, &n)) return 0;
            if (children) XFree(children);
            if (parent == root || parent == 0) return w;
            w = parent;
        }
    }
    // The root's child in front of all the others.
    Window Topmost() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n))
            return 0;
        Window top = 0;
        // Bottom to top; unmapped windows do not count.
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                top = children[i];
        }
        if (children) XFree(children);
        return top;
    }

    TempFolder temp_;
    fs::path root_, zone_;
    std::unique_ptr<ChildProcess> server_, lobby_;
    Display* display_ = nullptr;
    testing_support::ProgramLogs logs_;
};

TEST_F(TableE2e, LobbyStartsTheTableWhichShowsItsRoom) {
    ChildProcess& lobby = StartLobby();
    ASSERT_TRUE(lobby.started());
    auto ready = lobby.ReadLine(kHangMs);
    ASSERT_TRUE(ready && ready->rfind("ready", 0) == 0) << Trace();

    // Every start-up step runs, the zone step included.
    ASSERT_TRUE(Within(
        kHangMs, [&] { return Trace().find("start-up step USERLIST") != std::string::npos; }));
    std::string trace = Trace();
    std::size_t at = 0;
    for (const char* step : {"LOBBY", "SYSTEM", "RESOURCE", "SETTING", "SOUND", "INPUT",
                             "OPENTABLE", "LOAD", "QNVAPI", "USERLIST"}) {
        std::size_t next = trace.find(std::string("start-up step ") + step, at);
        ASSERT_NE(next, std::string::npos) << step << "\n" << trace;
        at = next;
    }
    std::string log = ReadFile(zone_ / "lobby.log");
    EXPECT_NE(log.find("game state 2"), std::string::npos) << log;

    std::string found;
    ASSERT_TRUE(Shell(kSearchWindow, &found));
    const Window window = std::stoul(found);
    const std::string id = std::to_string(window);
    // The window keeps the table's size: no sizing border, no maximising.
    EXPECT_TRUE(testing_support::FixedSize(display_, window, 800, 600));

    // The table's own screenshot, on its hot key: the first key after the window takes the
    // focus may reach it before it knows it has the focus, so the key is pressed again, a second
    // after the last, until the picture is there.
    const fs::path shot = zone_ / "Picture" / "R70000.bmp";
    ASSERT_TRUE(Shell("xdotool windowfocus --sync " + id));
    Within(
        kHangMs,
        [&] {
            Shell("xdotool key F12");
            return Within(1000, [&] { return fs::exists(shot); });
        },
        0);
    ASSERT_TRUE(fs::exists(shot));
    ASSERT_TRUE(Within(kHangMs, [&] { return fs::file_size(shot) == 1440054u; }));
    std::string picture = ReadFile(shot);

    // It shows the expert zone's felt where the loading overlay leaves it uncovered.
    const std::vector<std::uint8_t> expert = ExpertFelt();
    ASSERT_FALSE(expert.empty());
    for (auto [x, y] : {std::pair{30, 60}, {770, 60}, {400, 120}, {120, 480}, {790, 500}})
        EXPECT_EQ(ShotColour(picture, x, y), BackgroundColour(expert, x, y)) << x << "," << y;

    // Another window comes over the table's.
    const Window other =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 4, 4, 0, 0, 0);
    XMapRaised(display_, other);
    XSync(display_, False);
    ASSERT_TRUE(Within(kHangMs, [&] { return Topmost() == other; }));

    // A second start hands over to the first, which comes to the front, and ends, saying so in
    // one line with the link folder they share (without the trace too).
    const fs::path said = root_ / "second.txt";
    unsetenv("QNV_TRACE");
    ChildProcess second({(zone_ / "vxk40217" / "vxk40217").string()}, "", said.string());
    setenv("QNV_TRACE", "1", 1);
    auto status = second.Wait(kHangMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(ReadFile(said), "vxk40217: a table already runs with the link folder " +
                                  std::string(std::getenv("QNV_LINK_DIR")) +
                                  " and comes to the front: this start ends (another member "
                                  "needs a QNV_LINK_DIR of their own)\n");
    EXPECT_TRUE(Within(
        kHangMs, [&] { return Trace().find("a second start hands over") != std::string::npos; }));
    EXPECT_TRUE(Within(kHangMs, [&] { return Topmost() == TopLevel(window); }))
        << "topmost " << Topmost() << ", the table " << TopLevel(window);
    XDestroyWindow(display_, other);
    XSync(display_, False);

    // Closing the window saves the settings; the lobby ends with the table.
    testing_support::RequestClose(display_, window);
    auto ended = lobby.Wait(kHangMs);
    ASSERT_TRUE(ended.has_value());
    std::string settings = ReadFile(root_ / "config" / "RivovEzod" / "RivovEzod.ini");
    EXPECT_NE(settings.find("[Setting]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Tone=0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("BGM=1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Sound="), std::string::npos) << settings;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// Frames equal to the one shown are not shown again: what the X server has must still be
// the table's picture after a while with nothing new, and after the window was hidden and
// shown again.
TEST_F(TableE2e, WindowKeepsItsPictureWhileIdleAndWhenShownAgain) {
    ChildProcess& lobby = StartLobby();
    ASSERT_TRUE(lobby.started());
    ASSERT_TRUE(
        Within(kHangMs, [&] { return Trace().find("start-up complete") != std::string::npos; }));
    std::string found;
    ASSERT_TRUE(Shell(kSearchWindow, &found));
    const Window window = std::stoul(found);
    const std::vector<std::uint8_t> expert = ExpertFelt();
    ASSERT_FALSE(expert.empty());
    // Points of the felt that nothing of the table covers.
    const std::pair<int, int> felt[] = {{30, 60}, {770, 60}, {400, 120}, {790, 500}};
    auto shows_felt = [&] {
        for (auto [x, y] : felt)
            if (testing_support::WindowPixel(display_, window, x, y) !=
                BackgroundColour(expert, x, y))
                return false;
        return true;
    };
    EXPECT_TRUE(Within(kHangMs, shows_felt));
    // Two seconds with nothing new.
    plat::SleepMs(2000);
    for (auto [x, y] : felt)
        EXPECT_EQ(testing_support::WindowPixel(display_, window, x, y),
                  BackgroundColour(expert, x, y))
            << x << "," << y;

    const std::string id = std::to_string(window);
    ASSERT_TRUE(Shell("xdotool windowunmap --sync " + id));
    ASSERT_TRUE(Shell("xdotool windowmap --sync " + id));
    EXPECT_TRUE(Within(kHangMs, shows_felt));
    for (auto [x, y] : felt)
        EXPECT_EQ(testing_support::WindowPixel(display_, window, x, y),
                  BackgroundColour(expert, x, y))
            << x << "," << y;

    testing_support::RequestClose(display_, window);
    EXPECT_TRUE(lobby.Wait(kHangMs).has_value());
}

}  // namespace
