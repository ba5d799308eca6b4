// Chat at the table under the X server: the member clicks the chat box and types a Chinese line
// (keys of the window system whose text SDL hands over as UTF-8); Enter sends it, and the
// game-server stand-in receives it as the chat request in CP950. Another seat's answer then
// shows on the board, read back from the window; the next line's Ctrl+digit keys type nothing.
// A line as long as the chat box takes shows whole in the bubble over that seat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layout.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::ReadFile;
using table_e2e::Received;
using table_e2e::Sent;
using testing_support::Shell;

// UTF-8, whatever the execution character set.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The table's chat line, and Bob's answer.
const std::string kTyped = Utf8(u8"你好，各位！");
const std::string kAnswer = Utf8(u8"歡迎歡迎，一起玩吧！");
const char32_t kTypedKeys[] = {U'你', U'好', U'，', U'各', U'位', U'！'};

// The table of the member (10001) and Bob (1002), seated.
std::string Seated() {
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
        u8"send 103 205 0 0 4 0 0 1 10001 1 1002 0 0\n");
}

// Seated, then waiting for the member's line and, after Bob's answer, the member's second line
// (typed with Ctrl+9 and Ctrl+0 among its keys, which type nothing).
std::string Script() {
    return Seated() + "expect 103 113 " + kTyped + "\nsend 103 149 1002 " + kAnswer +
           "\nexpect 103 113 abc7\nwait-close\n";
}

// Where the layout puts the chat board (tools/mkres/src/layout.h): the edit box and the lines.
constexpr int kEditX = 2 + 10 + 20, kEditY = 486 + 89 + 9;
constexpr int kListX = 2 + 8, kListY = 486 + 6, kListW = 170, kListH = 68;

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

class SocialE2e : public table_e2e::WindowTest {
protected:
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

    // The pixels of a bubble's text (0x3f3f3f, five bits a channel) in the text box over seat,
    // where the layout puts it, counted for each band of a line of the bubble's 12-pixel font.
    std::vector<int> BubbleLines(Window w, int seat) {
        const mkres::Spot at = mkres::kBubbleAt[seat];
        const mkres::Box box = {at.x + mkres::kBubbleText.x, at.y + mkres::kBubbleText.y,
                                mkres::kBubbleText.w, mkres::kBubbleText.h};
        constexpr int kLine = 12;
        XImage* image = XGetImage(display_, w, box.x, box.y, static_cast<unsigned>(box.w),
                                  static_cast<unsigned>(box.h), AllPlanes, ZPixmap);
        if (!image) return {};
        std::vector<int> lines(static_cast<std::size_t>((box.h + kLine - 1) / kLine));
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x) {
                const unsigned long v = XGetPixel(image, x, y);
                const int r = static_cast<int>((v & image->red_mask) * 255 / image->red_mask);
                const int g = static_cast<int>((v & image->green_mask) * 255 / image->green_mask);
                const int b = static_cast<int>((v & image->blue_mask) * 255 / image->blue_mask);
                if (r >= 50 && r <= 64 && g >= 50 && g <= 64 && b >= 50 && b <= 64)
                    ++lines[static_cast<std::size_t>(y / kLine)];
            }
        XDestroyImage(image);
        return lines;
    }
};

TEST_F(SocialE2e, ATypedChineseLineGoesOutInCp950AndAnotherSeatsLineShows) {
    const fs::path script = root_ / "chat.txt";
    std::ofstream(script, std::ios::binary) << Script();
    ASSERT_TRUE(StartServer({"--script", script.string(), "--timeout", "90"}));
    StartLobby();
    ASSERT_TRUE(AwaitServer(Sent(1, SC_SEAT_LIST))) << log_;

    const Window window = TableWindow();
    ASSERT_NE(window, 0u);
    const std::string id = std::to_string(window);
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
    EXPECT_TRUE(AwaitServer(Received(1, CS_CHAT, kTyped))) << log_;

    // Bob's answer on the board, kept lit while the chat box has the keyboard.
    EXPECT_TRUE(AwaitServer(Sent(1, SC_CHAT, "1002"))) << log_;
    int shown = 0;
    table_e2e::Within(
        table_e2e::kHangMs, [&] { return (shown = ChatPixels(window)) > 100; }, 100);
    EXPECT_GT(shown, 100);

    // The keyboard stayed in the chat box: Ctrl with a digit is an emotion's key there, which
    // types nothing (and shows no emotion while the box has the keyboard).
    ASSERT_TRUE(Shell("xdotool type --delay 60 abc"));
    ASSERT_TRUE(Shell("xdotool key --delay 60 ctrl+9 ctrl+0 7 Return"));
    EXPECT_TRUE(AwaitServer(Received(1, CS_CHAT, "abc7"))) << log_;
    EXPECT_EQ(log_.find(Received(1, CS_EMOTION)), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// Bob's line of one character 32 times, as long as the chat box takes: it breaks into lines of
// nine characters, and the fourth line's five show whole in his bubble, not cut by its box.
TEST_F(SocialE2e, AnotherSeatsLongestLineShowsWholeInItsBubble) {
    std::string longest;
    for (int i = 0; i < 32; ++i)
        longest += Utf8(u8"哈");
    const fs::path script = root_ / "bubble.txt";
    std::ofstream(script, std::ios::binary)
        << Seated() << "sleep 2\nsend 103 149 1002 " << longest << "\nwait-close\n";
    ASSERT_TRUE(StartServer({"--script", script.string(), "--timeout", "90"}));
    StartLobby();
    ASSERT_TRUE(AwaitServer(Sent(1, SC_SEAT_LIST))) << log_;
    const Window window = TableWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(AwaitServer(Sent(1, SC_CHAT, "1002"))) << log_;

    // The bubble stays 2.5 s once it shows: the first seat whose box shows text, read twice
    // alike.
    std::vector<int> lines;
    table_e2e::Within(table_e2e::kHangMs, [&] {
        for (int seat = 0; seat < 4 && lines.empty(); ++seat)
            if (std::vector<int> seen = BubbleLines(window, seat);
                !seen.empty() && seen[0] > 0 && seen == BubbleLines(window, seat))
                lines = seen;
        return !lines.empty();
    });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_GT(lines[0], 100);
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(9 * lines[3], 5 * lines[0]) << lines[3] << " of " << lines[0];
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
