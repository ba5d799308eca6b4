// Scripts and pictures from archives and loose files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "picture/bmp.h"
#include "picture/wad.h"
#include "ui/image.h"
#include "ui/input_elements.h"
#include "ui/picture_elements.h"
#include "ui/screen.h"
#include "ui/script_reader.h"

namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void WriteFile(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A 4x4 picture: the left half colour 1 (red), the right half colour 2 (green); the alpha
// picture makes the left half opaque and the right half transparent.
struct Pictures {
    std::vector<std::uint8_t> colour, alpha;
    Pictures() {
        std::uint32_t palette[256] = {};
        palette[1] = 0xFF0000;
        palette[2] = 0x00FF00;
        std::uint32_t grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = static_cast<std::uint32_t>(i) * 0x010101;
        std::uint8_t indices[16], alphas[16];
        for (int i = 0; i < 16; ++i) {
            indices[i] = i % 4 < 2 ? 1 : 2;
            alphas[i] = i % 4 < 2 ? 255 : 0;
        }
        colour = BmpEncode8(4, 4, palette, indices);
        alpha = BmpEncode8(4, 4, grey, alphas);
    }
};

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qnv_ui_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // The pictures as an archive res.wad (opened into wad) and as loose files pic.bmp and
    // pic_a.bmp.
    void WritePictures(WadFile& wad) {
        WadSource entries[] = {{"pic.bmp", p.colour}, {"pic_a.bmp", p.alpha}};
        ASSERT_TRUE(WadWriteFile(Path("res.wad").c_str(), entries));
        WriteFile(dir / "pic.bmp", p.colour);
        WriteFile(dir / "pic_a.bmp", p.alpha);
        ASSERT_TRUE(wad.Open(Path("res.wad").c_str()));
    }
    Pictures p;
    fs::path dir;
};

TEST_F(LoadingTest, WidgetScriptFromArchiveOrLooseFile) {
    const std::string inArchive = "K = 5\n", loose = "K = 6\n";
    WadSource entries[] = {{"dlg.scp", Bytes(inArchive)}};
    ASSERT_TRUE(WadWriteFile(Path("dlg.wad").c_str(), entries));
    WriteFile(dir / "dlg.scp", Bytes(loose));

    struct Case {
        const char* path;
        int expected;
    };
    // The extension given does not matter: the archive is tried first.
    for (const Case& c : {Case{"dlg.scp", 5}, Case{"dlg.wad", 5}, Case{"dlg", 5}}) {
        ScriptReader r;
        WadFile wad;
        ASSERT_TRUE(OpenWidgetScript(Path(c.path).c_str(), r, wad)) << c.path;
        EXPECT_TRUE(wad.IsOpen());
        int k = 0;
        r.Find("K");
        r.ReadInt(k);
        EXPECT_EQ(k, c.expected);
    }
    fs::remove(dir / "dlg.wad");
    ScriptReader r;
    WadFile wad;
    ASSERT_TRUE(OpenWidgetScript(Path("dlg.scp").c_str(), r, wad));
    int k = 0;
    r.Find("K");
    r.ReadInt(k);
    EXPECT_EQ(k, 6);

    // An archive without the script fails, loose script or not.
    WadSource other[] = {{"other.scp", Bytes(inArchive)}};
    ASSERT_TRUE(WadWriteFile(Path("dlg.wad").c_str(), other));
    ScriptReader r2;
    WadFile wad2;
    EXPECT_FALSE(OpenWidgetScript(Path("dlg.scp").c_str(), r2, wad2));
    EXPECT_FALSE(wad2.IsOpen());
}

TEST_F(LoadingTest, PicturesFromArchiveAndFiles) {
    WadFile wad;
    ASSERT_NO_FATAL_FAILURE(WritePictures(wad));

    // Dialog pictures: colour and alpha, hit only where opaque.
    Picture fromWad, fromFiles;
    ASSERT_TRUE(
        fromWad.CreateFromWad(1, nullptr, nullptr, &wad, "pic.bmp", "pic_a.bmp", nullptr, true));
    ASSERT_TRUE(fromFiles.CreateFromWad(2, nullptr, nullptr, nullptr, Path("pic.bmp").c_str(),
                                        Path("pic_a.bmp").c_str(), nullptr, true));
    for (Picture* pic : {&fromWad, &fromFiles}) {
        ASSERT_NE(pic->image, nullptr);
        EXPECT_EQ(pic->ownsImage, 1);
        EXPECT_EQ(pic->rect.Width(), 4);
        EXPECT_TRUE(pic->image->PtInPixel(1, 1));
        EXPECT_FALSE(pic->image->PtInPixel(3, 1));
    }

    // A plain picture has no mask.
    Image plain;
    ASSERT_TRUE(plain.LoadPictureFromWad(&wad, "pic.bmp", 1));
    EXPECT_EQ(plain.Mask(), nullptr);
    EXPECT_TRUE(plain.PtInPixel(3, 3));
    ASSERT_TRUE(plain.LoadPictureFile(Path("pic.bmp").c_str(), 1));
    EXPECT_TRUE(plain.PtInPixel(3, 3));
    EXPECT_FALSE(plain.LoadPictureFile(Path("none.bmp").c_str(), 1));
    EXPECT_EQ(plain.Picture(), nullptr);

    // A keyed button: the pixel at (0, 0) names the transparent colour.
    Button b;
    ASSERT_TRUE(b.CreateFromWad(3, nullptr, nullptr, &wad, "pic.bmp", 1, nullptr, true));
    EXPECT_EQ(b.ownsImage, 1);
    EXPECT_FALSE(b.image->PtInPixel(0, 0));
    EXPECT_TRUE(b.image->PtInPixel(3, 0));
    EXPECT_FALSE(b.CreateFromWad(3, nullptr, nullptr, &wad, "pic.bmp", 0, nullptr, true));

    // The background, from the archive or (without one) from the loose file.
    Screen s;
    ASSERT_TRUE(s.Create(4, 4));
    EXPECT_TRUE(s.LoadBackground(&wad, "pic.bmp"));
    EXPECT_TRUE(s.LoadBackground(nullptr, Path("pic.bmp").c_str()));
    EXPECT_FALSE(s.LoadBackground(nullptr, nullptr));
    s.Render();
    EXPECT_EQ(s.Buffer()[0], 0x7C00);
    EXPECT_EQ(s.Buffer()[3], 0x03E0);
}

