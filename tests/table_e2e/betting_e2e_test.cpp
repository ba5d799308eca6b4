// The hall's demo table under the X server: the stand-in lobby starts the table, the game-server
// stand-in plays its demo script, and during betting the window shows the banker counting down
// over the bet dialog; the pixels read back from the window are the pack's own pictures. Then
// the countdown sends the member's bet and the bets are answered once their chips are shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/clock.h"
#include "table_e2e_support.h"

// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using table_e2e::ReadFile;
using testing_support::ChildProcess;
using testing_support::Shell;
using testing_support::TempFolder;

// Where the layout puts the two widgets on the screen (tools/mkres/src/layout.h).
constexpr int kBankerX = 270, kBankerY = 48 + 2;  // the dealer's plate inside its panel
constexpr int kBetX = 289, kBetY = 155;           // the bet dialog's base point

struct Pixel {
    int x, y;
    std::uint32_t rgb;
};

// The opaque pixels of a picture pair of an archive inside a region of the picture, as the
// screen shows them (5 bits a channel, widened), placed at (at_x, at_y) on the screen.
std::vector<Pixel> OpaquePixels(const fs::path& archive, const char* colour, const char* alpha,
                                int x0, int y0, int x1, int y1, int at_x, int at_y) {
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

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > 10 || d < -10) return false;
    }
    return true;
}

class BettingE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
        root_ = temp_.path();
        zone_ = root_ / "zone";
        fs::copy(QNV_ZONE, zone_, fs::copy_options::recursive);
        table_e2e::SetZoneEnvironment(root_);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (lobby_) lobby_->Kill();
        table_e2e::EndTableLeftByLobby(zone_ / "lobby.log");
        if (display_) XCloseDisplay(display_);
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

    TempFolder temp_;
    fs::path root_, zone_;
    std::unique_ptr<ChildProcess> server_, lobby_;
    std::string log_;
    Display* display_ = nullptr;
};

TEST_F(BettingE2e, TheBankerCountsDownOverTheBetDialogAndTheBetsGoOut) {
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", GAMESERVER, "--link-constant", LINK_CONSTANT_FILE, "--script",
        GAMESERVER_SCRIPTS "/demo_table.txt", "--exit-on-stdin-eof", "--timeout", "120"});
    auto port = server_->ReadLine(30000);
    ASSERT_TRUE(port && port->rfind("PORT ", 0) == 0);
    std::ofstream(zone_ / "lobby.ini", std::ios::binary)
        << "[Lobby]\nGame=vxk40217/vxk40217\nStart=join\nRoom=R1\nPassCommandLine=1\n"
           "ExitWithProgram=1\nLog=lobby.log\n[User]\nServerAddress=127.0.0.1\nServerPort="
        << port->substr(5) << "\nMode=JoinSession\n";
    lobby_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec ./start 2>\"$0\"",
                                 (root_ / "trace.txt").string()},
        zone_.string());
    ASSERT_TRUE(AwaitServer("SEND 1 103 238", 90000))
        << log_ << ReadFile(root_ / "trace.txt") << ReadFile(zone_ / "lobby.log");

    // The window of the table this lobby started (others may be open on the X server).
    const std::string lobbyLog = ReadFile(zone_ / "lobby.log");
    const std::size_t at = lobbyLog.find("started pid=");
    ASSERT_NE(at, std::string::npos) << lobbyLog;
    const std::string pid = std::to_string(std::atoi(lobbyLog.c_str() + at + 12));
    std::string found;
    ASSERT_TRUE(Shell(
        "timeout 30 xdotool search --sync --onlyvisible --pid " + pid + " --name 'v0212'", &found));
    const Window window = std::stoul(found);

    // The dealer of set 0 (the room's record names it) on his plate, and the bet dialog's rim.
    const fs::path resource = zone_ / "vxk40217" / "resource";
    const std::vector<Pixel> banker =
        OpaquePixels(resource / "bankerdlg.wad", "banker0_0.bmp", "banker0a.bmp", 4, 30, 90, 94,
                     kBankerX, kBankerY);
    const std::vector<Pixel> bet = OpaquePixels(resource / "betdlg.wad", "bet_back.bmp",
                                                "bet_backa.bmp", 0, 20, 3, 120, kBetX, kBetY);
    ASSERT_GT(banker.size(), 1000u);
    ASSERT_GT(bet.size(), 100u);
    // The banker slides open within a second; the countdown runs for 15.
    std::string miss;
    const std::uint32_t start = plat::NowMs();
    std::size_t bankerShown = 0, betShown = 0;
    while (plat::NowMs() - start < 10000) {
        miss.clear();
        bankerShown = Matching(window, banker, &miss);
        betShown = Matching(window, bet, &miss);
        if (bankerShown == banker.size() && betShown == bet.size()) break;
        plat::SleepMs(100);
    }
    EXPECT_EQ(bankerShown, banker.size()) << miss;
    EXPECT_EQ(betShown, bet.size()) << miss;

    // At zero the member's bet goes out; each bet is answered once its chips stand.
    EXPECT_TRUE(AwaitServer("RECV 1 103 239 0 4 0", 30000)) << log_;
    EXPECT_TRUE(AwaitServer("RECV 1 103 242 1", 10000)) << log_;
    EXPECT_TRUE(AwaitServer("RECV 1 103 242 2", 10000)) << log_;
    EXPECT_TRUE(AwaitServer("RECV 1 103 121", 30000)) << log_;  // the round went to its end
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
