// The tool bar's dialogs opened with real clicks on the demo table under the X server: the
// settings dialog's choice kept across a restart of the table, an auto-play spinner held down
// and let go outside the window, and the rules book turned to every chapter its contents list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives.h"
#include "house_window_test.h"
#include "layout.h"
#include "text_ink.h"
// Last: Xlib's macros (None, Status, ...) would clash with the headers above.
#include "window_pixel.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Sent;
using testing_support::DarkInk;
using testing_support::FindText;
using testing_support::Ink;
using testing_support::Shell;
using testing_support::TextInk;

// The centre of a box of a panel at group (screen coordinates).
struct Point {
    int x, y;
};
Point Centre(const mkres::Box& group, const mkres::Box& box) {
    return {group.x + box.x + box.w / 2, group.y + box.y + box.h / 2};
}

// The tool bar's settings, auto-play and rule buttons (places 3, 0 and 2), the settings
// dialog's item spots, the exit button, the rules book's next button.
const Point kSettingsButton = Centre(mkres::kToolGroup, mkres::ToolButton(3));
const Point kAutoPlayButton = Centre(mkres::kToolGroup, mkres::ToolButton(0));
const Point kRuleButton = Centre(mkres::kToolGroup, mkres::ToolButton(2));
const Point kExitButton = Centre(mkres::kExitGroup, mkres::kExitButton);
const Point kBookNextButton = Centre(mkres::kBookGroup, mkres::kBookNext);

class ToolbarE2e : public table_e2e::HouseWindowTest {
protected:
    // The demo table once its seats are listed and the tool bar shows the buttons the tests
    // click usable (the mouse resting over the felt, off them): the seat list enables them.
    Window OpenSeatedTable() {
        const Window w = OpenDemoTable(Sent(1, SC_SEAT_LIST));
        if (!w) return 0;
        if (!Shell("xdotool mousemove --window " + std::to_string(w) + " 20 300")) return 0;
        std::string miss;
        for (auto [file, place] :
             {std::pair{"fn_pinchopen", 0}, {"fn_rule", 2}, {"fn_system", 3}}) {
            const std::vector<Pixel> usable = ToolFace(file, 0, place);
            if (usable.size() < 500u || Shown(w, usable, &miss) != usable.size()) {
                ADD_FAILURE() << file << " not usable: " << miss;
                return 0;
            }
        }
        return w;
    }

    // A click on the table's window; the mouse then rests over the felt, unless the click ends
    // the window.
    bool Click(Window w, Point p, bool rest = true) {
        const std::string id = std::to_string(w);
        return Shell("xdotool mousemove --window " + id + " " + std::to_string(p.x) + " " +
                     std::to_string(p.y) + " sleep 0.2 click 1" +
                     (rest ? " sleep 0.2 mousemove --window " + id + " 20 300" : ""));
    }

    // The book open at one of its pictures (base "book_open7" or "book_page2"): the part
    // above its page buttons and left of its close button, which it shows unchanged.
    std::vector<Pixel> Book(const std::string& base) {
        const mkres::Box& b = mkres::kBook;
        return OpaquePixels(zone_ / "vxk40217" / "resource" / "explain.wad",
                            (base + ".bmp").c_str(), (base + "a.bmp").c_str(), 0, 0,
                            mkres::kBookClose.x, mkres::kBookNext.y, mkres::kBookGroup.x + b.x,
                            mkres::kBookGroup.y + b.y);
    }

    // The dark pixels of the book as the window shows it.
    Ink ShownBook(Window w) {
        const int x0 = mkres::kBookGroup.x + mkres::kBook.x,
                  y0 = mkres::kBookGroup.y + mkres::kBook.y;
        const int bw = mkres::kBook.w, bh = mkres::kBook.h;
        std::vector<std::uint32_t> rgb(static_cast<std::size_t>(bw) * bh, 0xFFFFFF);
        if (XImage* image = XGetImage(display_, w, x0, y0, static_cast<unsigned>(bw),
                                      static_cast<unsigned>(bh), AllPlanes, ZPixmap)) {
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x)
                    rgb[static_cast<std::size_t>(y) * bw + x] =
                        testing_support::PixelRgb(image, XGetPixel(image, x, y));
            XDestroyImage(image);
        }
        return DarkInk(rgb, bw, bh);
    }

    // The settings file the table wrote, or "".
    std::string SettingsFile() {
        const fs::path config = root_ / "config";
        if (!fs::exists(config)) return "";
        for (const auto& e : fs::recursive_directory_iterator(config))
            if (e.path().extension() == ".ini") return ReadFile(e.path());
        return "";
    }

    // The number an auto-play number box shows (right-aligned digit cells 4 pixels closer
    // than their width), looked for among lo..hi; -1 when none of them shows.
    int ShownNumber(Window w, int row, int lo, int hi) {
        const fs::path archive = zone_ / "vxk40217" / "resource" / "pinchdlg.wad";
        const mkres::Spot cell = mkres::kPinchDigit;
        const int boxX = mkres::kPinchNumber.x,
                  boxY = mkres::kPinchRowTop + row * mkres::kPinchRowStep + 5;
        for (int v = lo; v <= hi; ++v) {
            const std::string digits = std::to_string(v);
            const int n = static_cast<int>(digits.size()), step = cell.x - 4;
            std::vector<Pixel> expected;
            for (int i = 0; i < n; ++i) {
                const int d = digits[static_cast<std::size_t>(i)] - '0';
                // The next digit covers the last columns of this one.
                const int width = i + 1 < n ? step : cell.x;
                const int at = boxX + mkres::kPinchNumber.w - n * step + i * step;
                const auto part =
                    OpaquePixels(archive, "pinch_digits.bmp", "pinch_digitsa.bmp", d * cell.x, 0,
                                 d * cell.x + width, cell.y, at - d * cell.x, boxY);
                expected.insert(expected.end(), part.begin(), part.end());
            }
            if (!expected.empty() &&
                table_e2e::Matching(display_, w, expected, nullptr) == expected.size())
                return v;
        }
        return -1;
    }

    // Ends the table with its exit button; true once the lobby saw it end.
    bool Exit(Window w) {
        if (!Click(w, kExitButton, false)) return false;
        return table_e2e::Within(
            table_e2e::kHangMs,
            [&] { return ReadFile(zone_ / "lobby.log").find("ended pid=") != std::string::npos; },
            100);
    }
};

