// The font service: measuring, word wrap and DrawText on the fixed-cell font; the real
// backend's face mapping and cell height.
#include "plat/font.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "pipe_watch.h"
#include "plat/files.h"

namespace {

// Half-width characters 6 pixels, two-byte characters 12, cell 12.
std::unique_ptr<plat::Font> Fixed(int height = 12) {
    return plat::FixedCellFontBackend().Open(plat::FontSpec{"", height, 0, 0});
}

std::vector<std::string> Lines(std::string_view text, int width, int extra = 0) {
    auto font = Fixed();
    std::vector<std::string> out;
    for (plat::TextLine l : plat::WrapText(*font, text, width, extra))
        out.emplace_back(text.substr(l.offset, l.length));
    return out;
}

using V = std::vector<std::string>;

TEST(Font, Measure) {
    auto font = Fixed();
    EXPECT_EQ(plat::MeasureText(*font, "", 0).cx, 0);
    EXPECT_EQ(plat::MeasureText(*font, "", 0).cy, 12);
    // 我 is one character: the extra counts once for it.
    EXPECT_EQ(plat::MeasureText(*font, "我A", 2).cx, 12 + 2 + 6 + 2);
    // 許 ends in 0x5C, which stays part of the character.
    EXPECT_EQ(plat::MeasureText(*font, "許", 0).cx, 12);
    // A lead byte at the very end counts alone.
    EXPECT_EQ(plat::MeasureText(*font, "ab\xB3", 0).cx, 18);
    EXPECT_EQ(plat::DecodeBig5At("\xA7\xDA", 0).code, U'我');
    EXPECT_EQ(plat::DecodeBig5At("\x81\x20", 0).length, 2u);  // not a character: one '?'
    EXPECT_EQ(plat::DecodeBig5At("\x81\x20", 0).code, U'?');
}

TEST(Font, WordWrap) {
    EXPECT_EQ(Lines("hello world", 40), (V{"hello", "world"}));
    EXPECT_EQ(Lines("aaa    bbb", 30), (V{"aaa", "bbb"}));          // blanks at the break go
    EXPECT_EQ(Lines("abcdefghij", 25), (V{"abcd", "efgh", "ij"}));  // no break place
    EXPECT_EQ(Lines("中文字", 25), (V{"中文", "字"}));              // between two-byte characters
    EXPECT_EQ(Lines("ab中文", 30), (V{"ab中", "文"}));
    EXPECT_EQ(Lines("中ab", 20), (V{"中", "ab"}));
    EXPECT_EQ(Lines("許功蓋", 24), (V{"許功", "蓋"}));  // trail bytes 0x5C stay inside
    EXPECT_EQ(Lines("a\nb\r\nc\rd", 100), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines("a\n\nb", 100), (V{"a", "", "b"}));
    EXPECT_EQ(Lines("", 100), (V{""}));
    EXPECT_EQ(Lines("abc", 1), (V{"a", "b", "c"}));  // every line holds a character
    EXPECT_EQ(Lines("  lead", 100), (V{"  lead"}));
    EXPECT_EQ(Lines("ab cd", 24, 0), (V{"ab", "cd"}));
    EXPECT_EQ(Lines("ab cd", 34, 1), (V{"ab", "cd"}));  // the extra counts per character
    EXPECT_EQ(Lines("ab cd", 34, 0), (V{"ab cd"}));
    EXPECT_EQ(Lines("x\xB3", 100), (V{"x\xB3"}));
}

struct Canvas {
    int w, h;
    std::vector<std::uint16_t> px;
    Canvas(int width, int height) : w(width), h(height), px(width * height, 0) {}
    plat::Surface16 Surface() { return {px.data(), w, h, w}; }
    std::set<int> Columns() const {
        std::set<int> c;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[y * w + x]) c.insert(x);
        return c;
    }
    int Rows() const {
        int last = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[y * w + x]) last = y;
        return last;
    }
};

