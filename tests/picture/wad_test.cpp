// The .wad archive: reading, lookups, buffers, damaged files, extraction and rewriting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "picture/wad.h"
#include "test_util.h"

namespace {

using u8 = std::uint8_t;

// Bytes copies the characters as raw bytes and takes the size from the string, so an embedded NUL
// and high bytes such as 0xB3 are kept.
std::vector<u8> Bytes(const std::string& s) {
    return std::vector<u8>(s.begin(), s.end());
}

class Wad : public pictest::InTempDir {
protected:
    // An archive of the given (name, content) pairs.
    void Make(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& files) {
        // data is filled completely before any WadSource is made, so its elements no longer move
        // while src is built from them.
        std::vector<std::vector<u8>> data;
        std::vector<WadSource> src;
        for (auto& f : files)
            data.push_back(Bytes(f.second));
        for (std::size_t i = 0; i < files.size(); ++i)
            src.push_back({files[i].first, data[i], 1000 + static_cast<std::uint32_t>(i), 2000});
        ASSERT_TRUE(WadWriteFile(path.c_str(), src));
    }
    // Image gives a 12-byte header, two 528-byte directory entries, then the 8 and 6 data bytes;
    // the damage cases below edit it at these offsets.
    std::vector<u8> Image() {
        Make("a.wad", {{"chipdlg.scp", "KEY = 1\n"}, {"chip.bmp", "BMDATA"}});
        std::string s = Slurp("a.wad");
        return Bytes(s);
    }
    // Set32 writes little-endian: 0x01020304 at at gives 04 03 02 01.
    static void Set32(std::vector<u8>& v, std::size_t at, std::uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v[at + i] = static_cast<u8>(x >> (8 * i));
    }
};

TEST_F(Wad, RoundTripAndLookups) {
    Make("chipdlg.wad", {{"chipdlg.scp", "KEY = 1\n"},
                         {"Chip.BMP", "BM12"},
                         {"chip.bmp", "second"},
                         {"empty.txt", ""}});
    WadFile w;
    ASSERT_TRUE(w.Open("chipdlg.wad"));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.Count(), 4u);
    // The name is reduced to its file name and compared without regard to case.
    char* text = w.ReadText("script\\ChipDlg.SCP");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "KEY = 1\n");
    // The returned text is the object's own buffer, not a copy for the caller.
    EXPECT_EQ(w.TextBuffer(), text);
    EXPECT_EQ(w.SizeOf("C:\\x\\y/chipdlg.scp"), 8);
    // Two entries of one name: the first is read.
    u8* raw = w.ReadRaw("CHIP.bmp");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::memcmp(raw, "BM12", 4), 0);
    EXPECT_EQ(w.RawBuffer(), raw);
    // An empty entry reads as an empty string, not null.
    EXPECT_STREQ(w.ReadText("empty.txt"), "");
    EXPECT_EQ(w.SizeOf("empty.txt"), 0);
    std::uint32_t at = 0, mt = 0;
    // This lookup also lands on Chip.BMP, the second written entry, so the access time is 1000 +
    // 1.
    ASSERT_TRUE(w.GetTimes("chip.bmp", &at, &mt));
    EXPECT_EQ(at, 1001u);
    EXPECT_EQ(mt, 2000u);
    // A missing name after a successful read: null, and no buffer is kept.
    EXPECT_EQ(w.ReadRaw("missing.bmp"), nullptr);
    EXPECT_EQ(w.RawBuffer(), nullptr);
    EXPECT_EQ(w.SizeOf("missing.bmp"), -1);
    EXPECT_EQ(w.SizeOrZero("missing.bmp"), 0);
    EXPECT_EQ(w.SizeOf(""), -1);
    // "dir\\" reduces to an empty name, which is found nowhere, like "".
    EXPECT_EQ(w.SizeOf("dir\\"), -1);
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.TextBuffer(), nullptr);
    // Once closed, every lookup fails.
    EXPECT_EQ(w.SizeOf("chipdlg.scp"), -1);
}

