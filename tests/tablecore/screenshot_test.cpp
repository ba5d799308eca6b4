/*
 * Tests how screenshots are named and encoded. NextScreenshotNumber scans a file listing for names
 * of the form R7, digits, .bmp, ignoring case, and returns one above the largest number, or 0 when
 * none match. NextScreenshotPath applies this to the Picture folder beside the working folder.
 * EncodeScreenshot turns 15-bit pixels, read with a row stride in bytes, into a 24-bit bottom-up
 * BMP, and WriteScreenshot saves that image and fails when the folder is missing.
 */
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(Screenshot, NumberIsOneAboveTheLargest) {
    // Only the digits between R7 and .bmp count, however many: R70007 reads 7 and gives 8, R710000
    // reads 10000 and gives 10001, and a name with letters or nothing there is skipped.
    struct {
        Names names;
        int next;
    } cases[] = {
        {{}, 0},
        {{"R70007.bmp"}, 8},
        {{"R70009.bmp", "R70003.bmp"}, 10},  // whatever the listing order
        {{"R70003.bmp", "R70004.bmp", "R70009.bmp"}, 10},
        {{"r70002.BMP"}, 3},  // names are matched without regard to case
        {{"R7abcd.bmp", "R7.bmp", "R70005x.bmp", "R8.bmp"}, 0},  // not ours
        {{"R710000.bmp", "R79999.bmp"}, 10001},  // past four digits the count goes on
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextScreenshotNumber(c.names), c.next) << ::testing::PrintToString(c.names);
}

TEST(Screenshot, EncodesA24BitBottomUpBmp) {
    // 2 x 2 pixels in rows 6 bytes apart: red, green / blue, white.
    const std::uint16_t pixels[] = {0x7C00, 0x03E0, 0xBEEF, 0x001F, 0x7FFF, 0xBEEF};
    // A stride of 6 bytes is three 16-bit values per row, so each row's third value 0xBEEF lies
    // past the 2-pixel width and must not reach the output.
    std::vector<std::uint8_t> f = EncodeScreenshot(pixels, 6, 2, 2);
    // A 54-byte header, then two rows of 2 × 3 = 6 bytes, each padded to 8.
    ASSERT_EQ(f.size(), 54u + 2 * 8);
    auto u32 = [&](int at) {
        return f[at] | f[at + 1] << 8 | f[at + 2] << 16 |
               static_cast<std::uint32_t>(f[at + 3]) << 24;
    };
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    // The header fields are little-endian: file size 54 + 16 = 70, pixels at offset 54, a 40-byte
    // info header, width and height 2, one plane, 24 bits, compression 0, and 16 bytes of pixel
    // data.
    EXPECT_EQ(u32(2), 70u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 2u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(f[26] | f[27] << 8, 1);
    EXPECT_EQ(f[28] | f[29] << 8, 24);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 16u);
    // The bottom row (blue, white) comes first, blue-green-red, rows padded to 4 bytes.
    const std::vector<std::uint8_t> rows = {255, 0, 0,   255, 255, 255, 0, 0,
                                            0,   0, 255, 0,   255, 0,   0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 54, f.end()), rows);

    std::vector<std::uint16_t> screen(800 * 600, 0x1234);
    // An 800-pixel row is 800 × 3 = 2400 bytes, already a multiple of 4, and 600 rows give 1440000
    // bytes plus the 54-byte header.
    EXPECT_EQ(EncodeScreenshot(screen.data(), 1600, 800, 600).size(), 1440054u);
    // A stride of 1598 bytes is shorter than the 1600 bytes of an 800-pixel row, so nothing is
    // encoded.
    EXPECT_TRUE(EncodeScreenshot(screen.data(), 1598, 800, 600).empty());
    EXPECT_TRUE(EncodeScreenshot(nullptr, 1600, 800, 600).empty());
}

class ScreenshotFolder : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // The process id in the folder name keeps test processes that run side by side from
        // sharing one folder.
        root_ = fs::temp_directory_path() / ("qnv_shot_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "game");
        // Working from root_/game, the relative path ..\Picture resolves to root_/Picture, where
        // Touch puts its files.
        fs::current_path(root_ / "game");
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    void Touch(const char* name) {
        fs::create_directories(root_ / "Picture");
        std::ofstream(root_ / "Picture" / name) << "x";
    }
    fs::path old_, root_;
};

TEST_F(ScreenshotFolder, NeverOverwritesAnExistingFile) {
    // With no Picture folder yet, no file is found and the number starts at 0.
    EXPECT_EQ(NextScreenshotPath(), "..\\Picture\\R70000.bmp");
    Touch("R70003.bmp");
    Touch("R7004.bmp");  // number 4 in another spelling; R70004.bmp itself is free
    // R7004 reads as 4, above the 3 of R70003, so the next number is 5, still written with four
    // digits.
    EXPECT_EQ(NextScreenshotPath(), "..\\Picture\\R70005.bmp");
    Touch("R70001.bmp");
    // The lower-case r70005 counts as 5, so 6 is next.
    Touch("r70005.bmp");
    EXPECT_EQ(NextScreenshotPath(), "..\\Picture\\R70006.bmp");
    std::vector<std::uint16_t> screen(4 * 3, 0x7FFF);
    ASSERT_TRUE(WriteScreenshot(NextScreenshotPath(), screen.data(), 8, 4, 3));
    // Four pixels × 3 bytes make a 12-byte row, which needs no padding, and there are three rows.
    EXPECT_EQ(fs::file_size(root_ / "Picture" / "R70006.bmp"), 54u + 3 * 12);
    // The NoFolder folder does not exist, so the write fails.
    EXPECT_FALSE(WriteScreenshot("..\\NoFolder\\R70000.bmp", screen.data(), 8, 4, 3));
}

}  // namespace
