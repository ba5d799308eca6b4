// Chat at the table under the X server: the member clicks the chat box and types a Chinese line
// (keys of the window system whose text SDL hands over as UTF-8); Enter sends it, and the
// game-server stand-in receives it as the chat request in CP950. Another seat's answer then
// shows on the board, read back from the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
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

// UTF-8, whatever the execution character set.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The table's chat line, and Bob's answer.
const std::string kTyped = Utf8(u8"你好，各位！");
const std::string kAnswer = Utf8(u8"歡迎歡迎，一起玩吧！");
const char32_t kTypedKeys[] = {U'你', U'好', U'，', U'各', U'位', U'！'};

// The table of the member (10001) and Bob (1002): seated, then waiting for the member's line.
std::string Script() {
    return Utf8(
               u8"ignore 103 127\n"
               u8"expect 103 105 0 *\n"
               u8"send 103 142 0 0\n"
               u8"expect 103 126 0\n"
               u8"send 103 131 0 100 5000 15 Table\\x031 Room1 0 0 0 0 4 0 0\n"
               u8"send 103 139 2 10001 玩家一 0 1002 Bob 0\n"
               u8"expect 103 109 10001 20\n"
               u8"expect 103 109 1002 20\n"
               u8"send 103 144 10001 1 5 玩家一 3 0 10001 0\n"
               u8"send 103 145 10001 0 18 100000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
               u8"send 103 144 1002 1 5 Bob 4 0 1002 0\n"
               u8"send 103 145 1002 0 18 50000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
               u8"send 103 205 0 0 4 0 0 1 10001 1 1002 0 0\n") +
           "expect 103 113 " + kTyped + "\nsend 103 149 1002 " + kAnswer + "\nwait-close\n";
}

// Where the layout puts the chat board (tools/mkres/src/layout.h): the edit box and the lines.
constexpr int kEditX = 186 + 10 + 20, kEditY = 444 + 129 + 9;
constexpr int kListX = 186 + 8, kListY = 444 + 6, kListW = 212, kListH = 108;

// Each character of the line on a keycode of its own while the test types, so that typing needs
// no change of the keymap between two keys: a client that reads a key late would otherwise
// find the keycode bound to the next character already.
class KeyBindings {
public:
    explicit KeyBindings(Display* d) : display_(d) {
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(d, &min, &max);
        KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
        if (!map) return;
        std::size_t next = 0;
        for (int code = max; code >= min && next < std::size(kTypedKeys); --code) {
            bool free = true;
            for (int i = 0; i < per; ++i)
                free = free && map[(code - min) * per + i] == NoSymbol;
            if (!free) continue;
            KeySym sym[2];
            sym[0] = sym[1] = 0x01000000 | static_cast<KeySym>(kTypedKeys[next++]);
            XChangeKeyboardMapping(d, code, 2, sym, 1);
            codes_.push_back(code);
        }
        XFree(map);
        XSync(d, False);
    }
    ~KeyBindings() {
        KeySym none[2] = {NoSymbol, NoSymbol};
        for (int code : codes_)
            XChangeKeyboardMapping(display_, code, 2, none, 1);
        XSync(display_, False);
    }
    bool Complete() const { return codes_.size() == std::size(kTypedKeys); }

private:
    Display* display_;
    std::vector<int> codes_;
};

class SocialE2e : public ::testing::Test {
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

    // The pixels of the board's lines drawn in the chat colour (0xe1e1e1, five bits a channel).
    int ChatPixels(Window w) {
        XImage* image = XGetImage(display_, w, kListX, kListY, kListW, kListH, AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = 0; y < kListH; ++y)
            for (int x = 0; x < kListW; ++x) {
                const unsigned long v = XGetPixel(image, x, y);
                const int r = static_cast<int>((v & image->red_mask) * 255 / image->red_mask);
                const int g = static_cast<int>((v & image->green_mask) * 255 / image->green_mask);
                const int b = static_cast<int>((v & image->blue_mask) * 255 / image->blue_mask);
                if (r >= 216 && r <= 232 && g >= 216 && g <= 232 && b >= 216 && b <= 232) ++n;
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

TEST_F(SocialE2e, ATypedChineseLineGoesOutInCp950AndAnotherSeatsLineShows) {
    const fs::path script = root_ / "chat.txt";
    std::ofstream(script, std::ios::binary) << Script();
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", GAMESERVER, "--link-constant", LINK_CONSTANT_FILE, "--script",
        script.string(), "--exit-on-stdin-eof", "--timeout", "90"});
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
    ASSERT_TRUE(AwaitServer("SEND 1 103 205", 90000)) << log_ << ReadFile(root_ / "trace.txt");

    // The window of the table this lobby started (others may be open on the X server).
    const std::string lobbyLog = ReadFile(zone_ / "lobby.log");
    const std::size_t at = lobbyLog.find("started pid=");
    ASSERT_NE(at, std::string::npos) << lobbyLog;
    const std::string pid = std::to_string(std::atoi(lobbyLog.c_str() + at + 12));
    std::string found;
    ASSERT_TRUE(Shell(
        "timeout 30 xdotool search --sync --onlyvisible --pid " + pid + " --name 'v0212'", &found));
    const std::string id = std::to_string(std::stoul(found));
    const Window window = std::stoul(found);
    EXPECT_EQ(ChatPixels(window), 0);

    // A click on the chat box gives it the keyboard; the line is typed and Enter sends it.
    KeyBindings keys(display_);
    ASSERT_TRUE(keys.Complete());
    ASSERT_TRUE(Shell("xdotool windowfocus --sync " + id));
    ASSERT_TRUE(Shell("xdotool mousemove --window " + id + " " + std::to_string(kEditX) + " " +
                      std::to_string(kEditY) + " click 1"));
    plat::SleepMs(300);
    ASSERT_TRUE(Shell("xdotool type --delay 60 '" + kTyped + "'"));
    ASSERT_TRUE(Shell("xdotool key --delay 60 Return"));
    EXPECT_TRUE(AwaitServer("RECV 1 103 113 " + kTyped, 20000)) << log_;

    // Bob's answer on the board, kept lit while the chat box has the keyboard.
    EXPECT_TRUE(AwaitServer("SEND 1 103 149 1002", 10000)) << log_;
    int shown = 0;
    for (const std::uint32_t start = plat::NowMs(); plat::NowMs() - start < 5000;) {
        shown = ChatPixels(window);
        if (shown > 100) break;
        plat::SleepMs(100);
    }
    EXPECT_GT(shown, 100);
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