TEST_F(Wad, EveryEntryOfALargeArchiveIsFoundAndTheFirstOfANameWins) {
    std::vector<std::pair<std::string, std::string>> files;
    // Each entry holds its own decimal index, so pic8.bmp is one byte long.
    for (int i = 0; i < 300; ++i)
        files.push_back({"pic" + std::to_string(i) + ".bmp", std::to_string(i)});
    // PIC7.BMP comes after pic7.bmp and differs only in case, so it is never the one read.
    files.push_back({"PIC7.BMP", "later"});
    files.push_back({"a", "short"});
    Make("big.wad", files);
    WadFile w;
    ASSERT_TRUE(w.Open("big.wad"));
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        char* text = w.ReadText(("res\\PiC" + n + ".Bmp").c_str());
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(text, n);
    }
    EXPECT_STREQ(w.ReadText("A"), "short");
    // Prefixes, suffixes and longer names all miss: only the whole name matches.
    for (const char* missing : {"pic300.bmp", "pic1.bm", "ic1.bmp", "pic1.bmpx", "b"})
        EXPECT_EQ(w.SizeOf(missing), -1) << missing;
    // Rewritten: the index follows the new directory.
    const char* gone[] = {"pic7.bmp"};
    // Both pic7.bmp and PIC7.BMP go; otherwise the later one would still be found below.
    ASSERT_TRUE(w.RemoveFiles(gone, 1));
    EXPECT_EQ(w.SizeOf("pic7.bmp"), -1);
    EXPECT_EQ(w.SizeOf("pic8.bmp"), 1);
}

TEST_F(Wad, EmptyArchiveOpens) {
    Make("e.wad", {});
    WadFile w;
    ASSERT_TRUE(w.Open("e.wad"));
    EXPECT_EQ(w.SizeOf("x"), -1);
    EXPECT_EQ(w.ReadText("x"), nullptr);
    // An empty archive is the 12-byte header alone.
    EXPECT_EQ(Slurp("e.wad").size(), 12u);
}

TEST_F(Wad, DamagedArchivesDoNotOpen) {
    std::vector<u8> good = Image();
    struct Case {
        const char* name;
        std::function<void(std::vector<u8>&)> damage;
    };
    Case cases[] = {
        {"bad magic", [](std::vector<u8>& v) { v[0] = 'X'; }},
        {"version 2", [](std::vector<u8>& v) { Set32(v, 4, 2); }},
        {"short head", [](std::vector<u8>& v) { v.resize(11); }},
        {"count past the file", [](std::vector<u8>& v) { Set32(v, 8, 3); }},
        {"huge count", [](std::vector<u8>& v) { Set32(v, 8, 0xFFFFFFFF); }},
        {"directory cut", [](std::vector<u8>& v) { v.resize(12 + 528 + 100); }},
        {"offset past the end", [](std::vector<u8>& v) { Set32(v, 12 + 512, 0x7FFFFFF0); }},
        {"size past the end", [](std::vector<u8>& v) { Set32(v, 12 + 528 + 524, 7); }},
        {"size wraps", [](std::vector<u8>& v) { Set32(v, 12 + 524, 0xFFFFFFFF); }},
    };
    for (Case& c : cases) {
        std::vector<u8> bad = good;
        c.damage(bad);
        Spit("bad.wad", bad);
        WadFile w;
        EXPECT_FALSE(w.Open("bad.wad")) << c.name;
        EXPECT_FALSE(w.IsOpen()) << c.name;
    }
    // A failed open leaves an open archive as it was.
    Spit("good.wad", good);
    WadFile w;
    ASSERT_TRUE(w.Open("good.wad"));
    // Neither a damaged nor a missing file replaces the open archive.
    EXPECT_FALSE(w.Open("bad.wad"));
    EXPECT_FALSE(w.Open("missing.wad"));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.SizeOf("chip.bmp"), 6);
}

TEST_F(Wad, NamesAreReadBounded) {
    std::vector<u8> v = Image();
    // The name field is 256 bytes.
    std::memset(&v[12], 'a', 256);  // the first name fills its field without a NUL
    Spit("n.wad", v);
    WadFile w;
    ASSERT_TRUE(w.Open("n.wad"));
    // The name is kept to 255 characters: the last byte of the field is dropped.
    EXPECT_EQ(strnlen(w.Entries()[0].name, 256), 255u);
    EXPECT_EQ(w.SizeOf(std::string(255, 'a').c_str()), 8);
    EXPECT_EQ(w.SizeOf("chip.bmp"), 6);
}

