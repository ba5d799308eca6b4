// The display and input devices as far as they do not need a machine display: key states,
// typed characters, the frame placement, the null display and the window system's preparation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plat/display.h"
#include "plat/input.h"
#include "plat/window.h"

namespace plat {
void PrintTo(const FrameRect& r, std::ostream* out) {
    *out << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}
}  // namespace plat

namespace {

using plat::keystate::kHeld;
using plat::keystate::kPressed;
using plat::keystate::kReleased;
using plat::keystate::kUp;

TEST(InputTest, KeyStatesFollowPressesAndReleasesBetweenReads) {
    struct Step {
        const char* events;  // 'd' press, 'u' release, in order, before the read
        std::uint8_t expected;
    };
    // One key through a sequence of reads.
    const Step steps[] = {
        {"", kUp},        {"d", kPressed}, {"", kHeld},       {"d", kHeld},  // a repeat is no press
        {"u", kReleased}, {"", kUp},       {"du", kReleased},                // a tap between reads
        {"", kUp},        {"d", kPressed}, {"ud", kPressed},  // released and pressed again
        {"u", kReleased},
    };
    plat::FakeInput input;
    int n = 0;
    for (const auto& s : steps) {
        for (const char* e = s.events; *e; ++e)
            *e == 'd' ? input.Press(plat::key::kEnter) : input.Release(plat::key::kEnter);
        input.Update();
        EXPECT_EQ(input.KeyState(plat::key::kEnter), s.expected) << "read " << n;
        ++n;
    }
}

TEST(InputTest, ClearedKeyStillHeldReadsAsPressedAgain) {
    plat::FakeInput input;
    input.Press(plat::key::kF1 + 11);  // F12
    input.Update();
    input.Update();
    EXPECT_EQ(input.KeyState(149), kHeld);
    input.ClearKeyStates();
    EXPECT_EQ(input.KeyState(149), kUp);
    input.Update();
    EXPECT_EQ(input.KeyState(149), kPressed);
    // Codes outside the table are ignored.
    input.Press(-1);
    input.Press(256);
    EXPECT_EQ(input.KeyState(256), kUp);
}

TEST(InputTest, TypedCharactersArriveWhole) {
    struct Case {
        const char* utf8;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"a ", {0x61, 0x20}},
        {"\xE8\xA8\xB1", {0xB35C}},                      // 許: trail byte 0x5C
        {"\xE6\xB8\xAC\xE8\xA9\xA6", {0xB4FA, 0xB8D5}},  // 測試
        {"\xF0\x9F\x98\x80x", {0x78}},                   // an emoji has no CP950 form
        {"?", {0x3F}},
        {"\xE8\xA8", {}},  // a cut sequence
        {"\xE8"
         "AB",
         {0x41, 0x42}},  // a stray lead byte loses nothing after it
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::TypedCharacters(c.utf8), c.expected) << c.utf8;
}

TEST(InputTest, PointParamsLikeTheOldPlatform) {
    plat::LParam p = plat::MakePointParam(799, 599);
    EXPECT_EQ(p & 0xFFFF, 799);
    EXPECT_EQ((p >> 16) & 0xFFFF, 599);
    EXPECT_EQ(plat::PointParamX(p), 799);
    EXPECT_EQ(plat::PointParamY(p), 599);
}

TEST(DisplayTest, FramePlacementAndMouseMapping) {
    struct Case {
        int ww, wh;
        plat::FramePlacement expected;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},    {1600, 1200, {0, 0, 1600, 1200}},
        {1000, 600, {100, 0, 800, 600}}, {800, 700, {0, 50, 800, 600}},
        {0, 600, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto p = plat::PlaceFrame(c.ww, c.wh, 800, 600);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.w, c.expected.w);
        EXPECT_EQ(p.h, c.expected.h);
    }
    int fx = -1, fy = -1;
    auto doubled = plat::PlaceFrame(1600, 1200, 800, 600);
    ASSERT_TRUE(plat::WindowToFrame(doubled, 800, 600, 1599, 1199, &fx, &fy));
    EXPECT_EQ(fx, 799);
    EXPECT_EQ(fy, 599);
    auto wide = plat::PlaceFrame(1000, 600, 800, 600);
    EXPECT_FALSE(plat::WindowToFrame(wide, 800, 600, 99, 10, &fx, &fy));  // in the side bar
    EXPECT_FALSE(plat::WindowToFrame(wide, 800, 600, 900, 10, &fx, &fy));
    ASSERT_TRUE(plat::WindowToFrame(wide, 800, 600, 100, 0, &fx, &fy));
    EXPECT_EQ(fx, 0);

    // A captured mouse is followed outside the frame: the pixel left of it is -1, not 0, and
    // far points stop at what a point message carries.
    const struct {
        plat::FramePlacement placement;
        int wx, wy, fx, fy;
    } anywhere[] = {
        {doubled, 1599, 1199, 799, 599},
        {doubled, -1, -2, -1, -1},
        {doubled, -3, 1200, -2, 600},
        {wide, 99, 10, -1, 10},
        {wide, 900, 601, 800, 601},
        {wide, 100, 0, 0, 0},
        {wide, -100000, 100000, -32768, 32767},
    };
    for (const auto& c : anywhere) {
        SCOPED_TRACE(std::to_string(c.wx) + "," + std::to_string(c.wy));
        ASSERT_TRUE(plat::WindowToFrameAnywhere(c.placement, 800, 600, c.wx, c.wy, &fx, &fy));
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
    }
    EXPECT_FALSE(
        plat::WindowToFrameAnywhere(plat::PlaceFrame(0, 600, 800, 600), 800, 600, 1, 1, &fx, &fy));
}