TEST_F(ToolbarE2e, MusicSwitchedOffInTheSettingsDialogStaysOffAfterARestart) {
    Window window = OpenSeatedTable();
    ASSERT_NE(window, 0u) << log_;
    ASSERT_TRUE(Click(window, kSettingsButton));
    std::string miss;
    const std::vector<Pixel> musicOn = SettingMarker(0, 0);
    ASSERT_GT(musicOn.size(), 50u);
    ASSERT_EQ(Shown(window, musicOn, &miss), musicOn.size()) << miss;

    // The music item's "off" spot, then the dialog shows the marker there.
    const mkres::Box off = SettingSpot(0, 1);
    ASSERT_TRUE(Click(window, Centre(mkres::kSettingGroup, off)));
    const std::vector<Pixel> musicOff = SettingMarker(0, 1);
    EXPECT_EQ(Shown(window, musicOff, &miss), musicOff.size()) << miss;

    ASSERT_TRUE(Exit(window));
    const std::string settings = SettingsFile();
    EXPECT_NE(settings.find("BGM=0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Table=1"), std::string::npos) << settings;

    // The table started again shows the music off, the sounds still on.
    lobby_.reset();
    server_.reset();
    fs::remove(zone_ / "lobby.log");
    log_.clear();
    window = OpenSeatedTable();
    ASSERT_NE(window, 0u) << log_;
    ASSERT_TRUE(Click(window, kSettingsButton));
    std::vector<Pixel> expected = SettingMarker(0, 1);
    const std::vector<Pixel> soundsOn = SettingMarker(1, 0);
    expected.insert(expected.end(), soundsOn.begin(), soundsOn.end());
    EXPECT_EQ(Shown(window, expected, &miss), expected.size()) << miss;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

TEST_F(ToolbarE2e, AHeldSpinnerLetGoOutsideTheWindowStopsStepping) {
    const Window window = OpenSeatedTable();
    ASSERT_NE(window, 0u) << log_;
    ASSERT_TRUE(Click(window, kAutoPlayButton));
    // POINT starts at 17 and steps down while its button is held, to 12 at the least.
    constexpr int kPoint = 0;
    int shown = -1;
    table_e2e::Within(
        table_e2e::kHangMs, [&] { return (shown = ShownNumber(window, kPoint, 12, 21)) == 17; },
        100);
    ASSERT_EQ(shown, 17);

    // Pressed on the down spinner, held there 0.8 s, moved out of the window to the right and
    // let go there.
    const std::string id = std::to_string(window);
    const int x = mkres::kPinchDownX + mkres::kPinchArrow.w / 2;
    const int y = mkres::kPinchRowTop + kPoint * mkres::kPinchRowStep + mkres::kPinchArrow.h / 2;
    ASSERT_TRUE(Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " +
                      std::to_string(y) + " sleep 0.2 mousedown 1 sleep 0.8 mousemove --window " +
                      id + " 880 " + std::to_string(y) + " sleep 0.1 mouseup 1"));
    // The press steps it down; let go, it comes to rest (alike in two looks a second apart)
    // above 12, where a spinner that kept stepping would rest.
    int letGo = -1;
    table_e2e::Within(
        table_e2e::kHangMs,
        [&, last = 17]() mutable {
            letGo = ShownNumber(window, kPoint, 12, 21);
            const bool resting = letGo != 17 && letGo == last;
            last = letGo;
            return resting;
        },
        1000);
    EXPECT_LT(letGo, 17);
    EXPECT_GT(letGo, 12);
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// The contents on the opened book name its chapters; the next button turns to each of them, in
// the order listed, down to the last: each page is headed by its chapter, read back from the
// window.
TEST_F(ToolbarE2e, TheRulesBookTurnsToEveryChapterItsContentsList) {
    const Window window = OpenSeatedTable();
    ASSERT_NE(window, 0u) << log_;
    ASSERT_TRUE(Click(window, kRuleButton));
    std::string miss;
    const std::vector<Pixel> contents = Book("book_open7");
    ASSERT_GT(contents.size(), 100000u);
    ASSERT_EQ(Shown(window, contents, &miss), contents.size()) << miss;

    const std::vector<std::string> chapters = mkres::BookContents();
    ASSERT_FALSE(chapters.empty());
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        ASSERT_TRUE(Click(window, kBookNextButton));
        const Ink title = TextInk(chapters[i], mkres::kBookTitleHeight, true);
        const bool headed = table_e2e::Within(
            table_e2e::kHangMs, [&] { return !FindText(ShownBook(window), title).empty(); }, 100);
        EXPECT_TRUE(headed) << "page " << i + 1 << " is not headed by its chapter";
    }
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