TEST_F(Wad, PathLimit) {
    Make("a.wad", {{"x", "1"}});
    std::string deep(250, 'd');
    std::filesystem::create_directory(deep);
    // 2 + 250 + 4 + 5 = 261 characters.
    std::string path = "./" + deep + "/../a.wad";  // 261 characters: more than a path may hold
    WadFile w;
    EXPECT_FALSE(w.Open(path.c_str()));
    EXPECT_TRUE(w.Open("a.wad"));
}

TEST_F(Wad, Big5NamesKeepTheirTrailBytes) {
    // 許 is B3 5C: its trail byte is no folder separator.
    std::string name = "\xB3\x5C.bmp";
    // The 0x5C after the lead byte 0xB3 belongs to the character, so nothing is cut there; a drive
    // prefix "C:" is stripped as well.
    EXPECT_EQ(WadReduceName("dir\\" + name), name);
    EXPECT_EQ(WadReduceName("C:" + name), name);
    Make("b.wad", {{name, "x"}});
    WadFile w;
    ASSERT_TRUE(w.Open("b.wad"));
    EXPECT_EQ(w.SizeOf(("res\\" + name).c_str()), 1);
    // Extracting it would make the path layer see a separator: refused.
    EXPECT_FALSE(w.ExtractAll());
}

TEST_F(Wad, ExtractToTempComparesThirteenCharacters) {
    Make("x.wad", {{"abcdefghijklm.bmp", "thirteen"}});
    WadFile w;
    ASSERT_TRUE(w.Open("x.wad"));
    // Only the first 13 characters are compared, so "abcdefghijklmXYZ.bmp" finds
    // "abcdefghijklm.bmp"; the data goes to the fixed name CDX.TMP with the entry's times.
    const char* tmp = w.ExtractToTemp("abcdefghijklmXYZ.bmp");
    ASSERT_NE(tmp, nullptr);
    EXPECT_STREQ(tmp, "CDX.TMP");
    struct stat st;  // before reading it, which may touch its access time
    ASSERT_EQ(stat("CDX.TMP", &st), 0);
    EXPECT_EQ(st.st_mtime, 2000);
    EXPECT_EQ(st.st_atime, 1000);
    EXPECT_EQ(Slurp("CDX.TMP"), "thirteen");
    // No stored name shares the first 13 characters, so nothing is extracted.
    EXPECT_EQ(w.ExtractToTemp("other.bmp"), nullptr);
    EXPECT_EQ(w.ExtractToTemp(""), nullptr);
    ASSERT_NE(w.ExtractToTemp("abcdefghijklm.bmp"), nullptr);
    w.Close();
    // Close deletes the CDX.TMP that this object wrote.
    EXPECT_FALSE(std::filesystem::exists("CDX.TMP"));
    // A CDX.TMP this object did not write survives its Close.
    Spit("CDX.TMP", "mine", 4);
    WadFile other;
    ASSERT_TRUE(other.Open("x.wad"));
    other.Close();
    EXPECT_EQ(Slurp("CDX.TMP"), "mine");
}

TEST_F(Wad, ExtractAllRefusesNamesThatLeaveTheFolder) {
    Make("ok.wad", {{"one.txt", "1"}, {"two.txt", "22"}});
    WadFile w;
    ASSERT_TRUE(w.Open("ok.wad"));
    ASSERT_TRUE(w.ExtractAll());
    EXPECT_EQ(Slurp("two.txt"), "22");
    // Each name is written over the first entry: a parent step, an absolute path, "..", a
    // drive-relative name and a backslash.
    for (const char* evil : {"../evil.txt", "/tmp/evil.txt", "..", "c:evil", "a\\b"}) {
        std::vector<u8> v = Image();
        // The field is zeroed first so the new name ends in a NUL.
        std::memset(&v[12], 0, 256);
        std::memcpy(&v[12], evil, std::strlen(evil));
        Spit("evil.wad", v);
        WadFile e;
        ASSERT_TRUE(e.Open("evil.wad")) << evil;
        EXPECT_FALSE(e.ExtractAll()) << evil;
    }
    // Nothing was written above the working folder.
    EXPECT_FALSE(std::filesystem::exists("../evil.txt"));
}