// With decoded pictures kept, every loader gives what it gives without: the same block, mask
// and size, the first time and every time after, when the loads share one kept picture. A file
// written anew (here with the other picture, of the same size) is decoded again.
TEST_F(LoadingTest, KeptPicturesAreTheDecodedOnes) {
    WadFile wad;
    ASSERT_NO_FATAL_FAILURE(WritePictures(wad));
    const std::string colour = Path("pic.bmp"), alpha = Path("pic_a.bmp");
    using Load = std::function<bool(Image&)>;
    const std::pair<const char*, Load> loads[] = {
        {"keyed file", [&](Image& i) { return i.LoadFile(colour.c_str(), 0, 0, 0, 31, 1); }},
        {"keyed entry", [&](Image& i) { return i.LoadFromWad(&wad, "pic.bmp", 0, 0, 0, 31, 1); }},
        {"alpha files",
         [&](Image& i) { return i.LoadAlphaFiles(colour.c_str(), alpha.c_str(), 0, 31, 1); }},
        {"alpha entries",
         [&](Image& i) { return i.LoadFromWadKeyed(&wad, "pic.bmp", "pic_a.bmp", 0, 31, 1); }},
        {"plain file", [&](Image& i) { return i.LoadPictureFile(colour.c_str(), 1); }},
        {"plain entry", [&](Image& i) { return i.LoadPictureFromWad(&wad, "pic.bmp", 1); }},
    };
    auto same = [](const Image& a, const Image& b) {
        return a.ByteSize() == b.ByteSize() && a.MaskSize() == b.MaskSize() &&
               std::memcmp(a.Picture(), b.Picture(), static_cast<std::size_t>(a.ByteSize())) == 0 &&
               (a.MaskSize() == 0 || std::memcmp(a.Mask(), b.Mask(), a.MaskSize()) == 0);
    };
    for (const auto& [what, load] : loads) {
        SCOPED_TRACE(what);
        Image decoded;
        ASSERT_TRUE(load(decoded));
        KeepDecodedPictures(true);
        {
            Image first, again;
            ASSERT_TRUE(load(first));
            ASSERT_TRUE(load(again));
            EXPECT_TRUE(same(decoded, first));
            EXPECT_TRUE(same(decoded, again));
            EXPECT_EQ(again.Picture(), first.Picture());
            EXPECT_NE(again.Serial(), first.Serial());
        }
        KeepDecodedPictures(false);
    }

    // The colour file written anew with the alpha picture: what loads is the new picture; and
    // the archive's entry of that name, once the archive holds the new file.
    Image alphaPicture, alphaEntry;
    ASSERT_TRUE(alphaPicture.LoadPictureFile(alpha.c_str(), 1));
    {
        WadSource entries[] = {{"pic.bmp", p.alpha}};
        ASSERT_TRUE(WadWriteFile(Path("alpha.wad").c_str(), entries));
        WadFile alphaWad;
        ASSERT_TRUE(alphaWad.Open(Path("alpha.wad").c_str()));
        ASSERT_TRUE(alphaEntry.LoadPictureFromWad(&alphaWad, "pic.bmp", 1));
    }
    KeepDecodedPictures(true);
    {
        Image before, after, entryBefore, entryAfter;
        ASSERT_TRUE(before.LoadPictureFile(colour.c_str(), 1));
        ASSERT_TRUE(entryBefore.LoadPictureFromWad(&wad, "pic.bmp", 1));
        WriteFile(dir / "pic.bmp", p.alpha);
        // A later time, whatever the file system's clock steps are.
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, colour.c_str(), times, 0), 0);
        ASSERT_TRUE(after.LoadPictureFile(colour.c_str(), 1));
        EXPECT_TRUE(same(after, alphaPicture));
        EXPECT_FALSE(same(after, before));
        const char* added[] = {colour.c_str()};
        ASSERT_TRUE(wad.AddFiles(added, 1));
        ASSERT_TRUE(entryAfter.LoadPictureFromWad(&wad, "pic.bmp", 1));
        EXPECT_TRUE(same(entryAfter, alphaEntry));
        EXPECT_FALSE(same(entryAfter, entryBefore));
    }
    KeepDecodedPictures(false);
}

}  // namespace