TEST(Font, DrawTextBoxAlignsAndClips) {
    auto font = Fixed();
    {
        Canvas c(40, 12);
        plat::DrawTextBox(*font, "ab", {0, 0, 40, 12}, plat::kDtRight, 0, c.Surface(), 1);
        EXPECT_EQ(*c.Columns().begin(), 28);
        EXPECT_EQ(*c.Columns().rbegin(), 38);
    }
    {
        Canvas c(40, 12);
        plat::DrawTextBox(*font, "ab", {0, 0, 40, 12}, plat::kDtCenter, 0, c.Surface(), 1);
        EXPECT_EQ(*c.Columns().begin(), 14);
    }
    {
        Canvas c(20, 40);
        plat::DrawTextBox(*font, "ab", {0, 0, 20, 40}, plat::kDtSingleLine | plat::kDtBottom, 0,
                          c.Surface(), 1);
        EXPECT_EQ(c.Rows(), 38);
    }
    {
        // Without kDtNoClip the text stays inside the rectangle.
        Canvas c(40, 12);
        plat::DrawTextBox(*font, "abcdef", {0, 0, 20, 12}, plat::kDtSingleLine, 0, c.Surface(), 1);
        EXPECT_EQ(*c.Columns().rbegin(), 19);
        Canvas d(40, 12);
        plat::DrawTextBox(*font, "abcdef", {0, 0, 20, 12}, plat::kDtSingleLine | plat::kDtNoClip, 0,
                          d.Surface(), 1);
        EXPECT_EQ(*d.Columns().rbegin(), 34);
    }
    {
        // Wrapped lines at cell-height spacing; the surface always clips.
        Canvas c(24, 30);
        int h = plat::DrawTextBox(*font, "ab cd ef", {0, 0, 24, 100},
                                  plat::kDtWordBreak | plat::kDtNoClip, 0, c.Surface(), 1);
        EXPECT_EQ(h, 36);
        EXPECT_EQ(c.Rows(), 29);
    }
    {
        // Absurd positions and extras neither crash nor draw outside.
        Canvas c(8, 8);
        plat::DrawTextLine(*font, "abc", -1000000000, -5, 1000000000, c.Surface(), 1);
        plat::DrawTextLine(*font, "abc", 1000000000, 0, -2000000000, c.Surface(), 1);
        EXPECT_EQ(plat::MeasureText(*font, std::string(100, 'a'), 2000000000).cx, 1 << 30);
    }
}

TEST(Font, SizesAtTheEndsOfIntAreClamped) {
    for (plat::FontBackend* backend : {&plat::FixedCellFontBackend(), &plat::RealFontBackend()}) {
        for (int height : {INT_MIN, INT_MAX}) {
            auto font = backend->Open(plat::FontSpec{"", height, INT_MAX, 0});
            ASSERT_NE(font, nullptr);
            EXPECT_GT(font->CellHeight(), 0) << height;
            EXPECT_LE(font->CellHeight(), 4096) << height;
        }
    }
}

TEST(Font, BackendChoice) {
    plat::UseFontBackend(plat::FixedCellFontBackend());
    EXPECT_EQ(plat::CreateFont({"", 12, 0, 0})->FamilyName(), "fixed cell");
    plat::UseFontBackend(plat::RealFontBackend());
}

// The first real fonts of this test program: opened while the set-up may still run.
TEST(RealFont, FontsOpenWhileTheSetUpRunsOnItsHelperAndAfterIt) {
    for (int round = 0; round < 2; ++round) {
        plat::FontPreparation preparation;
        auto font = plat::RealFontBackend().Open(plat::FontSpec{"新細明體", 12, 0, 400});
        EXPECT_EQ(font->FamilyName(), "AR PL UMing TW");
        EXPECT_GT(font->Advance(U'我'), 6);
    }
    plat::FontPreparation unused;  // ended before any font asks for it
}

TEST(RealFont, MingFaceMapsToUmingWithTheCellHeight) {
    for (int h : {12, 16, 24}) {
        auto font = plat::RealFontBackend().Open(plat::FontSpec{"新細明體", h, 0, 400});
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FamilyName(), "AR PL UMing TW") << "install fonts-arphic-uming";
        EXPECT_EQ(font->CellHeight(), h);
        EXPECT_EQ(plat::MeasureText(*font, "測試", 0).cy, h);
        int wo = font->Advance(U'我');
        EXPECT_GT(wo, h / 2);
        EXPECT_LE(wo, h + 1);
        EXPECT_GT(font->Advance(U'A'), 0);
        // 1-bit glyphs: a pixel is the colour or untouched.
        Canvas c(4 * h, h);
        plat::DrawTextLine(*font, "測試我A", 0, 0, 0, c.Surface(), 0x7FFF);
        std::set<std::uint16_t> values(c.px.begin(), c.px.end());
        EXPECT_EQ(values, (std::set<std::uint16_t>{0, 0x7FFF}));
    }
    // A face that does not exist falls back to an installed Chinese face.
    auto other = plat::RealFontBackend().Open(plat::FontSpec{"No Such Face 123", 14, 0, 0});
    EXPECT_EQ(other->FamilyName(), "AR PL UMing TW");
    EXPECT_EQ(other->CellHeight(), 14);
    auto deflt = plat::RealFontBackend().Open(plat::FontSpec{"", 0, 0, 0});
    EXPECT_EQ(deflt->CellHeight(), 16);
}