TEST_F(Wad, CreateAddReplaceRemove) {
    Spit("a.txt", "alpha", 5);
    Spit("b.txt", "bravo!", 6);
    std::filesystem::create_directory("sub");
    Spit("sub/A.TXT", "replaced", 8);
    WadFile w;
    ASSERT_TRUE(w.Create("new.wad"));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.Count(), 0u);
    const char* first[] = {"a.txt", "b.txt"};
    ASSERT_TRUE(w.AddFiles(first, 2));
    EXPECT_EQ(w.Count(), 2u);
    EXPECT_STREQ(w.ReadText("b.txt"), "bravo!");
    // A file of a name already there replaces that entry: the count grows by new names only.
    const char* second[] = {"sub/A.TXT"};
    // "sub/A.TXT" reduces to "A.TXT", which matches "a.txt"; the replacement then sits at index 1,
    // after b.txt, and keeps its folder as srcdir.
    ASSERT_TRUE(w.AddFiles(second, 1));
    EXPECT_EQ(w.Count(), 2u);
    EXPECT_STREQ(w.ReadText("a.txt"), "replaced");
    EXPECT_STREQ(w.Entries()[1].srcdir, "sub/");
    EXPECT_STREQ(w.ReadText("b.txt"), "bravo!");
    // Removing a name that is not there rewrites nothing.
    const char* none[] = {"zzz.txt"};
    // false when no entry matches, and the file is left untouched.
    EXPECT_FALSE(w.RemoveFiles(none, 1));
    const char* gone[] = {"B.TXT"};
    ASSERT_TRUE(w.RemoveFiles(gone, 1));
    EXPECT_EQ(w.Count(), 1u);
    EXPECT_EQ(w.SizeOf("b.txt"), -1);
    // A file that cannot be read leaves the archive as it was, and open.
    const char* missing[] = {"nothere.txt"};
    EXPECT_FALSE(w.AddFiles(missing, 1));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.Count(), 1u);
    // A null list and a zero count are both refused.
    EXPECT_FALSE(w.AddFiles(nullptr, 1));
    EXPECT_FALSE(w.AddFiles(first, 0));
    // No temporary file is left behind, neither beside the archive nor here.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator("."))
        files += e.is_regular_file();
    // sub is a folder and is not counted.
    EXPECT_EQ(files, 3);  // a.txt, b.txt, new.wad
    WadFile again;
    // Reopening from disk shows the rewrites were written out.
    ASSERT_TRUE(again.Open("new.wad"));
    EXPECT_STREQ(again.ReadText("a.txt"), "replaced");
}

TEST_F(Wad, BuildImageRefusesBadNames) {
    std::vector<u8> d = {1};
    // A name with a folder separator, an empty name and one of 256 characters, which leaves no
    // room for the NUL, each yield an empty image.
    std::vector<WadSource> bad = {{"dir/x.bmp", d}};
    EXPECT_TRUE(WadBuildImage(bad).empty());
    bad = {{"", d}};
    EXPECT_TRUE(WadBuildImage(bad).empty());
    bad = {{std::string(256, 'n'), d}};
    EXPECT_TRUE(WadBuildImage(bad).empty());
    std::vector<WadSource> good = {{"x.bmp", d}};
    std::vector<u8> img = WadBuildImage(good);
    // One entry gives 12 + 528 + 1 = 541 bytes.
    ASSERT_EQ(img.size(), 12u + 528 + 1);
    EXPECT_EQ(std::memcmp(img.data(), "RXDC", 4), 0);
    // The first entry's offset is 540: its data starts right after the directory.
    EXPECT_EQ(img[12 + 512] | img[12 + 513] << 8, 12 + 528);
}

}  // namespace