TEST(DisplayTest, NullDisplayKeepsFramesAndFollowsTheTitle) {
    plat::WindowId frame = plat::CreateWindow(
        {"Frame", "T1", 0}, [](const plat::Message&) { return plat::LResult{0}; });
    plat::WindowId child = plat::CreateWindow(
        {"View", "", frame}, [](const plat::Message&) { return plat::LResult{0}; });
    EXPECT_EQ(plat::CreateNullDisplay({0, 4, 2}), nullptr);
    EXPECT_EQ(plat::CreateNullDisplay({child, 0, 2}), nullptr);
    auto d = plat::CreateNullDisplay({child, 4, 2});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Title(), "T1");

    // A padded source (pitch 12 bytes for 4 pixels) comes out row after row.
    std::vector<std::uint16_t> src = {1, 2, 3, 4, 0xEE, 0xEE, 5, 6, 7, 8, 0xEE, 0xEE};
    EXPECT_FALSE(d->Present(src.data(), 6));  // shorter than a row
    EXPECT_FALSE(d->Present(nullptr, 12));
    plat::SetWindowTitle(frame, "T2");
    ASSERT_TRUE(d->Present(src.data(), 12));
    EXPECT_EQ(d->LastFrame(), (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(d->FrameCount(), 1u);
    EXPECT_EQ(d->Title(), "T2");
    d.reset();
    plat::DestroyWindow(frame);
}

TEST(DisplayTest, OnlyWhatChangedIsShown) {
    plat::WindowId w =
        plat::CreateWindow({"Frame", "", 0}, [](const plat::Message&) { return plat::LResult{0}; });
    using Rects = std::vector<plat::FrameRect>;
    using Pixel = std::pair<int, int>;
    const struct {
        const char* what;
        std::vector<Pixel> pixels;  // changed from the frame before
        Rects shown;
        std::optional<Rects> areas = std::nullopt;  // named by the caller
    } cases[] = {
        {"an equal frame", {}, {}},
        {"the first pixel", {{0, 0}}, {{0, 0, 1, 1}}},
        {"the last pixel", {{39, 39}}, {{39, 39, 1, 1}}},
        {"one row's ends", {{0, 5}, {39, 5}}, {{0, 5, 40, 1}}},
        {"neighbouring rows join", {{3, 7}, {9, 8}, {5, 9}}, {{3, 7, 7, 3}}},
        {"a row between parts them", {{3, 7}, {9, 9}}, {{3, 7, 1, 1}, {9, 9, 1, 1}}},
        // The caller names where the frame may have changed: nothing else is compared.
        {"nothing named, nothing changed", {}, {}, Rects{}},
        {"a change inside its area", {{5, 5}}, {{5, 5, 1, 1}}, Rects{{0, 0, 10, 10}}},
        {"an area without a change", {}, {}, Rects{{0, 0, 40, 40}}},
        {"two areas, shown top to bottom",
         {{30, 30}, {2, 3}},
         {{2, 3, 1, 1}, {30, 30, 1, 1}},
         Rects{{25, 25, 10, 10}, {0, 0, 8, 8}}},
        {"an area past the frame's edge is cut",
         {{39, 39}},
         {{39, 39, 1, 1}},
         Rects{{35, 35, 20, 20}}},
        {"areas of no size or outside",
         {},
         {},
         Rects{{5, 5, -3, 4}, {50, 0, 5, 5}, {-9, -9, 4, 4}}},
    };
    auto d = plat::CreateNullDisplay({w, 40, 40});
    std::vector<std::uint16_t> frame(40 * 40, 0x1234);
    ASSERT_TRUE(d->Present(frame.data(), 80));
    EXPECT_EQ(d->LastChanges(), (Rects{{0, 0, 40, 40}}));  // the first frame is shown whole
    for (const auto& c : cases) {
        for (auto [x, y] : c.pixels)
            frame[y * 40 + x] ^= 0x0421;
        const std::uint64_t presented = d->FrameCount(), shown = d->ShownCount();
        ASSERT_TRUE(c.areas ? d->PresentAreas(frame.data(), 80, *c.areas)
                            : d->Present(frame.data(), 80));
        EXPECT_EQ(d->LastChanges(), c.shown) << c.what;
        EXPECT_EQ(d->LastFrame(), frame) << c.what;
        EXPECT_EQ(d->FrameCount(), presented + 1) << c.what;
        EXPECT_EQ(d->ShownCount(), shown + (c.shown.empty() ? 0 : 1)) << c.what;
    }
    // Changes in more places than are worth listing are shown as one area around them all.
    for (int y = 1; y < 40; y += 2)
        frame[y * 40 + y] ^= 1;
    ASSERT_TRUE(d->Present(frame.data(), 80));
    EXPECT_EQ(d->LastChanges(), (Rects{{1, 1, 39, 39}}));
    EXPECT_EQ(d->LastFrame(), frame);
    // A change outside the named areas is not looked at; a plain present finds it.
    frame[0] ^= 1;
    ASSERT_TRUE(d->PresentAreas(frame.data(), 80, Rects{{10, 10, 5, 5}}));
    EXPECT_TRUE(d->LastChanges().empty());
    ASSERT_TRUE(d->Present(frame.data(), 80));
    EXPECT_EQ(d->LastChanges(), (Rects{{0, 0, 1, 1}}));
    d.reset();
    plat::DestroyWindow(w);
}

TEST(DisplayTest, NullDisplayOnRequest) {
    plat::WindowId w =
        plat::CreateWindow({"Frame", "", 0}, [](const plat::Message&) { return plat::LResult{0}; });
    setenv("QNV_DISPLAY", "null", 1);
    auto d = plat::CreateDisplay({w, 800, 600});
    unsetenv("QNV_DISPLAY");
    ASSERT_NE(d, nullptr);
    std::vector<std::uint16_t> frame(800 * 600, 0x7FFF);
    EXPECT_TRUE(d->Present(frame.data(), 1600));
    d.reset();
    plat::DestroyWindow(w);
}

TEST(DisplayTest, ComposeCacheFolderFromTheEnvironment) {
    struct Case {
        const char *xcomposecache, *xdg, *home;
        bool home_cache;
        const char* folder;
    };
    const Case cases[] = {
        {nullptr, "/c", "/h", false, "/c/X11/xcompose"},
        {nullptr, nullptr, "/h", false, "/h/.cache/X11/xcompose"},
        {"", "", "/h", false, "/h/.cache/X11/xcompose"},
        {nullptr, "relative", "/h", false, "/h/.cache/X11/xcompose"},
        {"/mine", "/c", "/h", false, ""},  // the member's own folder stays
        {nullptr, "/c", "/h", true, ""},   // so does the X library's own one in the home
        {nullptr, nullptr, nullptr, false, ""},
        {nullptr, nullptr, "relative", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ComposeCacheFolder(c.xcomposecache, c.xdg, c.home, c.home_cache), c.folder)
            << (c.xcomposecache ? c.xcomposecache : "-") << " " << (c.xdg ? c.xdg : "-") << " "
            << (c.home ? c.home : "-") << " " << c.home_cache;
}

TEST(DisplayTest, PreparedWindowSystemNamesAPrivateComposeCache) {
    char tmpl[] = "/tmp/qnv_compose_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"DISPLAY", "QNV_DISPLAY", "XCOMPOSECACHE", "XDG_CACHE_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    unsetenv("XCOMPOSECACHE");
    unsetenv("QNV_DISPLAY");

    // No X display, or the null display asked for: nothing is named or made.
    unsetenv("DISPLAY");
    plat::PrepareWindowSystem();
    setenv("DISPLAY", ":97", 1);
    setenv("QNV_DISPLAY", "null", 1);
    plat::PrepareWindowSystem();
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root + "/cache"));

    unsetenv("QNV_DISPLAY");
    plat::PrepareWindowSystem();
    const std::string folder = root + "/cache/X11/xcompose";
    ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
    EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), folder);
    struct stat st {};
    for (const std::string& made : {root + "/cache", root + "/cache/X11", folder}) {
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;  // the X library wants it private
    }

    // A folder the member named wins.
    setenv("XCOMPOSECACHE", "/elsewhere", 1);
    plat::PrepareWindowSystem();
    EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), "/elsewhere");

    for (const Saved& s : saved) {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
    std::filesystem::remove_all(root);
}

}  // namespace