TEST(RealFont, AGlyphTheFirstFaceLacksComesFromTheNextFaceThatHasIt) {
    // U+E000 is in the Hong Kong face of the UMing collection and not in the Taiwan one.
    auto ming = plat::RealFontBackend().Open(plat::FontSpec{"新細明體", -16, 0, 400});
    auto hk = plat::RealFontBackend().Open(plat::FontSpec{"AR PL UMing HK", -16, 0, 400});
    ASSERT_EQ(ming->FamilyName(), "AR PL UMing TW");
    ASSERT_EQ(hk->FamilyName(), "AR PL UMing HK");
    Canvas from_chain(20, 20), from_hk(20, 20);
    ming->DrawGlyph(U'\uE000', 0, 0, from_chain.Surface(), 0x7FFF);
    hk->DrawGlyph(U'\uE000', 0, 0, from_hk.Surface(), 0x7FFF);
    EXPECT_NE(std::count(from_hk.px.begin(), from_hk.px.end(), 0x7FFF), 0);
    EXPECT_EQ(from_chain.px, from_hk.px);
    EXPECT_EQ(ming->Advance(U'\uE000'), hk->Advance(U'\uE000'));
}

// The installed file of a family, as the system's font configuration names it.
std::string InstalledFaceFile(const char* family) {
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// A face file that fontconfig's cache still names but that has since become a named pipe is
// passed over at once, as a missing one is: the text gets the same stand-in either way, and the
// stand-in is traced once with its reason, however many fonts are made of the face. The cache
// is made while the file is there; the folder's times are then put back, so that fontconfig
// keeps trusting it.
TEST(RealFont, AFaceFileThatBecameAPipeIsPassedOverAsAMissingOne) {
    const std::string installed = InstalledFaceFile("AR PL UMing TW");
    ASSERT_FALSE(installed.empty()) << "install fonts-arphic-uming";
    testing_support::TempFolder root;
    const std::string fonts = root.path() + "/fonts", face = fonts + "/uming.ttc";
    const std::string config = root.path() + "/fonts.conf";
    ASSERT_EQ(mkdir(fonts.c_str(), 0755), 0);
    ASSERT_EQ(symlink(installed.c_str(), face.c_str()), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(config, "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" +
                                                  fonts + "</dir>\n<cachedir>" + root.path() +
                                                  "/cache</cachedir>\n</fontconfig>\n"));
    const char* kept = std::getenv("FONTCONFIG_FILE");
    const std::string kept_value = kept ? kept : "";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // The family the probe's fonts got; what the probe traced of the face into *traced.
    const std::string errors = root.path() + "/errors.txt";
    auto family = [&](std::vector<std::string>* traced = nullptr) {
        setenv("QNV_TRACE", "1", 1);
        testing_support::ChildProcess probe({FONT_PROBE}, "", errors);
        unsetenv("QNV_TRACE");
        std::string line = probe.ReadLine().value_or("(nothing)");
        EXPECT_TRUE(probe.Wait());
        std::istringstream lines(plat::ReadWholeFile(errors).value_or(""));
        std::vector<std::string> face;
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("font: face \"AR PL UMing TW\"", 0) == 0) face.push_back(l);
        if (traced) *traced = face;
        return line;
    };

    std::vector<std::string> traced;
    EXPECT_EQ(family(&traced), "AR PL UMing TW");  // the face as the cache names it
    EXPECT_EQ(traced, std::vector<std::string>{});
    struct stat folder {};
    ASSERT_EQ(stat(fonts.c_str(), &folder), 0);
    const timespec times[2] = {folder.st_atim, folder.st_mtim};
    ASSERT_EQ(unlink(face.c_str()), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, fonts.c_str(), times, 0), 0);
    const std::string missing = family(&traced);
    EXPECT_NE(missing, "AR PL UMing TW");
    EXPECT_EQ(traced.size(), 1u);
    {
        testing_support::PipeWatch pipe(face);
        ASSERT_TRUE(pipe.Made());
        ASSERT_EQ(utimensat(AT_FDCWD, fonts.c_str(), times, 0), 0);
        EXPECT_EQ(family(&traced), missing);
        EXPECT_FALSE(pipe.Waited());
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_NE(traced[0].find("its file " + face + " is no regular file; using \"" + missing),
                  std::string::npos)
            << traced[0];
    }

    if (kept)
        setenv("FONTCONFIG_FILE", kept_value.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

}  // namespace
