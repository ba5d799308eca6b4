/*
 * Loads the avatar and resource libraries and calls their exported functions through pointers
 * typed from the header declarations. Each test writes archives or files into a temporary folder
 * for its process and points a library at it with SetPath or resInitResPath. It then checks what
 * comes back: layer lists, pictures with their positions, frame strips, animation scripts, and
 * file reads that must stay inside their folder. The fixture creates the folder before each test
 * and removes it afterwards. Two tests read the avatar pack the build writes under QNV_ZONE, or a
 * pack rewritten for each case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/qnvres.h"
#include "outside/skorvi.h"
#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/dynlib.h"
#include "plat/files.h"

namespace {

namespace fs = std::filesystem;

// A w x h 24-bit picture of one colour.
std::vector<std::uint8_t> Solid(int w, int h, std::uint32_t rgb) {
    // Pixels are given as 0xRRGGBB values, and the tests read them back unchanged from
    // OutsideBitmap pixels.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, rgb);
    return BmpEncode24(w, h, px.data());
}

class StandIns : public ::testing::Test {
protected:
    void SetUp() override {
        // Each process gets its own folder. res becomes the root given to resInitResPath, and
        // secret.txt is written beside it so escapes from that root can be tested.
        dir_ = fs::temp_directory_path() / ("qnv_outside_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "res");
        skorvi_ = plat::DynLib::Load(SKORVI_LIBRARY);
        qnvres_ = plat::DynLib::Load(QNVRES_LIBRARY);
        // A failed ASSERT in SetUp ends the test before its body runs, so test bodies use both
        // libraries without checking them again.
        ASSERT_TRUE(skorvi_ && qnvres_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Looks up an export of the avatar library by name. Fn is the pointer type taken with decltype
    // from the header's declaration, so each call's arguments are checked against it.
    template <typename Fn>
    Fn Avatar(const char* name) {
        return skorvi_->Find<Fn>(name);
    }
    template <typename Fn>
    Fn Res(const char* name) {
        return qnvres_->Find<Fn>(name);
    }
    fs::path dir_;
    std::unique_ptr<plat::DynLib> skorvi_, qnvres_;
};

TEST_F(StandIns, AvatarLayersComeFromThePack) {
    auto still = Solid(4, 3, 0x112233), still_mask = Solid(4, 3, 0xFFFFFF);
    auto strip = Solid(6, 2, 0x445566), strip_mask = Solid(6, 2, 0x0000FF);
    // The description uses CRLF line ends, and the script value comes back without them.
    std::string desc = "frames=3\r\nscript=0,100,1,100,2,9000,\r\n";
    auto span = [](const auto& v) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(v.data()),
                                             v.size());
    };
    // Entry names are six-digit layer ids: an m suffix marks the mask and .txt the description.
    // readme.bmp carries no id.
    const WadSource entries[] = {{"010020.bmp", span(still)}, {"010020m.bmp", span(still_mask)},
                                 {"010030.bmp", span(still)}, {"010030m.bmp", span(still_mask)},
                                 {"020041.bmp", span(strip)}, {"020041m.bmp", span(strip_mask)},
                                 {"020041.txt", span(desc)},  {"readme.bmp", span(still)}};
    ASSERT_TRUE(WadWriteFile((dir_ / "avatar.wad").c_str(), entries));

    auto set_path = Avatar<decltype(&SetPath)>("SetPath");
    auto list = Avatar<decltype(&GetAvatarList)>("GetAvatarList");
    auto post = Avatar<decltype(&GetAvatarListPost)>("GetAvatarListPost");
    auto orig = Avatar<decltype(&GetAvatarOrigBmp)>("GetAvatarOrigBmp");
    auto set = Avatar<decltype(&GetAvatarOrigBmpSet)>("GetAvatarOrigBmpSet");
    auto script = Avatar<decltype(&GetAvatarScript)>("GetAvatarScript");
    // SetPath returns 0 for a path that holds no avatar.wad and 1 once the archive is found.
    EXPECT_EQ(set_path((dir_ / "nothing").c_str()), 0);
    ASSERT_EQ(set_path(dir_.c_str()), 1);

    char buf[1023];
    ASSERT_NE(list("7", buf, sizeof buf, 0), 0);
    EXPECT_STREQ(buf, "7 010030 020041");  // one layer per kind, the lowest kind first
    // Called with these arguments, the post variant lists 010020 where the plain list picked
    // 010030 for the same kind.
    ASSERT_NE(post("8", buf, sizeof buf, 1, 0x3627, 0), 0);
    EXPECT_STREQ(buf, "8 010020 020041");
    char tiny[4];
    // With a four-byte buffer the list is cut to three characters plus the terminator, and the
    // call still reports success.
    ASSERT_NE(list("8", tiny, sizeof tiny, 0), 0);
    EXPECT_STREQ(tiny, "8 0");

    OutsidePoint pos{-1, -1};
    // Ids are passed as integers and match the zero-padded names, so 10020 finds 010020. Index 0
    // is the colour picture and 1 the mask; any other index gives null.
    const OutsideBitmap* colour = orig(10020, 0, &pos, 0);
    const OutsideBitmap* mask = orig(10020, 1, &pos, 0);
    ASSERT_TRUE(colour && mask);
    EXPECT_EQ(colour->width, 4);
    EXPECT_EQ(colour->height, 3);
    // Index 11 is the last pixel of the 4 x 3 picture.
    EXPECT_EQ(colour->pixels[11], 0x112233u);
    EXPECT_EQ(mask->pixels[0], 0xFFFFFFu);
    // A layer with no text is placed at (0, 0), which overwrites the starting -1 values.
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    EXPECT_EQ(orig(10020, 0, &pos, 0), colour);  // kept, not made again
    EXPECT_EQ(orig(10020, 2, &pos, 0), nullptr);
    EXPECT_EQ(orig(99990, 0, &pos, 0), nullptr);

    int frames = 0;
    ASSERT_NE(set(20041, 0, &pos, &frames, 0), nullptr);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(set(10020, 0, &pos, &frames, 0), nullptr);  // no frame count: no strip
    char text[1024];
    // The script is the value after script= with the line end removed. A layer with no text
    // returns 0 and leaves an empty string.
    EXPECT_GT(script(20041, text, sizeof text, 0), 0);
    EXPECT_STREQ(text, "0,100,1,100,2,9000,");
    EXPECT_EQ(script(10020, text, sizeof text, 0), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(StandIns, FrameCountsThatDoNotFitAreNoStrip) {
    auto strip = Solid(6, 2, 0x445566);
    std::string wide = "frames=4294967299\r\n";  // 3 in its low 32 bits
    auto span = [](const auto& v) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(v.data()),
                                             v.size());
    };
    const WadSource entries[] = {{"020041.bmp", span(strip)}, {"020041.txt", span(wide)}};
    ASSERT_TRUE(WadWriteFile((dir_ / "avatar.wad").c_str(), entries));
    ASSERT_EQ(Avatar<decltype(&SetPath)>("SetPath")(dir_.c_str()), 1);
    OutsidePoint pos{};
    int frames = 0;
    EXPECT_EQ(
        Avatar<decltype(&GetAvatarOrigBmpSet)>("GetAvatarOrigBmpSet")(20041, 0, &pos, &frames, 0),
        nullptr);
    // The rejected count leaves frames at its earlier 0.
    EXPECT_EQ(frames, 0);
}

TEST_F(StandIns, ResourceFilesStayInTheirFolder) {
    ASSERT_TRUE(plat::WriteFileAtomic((dir_ / "res" / "note.txt").string(), "hello"));
    auto pic = Solid(2, 2, 0xABCDEF);
    ASSERT_TRUE(plat::WriteFileAtomic((dir_ / "res" / "pic.bmp").string(),
                                      std::string(pic.begin(), pic.end())));
    ASSERT_TRUE(plat::WriteFileAtomic((dir_ / "secret.txt").string(), "no"));
    // Every read below is relative to res.
    Res<decltype(&resInitResPath)>("resInitResPath")((dir_ / "res").c_str());
    auto text = Res<decltype(&resGetFileText)>("resGetFileText");
    auto bmp = Res<decltype(&resLoadFileBmp)>("resLoadFileBmp");
    auto frame = Res<decltype(&resLoadFileBmpN)>("resLoadFileBmpN");
    char buf[64];
    // The result is the number of bytes read, which is 5 for hello.
    EXPECT_EQ(text("note.txt", buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    // Backslash parents, a path that climbs out through a subfolder, and an absolute path all
    // return -1.
    EXPECT_EQ(text("..\\secret.txt", buf, sizeof buf), -1);
    EXPECT_EQ(text("sub/../../secret.txt", buf, sizeof buf), -1);
    EXPECT_EQ(text((dir_ / "secret.txt").c_str(), buf, sizeof buf), -1);
    const OutsideBitmap* b = bmp("PIC.BMP");  // found whatever the case
    ASSERT_NE(b, nullptr);
    // Index 3 is the last pixel of the 2 x 2 picture.
    EXPECT_EQ(b->pixels[3], 0xABCDEFu);
    // Splits the picture into 2 equal frames and returns frame 1, so its width is 2 / 2 = 1. Frame
    // 2 lies past the end and gives null.
    const OutsideBitmap* half = frame("pic.bmp", 1, 2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 1);
    EXPECT_EQ(frame("pic.bmp", 2, 2), nullptr);
    EXPECT_EQ(Res<decltype(&resGetMedalBmp)>("resGetMedalBmp")(1), nullptr);
}

}  // namespace

namespace {

// The avatar pack the build writes beside the lobby: one layer of every kind for each player,
// the bust's layers placed at the corner the seat panels show, the lower body below it.
TEST_F(StandIns, BuildsAvatarPackMakesAWholeFigure) {
    auto set_path = Avatar<decltype(&SetPath)>("SetPath");
    auto list = Avatar<decltype(&GetAvatarList)>("GetAvatarList");
    auto orig = Avatar<decltype(&GetAvatarOrigBmp)>("GetAvatarOrigBmp");
    auto set = Avatar<decltype(&GetAvatarOrigBmpSet)>("GetAvatarOrigBmpSet");
    auto script = Avatar<decltype(&GetAvatarScript)>("GetAvatarScript");
    // Points the library at the build's folder instead of the fixture's temporary one.
    ASSERT_EQ(set_path(QNV_ZONE), 1);
    char buf[1023];
    ASSERT_NE(list("10001", buf, sizeof buf, 0), 0);
    // Player 10001 gets one layer per kind, ten layers in all.
    EXPECT_STREQ(buf,
                 "10001 000010 010010 020010 030021 620010 630000 750000 760000 900010 950021");
    OutsidePoint pos{};
    const OutsideBitmap* head = orig(10010, 0, &pos, 0);
    const OutsideBitmap* mask = orig(10010, 1, &pos, 0);
    ASSERT_TRUE(head && mask);
    EXPECT_EQ(pos.x, 80);
    EXPECT_EQ(pos.y, 2);
    EXPECT_EQ(head->width, mask->width);
    // Only the low byte of each mask pixel is checked: 0 in the top-left corner and 255 at row 38,
    // column 38.
    EXPECT_EQ(mask->pixels[0] & 0xFF, 0u);                        // beside the head
    EXPECT_EQ(mask->pixels[38 * head->width + 38] & 0xFF, 255u);  // its middle
    ASSERT_NE(orig(620010, 0, &pos, 0), nullptr);
    EXPECT_GE(pos.y, 2 + head->height);  // the trousers lie below the bust
    int frames = 0;
    const OutsideBitmap* eyes = set(30021, 0, &pos, &frames, 0);
    ASSERT_NE(eyes, nullptr);
    EXPECT_EQ(frames, 3);
    // The strip holds its three frames side by side, so it is three heads wide.
    EXPECT_EQ(eyes->width, 3 * head->width);
    char text[1024];
    EXPECT_GT(script(30021, text, sizeof text, 0), 0);
    EXPECT_EQ(std::string(text).substr(0, 7), "0,3000,");
}

// A layer's place is "at=x,y" of its text; anything else places it at (0, 0).
TEST_F(StandIns, LayerPlacesComeFromTheirText) {
    auto still = Solid(2, 2, 0x123456);
    // The cases cover a plain place and a negative x with CRLF and a second key. They also cover
    // three numbers, a non-number, a value too large for int, a single number, and no at key.
    const struct {
        const char* text;
        int x, y;
    } cases[] = {
        {"at=80,2\n", 80, 2}, {"at=-5,7\r\nframes=2\n", -5, 7}, {"at=1,2,3\n", 0, 0},
        {"at=x,1\n", 0, 0},   {"at=99999999999,1\n", 0, 0},     {"at=4\n", 0, 0},
        {"frames=1\n", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        auto span = [](const auto& v) {
            return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(v.data()),
                                                 v.size());
        };
        const WadSource entries[] = {{"010010.bmp", span(still)}, {"010010.txt", span(text)}};
        // Each case writes a new avatar.wad and calls SetPath again before reading the layer.
        ASSERT_TRUE(WadWriteFile((dir_ / "avatar.wad").c_str(), entries));
        ASSERT_EQ(Avatar<decltype(&SetPath)>("SetPath")(dir_.c_str()), 1);
        // Starting at (-1, -1) shows that (0, 0) was actually written and not left over.
        OutsidePoint pos{-1, -1};
        ASSERT_NE(Avatar<decltype(&GetAvatarOrigBmp)>("GetAvatarOrigBmp")(10010, 0, &pos, 0),
                  nullptr);
        EXPECT_EQ(pos.x, c.x) << c.text;
        EXPECT_EQ(pos.y, c.y) << c.text;
    }
}

}  // namespace
