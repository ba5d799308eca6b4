// File classes, the error log, picture packages and offset-table packs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bounded_wait.h"
#include "picture/package.h"
#include "pipe_watch.h"
#include "test_util.h"

namespace {

using pictest::Pic;
using testing_support::MonotonicMs;
using u8 = std::uint8_t;

class Files : public pictest::InTempDir {
protected:
    // The working-folder log is a relative name inside the temporary folder, with a fallback under
    // dir_/fallback; the restart makes each test begin a fresh log.
    void SetUp() override {
        InTempDir::SetUp();
        ErrorLogSetPaths("ErrMsg.TXT", (dir_ / "fallback" / "ErrMsg.TXT").string());
        ErrorLogRestart();
    }
    // The log without its title block's date and time.
    std::vector<std::string> LogLines(const std::string& path = "ErrMsg.TXT") {
        // Splits on CRLF; a final CRLF does not add an empty line, because the loop stops at the
        // end of the text.
        std::string s = Slurp(path);
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < s.size()) {
            std::size_t end = s.find("\r\n", at);
            if (end == std::string::npos) end = s.size();
            lines.push_back(s.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    template <class F>
    std::string Raised(F&& f) {
        try {
            f();
        } catch (const char* text) {
            return text;
        }
        return "<nothing raised>";
    }
};

TEST_F(Files, ReadFile) {
    Spit("f.bin", "abc", 3);
    CReadFile_ f;
    // -1 before any open, 0 after a close.
    EXPECT_EQ(f.SizeValue(), -1);
    ASSERT_TRUE(f.Open("f.bin"));
    EXPECT_FALSE(f.Open("other.bin"));  // already open: the first file is kept
    long size = 0;
    ASSERT_TRUE(f.Size(&size));
    EXPECT_EQ(size, 3);
    // The fourth byte stays zero, so the two bytes read form a C string.
    char buf[4] = {};
    ASSERT_TRUE(f.SeekEnd(0));
    EXPECT_TRUE(f.Read(buf, 0));  // 0 bytes succeed even at the end
    EXPECT_FALSE(f.Read(buf, 1));
    // A negative count is refused, like a read past the end.
    EXPECT_FALSE(f.Read(buf, -1));
    ASSERT_TRUE(f.SeekSet(1));
    ASSERT_TRUE(f.Read(buf, 2));
    EXPECT_STREQ(buf, "bc");
    long pos = 0;
    ASSERT_TRUE(f.Tell(&pos));
    EXPECT_EQ(pos, 3);
    // Close returns 1 when a file was open and -1 when none was.
    EXPECT_EQ(f.Close(), 1);
    EXPECT_EQ(f.SizeValue(), 0);
    EXPECT_EQ(f.Close(), -1);
    EXPECT_FALSE(f.Open(""));
    EXPECT_FALSE(f.Open(nullptr));
}

TEST_F(Files, WriteFileAndWholeFiles) {
    CWriteFile_ w;
    ASSERT_TRUE(w.Open("w.bin", true));
    ASSERT_TRUE(w.Write("hello world", 11));
    w.Close();
    // Opening with false keeps the old bytes, so one written byte replaces only the first.
    ASSERT_TRUE(w.Open("w.bin", false));  // kept, written from its start
    ASSERT_TRUE(w.Write("J", 1));
    w.Close();
    EXPECT_EQ(Slurp("w.bin"), "Jello world");
    // The whole-file writer leaves no old tail behind.
    ASSERT_TRUE(PicWriteWholeFile_("w.bin", "hi", 2));
    EXPECT_EQ(Slurp("w.bin"), "hi");
    std::vector<u8> all;
    ASSERT_TRUE(PicReadWholeFile_("w.bin", all));
    EXPECT_EQ(all.size(), 2u);
    char part[8];
    // At most 8 bytes are asked for; the return is the 2 actually read, or -1 when the file cannot
    // be opened.
    EXPECT_EQ(PicReadFilePart_("w.bin", part, 8), 2);
    EXPECT_EQ(PicReadFilePart_("none.bin", part, 8), -1);
}

TEST_F(Files, RaisingReadsLogTheirChain) {
    CReadFileE_ f;
    EXPECT_EQ(Raised([&] { f.Open_("missing.bin"); }), "開檔失敗");
    Spit("x.bin", "12", 2);
    f.Open_("x.bin");
    char buf[8];
    EXPECT_EQ(Raised([&] { f.Read_(buf, 5); }), "讀檔失敗");
    EXPECT_EQ(Raised([&] { f.SeekSet_(-4); }), "讀檔定位失敗");
    std::vector<std::string> lines = LogLines();
    // Two empty lines, the empty title, the time, then one line per failure.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].rfind("Time:", 0), 0u);
    // Only the width of the time line is checked, against a fixed pattern of the same form.
    EXPECT_EQ(lines[3].size(), std::string("Time:01/02/03 04:05:06").size());
    EXPECT_EQ(lines[4], "<CReadFileE_::Open_> (File:missing.bin)");
    // The buffer's address varies, so only the start and the size part are compared.
    EXPECT_EQ(lines[5].rfind("<CReadFileE_::Read_> (Buf:", 0), 0u);
    EXPECT_NE(lines[5].find(")(Siz:5)"), std::string::npos);
    EXPECT_EQ(lines[6], "<CReadFileE_::SeekSet_> (Offset:-4)");
}

TEST_F(Files, SizeAndPositionOfAClosedFileLogTheirOwnNames) {
    CReadFileE_ f;
    EXPECT_EQ(Raised([&] { f.Size_(); }), "取得容量失敗");
    EXPECT_EQ(Raised([&] { f.Position_(); }), "取得位置失敗");
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "<CReadFileE_::Size_>");
    EXPECT_EQ(lines[5], "<CReadFileE_::Position_>");
}

// The working folder's log that cannot be written as a file (a folder; a named pipe, which would
// hold the start until a reader came) gives way to the fallback, at once.
TEST_F(Files, LogFallsBackAndNeverFails) {
    const struct {
        const char* what;
        bool pipe;
    } cases[] = {{"a folder", false}, {"a named pipe", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the fallback and the working-folder entry are removed, so each case starts from
        // nothing.
        std::filesystem::remove_all(dir_ / "fallback");
        std::filesystem::remove_all("ErrMsg.TXT");
        ErrorLogRestart();
        std::optional<testing_support::PipeWatch> pipe;
        if (c.pipe)
            pipe.emplace((dir_ / "ErrMsg.TXT").string(),
                         testing_support::PipeWatch::Opener::kWriter);
        else
            std::filesystem::create_directory("ErrMsg.TXT");
        std::filesystem::create_directory(dir_ / "fallback");
        // The watch lets an open that waits for the pipe's other end go after two seconds.
        const long long start = MonotonicMs();
        ErrorLog("<one>");
        ErrorLog("<two %d>", 2);
        // Both writes must finish well under the watch's two seconds.
        EXPECT_LT(MonotonicMs() - start, 1000);
        std::vector<std::string> lines = LogLines((dir_ / "fallback" / "ErrMsg.TXT").string());
        // Four title lines, then the two messages, in the fallback file.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[4], "<one>");
        EXPECT_EQ(lines[5], "<two 2>");
        if (pipe) {
            EXPECT_FALSE(pipe->Waited());
        }
    }
    // The fallback now lies in folders that do not exist.
    ErrorLogSetPaths("ErrMsg.TXT", (dir_ / "no" / "such" / "ErrMsg.TXT").string());
    ErrorLog("<lost>");  // nowhere to write: nothing happens
}

TEST_F(Files, Allocators) {
    CAryE_<int> a;
    EXPECT_EQ(Raised([&] { a.Alloc_(0); }), "<CAryE_::Alloc_> 參數錯誤");
    a.Alloc_(3);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a[2], 0);
    // After the failed allocation the count is 0, so the 3 earlier elements are gone.
    EXPECT_EQ(Raised([&] { a.Alloc_(1L << 40); }), "<CAryE_::Alloc_> 配置記憶體失敗");
    EXPECT_EQ(a.Count(), 0);
    CMemE_ m;
    EXPECT_EQ(Raised([&] { m.Alloc_(-1); }), "<CMemE_::Alloc_> 參數錯誤");
    m.Alloc_(10);
    EXPECT_EQ(m.Size(), 10);
}

// ---- Packages ----
class Packages : public Files {
protected:
    std::vector<Pic> pics;
    // Picture i is (2 + i) x 3 with pixel k set to 0xF800 + k and ID 100 + i; the pictures stay in
    // pics so later checks can compare the blocks.
    void WritePackage(const char* path, int declared, int written) {
        CWritePic16MPak2_ w;
        w.Open_(path, declared);
        for (int i = 0; i < written; ++i) {
            pics.emplace_back(PicNew16_(2 + i, 3));
            std::uint16_t* px = PicPixels16_(pics.back().get());
            for (int k = 0; k < (2 + i) * 3; ++k)
                px[k] = static_cast<std::uint16_t>(0xF800 + k);
            w.Write_(static_cast<std::uint16_t>(100 + i), pics.back().get(),
                     static_cast<long>(PicBlockSize_(pics.back().get())), 0);
        }
        w.Close_();
    }
};

TEST_F(Packages, DamageChecksum) {
    // Lane j sees every byte from position j on.
    std::vector<u8> d = {1, 2, 3, 4, 5};
    PicDamageSum_ s = PicDamageChecksum_(d);
    // Lane 0 sums 1 to 5 = 15, lane 1 sums 2 to 5 = 14, lane 2 gives 12 and lane 3 gives 9, each
    // in its own byte.
    EXPECT_EQ(s.add, 15u | 14u << 8 | 12u << 16 | 9u << 24);
    EXPECT_EQ(s.xor_,
              (1u ^ 2 ^ 3 ^ 4 ^ 5) | (2u ^ 3 ^ 4 ^ 5) << 8 | (3u ^ 4 ^ 5) << 16 | (4u ^ 5) << 24);
    // The sub lanes hold the negated sums, each mod 256.
    EXPECT_EQ(s.sub, static_cast<u8>(-15) | static_cast<u8>(-14) << 8 |
                         static_cast<std::uint32_t>(static_cast<u8>(-12)) << 16 |
                         static_cast<std::uint32_t>(static_cast<u8>(-9)) << 24);
    EXPECT_EQ(PicDamageChecksum_({}).add, 0u);
}

TEST_F(Packages, WriteAndReadBack) {
    WritePackage("p.pak", 3, 3);
    CReadPic16MPak2_ r;
    r.Open_("p.pak");
    EXPECT_EQ(r.Count(), 3);
    // The second argument is the index the search starts from, so from 2 the ID 101 is not found.
    EXPECT_EQ(r.FindID_(101, 0), 1);
    EXPECT_EQ(r.FindID_(101, 2), -1);
    EXPECT_EQ(Raised([&] { r.FindID_(1, -1); }), "參數錯誤");
    auto e = r.Load_(2);
    // Entry 2 is picture i = 2, so its width is 2 + 2 = 4.
    EXPECT_EQ(e->ID(), 102);
    EXPECT_EQ(e->Flag(), 0);
    EXPECT_EQ(PicWidth_(e->Picture()), 4);
    // Entry conversions follow the flag, once.
    e->ConvertTo555_();
    EXPECT_EQ(e->Flag(), 1);
    EXPECT_EQ(PicPixels16_(e->Picture())[0], 0x7C00);
    e->ConvertTo555_();
    // A second conversion of 0x7C00 would give 0x3E00; the flag stops it.
    EXPECT_EQ(PicPixels16_(e->Picture())[0], 0x7C00);
    auto f = SPic16MPak2_PakInf_::New_("p.pak", 1, true);
    // Passing true loads the entry already converted: pixel 1, 0xF801, in 555.
    EXPECT_EQ(PicPixels16_(f->Picture())[1], Pic565To555_(0xF801));
    CPic16MPak2_ all;
    all.Initial_("p.pak", false);
    EXPECT_EQ(all.Count(), 3);
    EXPECT_EQ(all.FindID(102), 2);
    EXPECT_EQ(all.FindID(7), -1);
    Pic copy(PicLoadPakEntry_("p.pak", 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PicBlockSize_(copy.get()), PicBlockSize_(pics[1].get()));
    EXPECT_EQ(
        std::memcmp(PicBytes_(copy.get()), PicBytes_(pics[1].get()), PicBlockSize_(copy.get())), 0);
    Pic c555(CObj3E_::New555_("p.pak", 0));
    EXPECT_EQ(PicPixels16_(c555.get())[0], 0x7C00);
    EXPECT_EQ(PicLoadPakEntry_("p.pak", 3), nullptr);
    EXPECT_EQ(PicLoadPakEntry_("p.pak", -1), nullptr);
    EXPECT_EQ(Slurp("ErrMsg.TXT").find("<nothing"), std::string::npos);
}

TEST_F(Packages, DamagedCountFailsTheHeadChecksum) {
    WritePackage("p.pak", 2, 2);
    std::string s = Slurp("p.pak");
    // Byte 24 is changed from the declared count of 2.
    s[24] = 3;
    Spit("p.pak", s.data(), s.size());
    CReadPic16MPak2_ r;
    EXPECT_EQ(Raised([&] { r.Open_("p.pak"); }), "檔案資料錯誤");
    std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "<CReadPic16MPak2_::Open_(p.pak)>");
    // An entry whose bytes changed fails its own sums on load.
    WritePackage("q.pak", 1, 1);
    s = Slurp("q.pak");
    // 64 bytes of file head and 32 of entry head reach the picture block, and byte 6 of a 16-bit
    // block is its first pixel.
    s[64 + 32 + 6] ^= 1;
    Spit("q.pak", s.data(), s.size());
    // Opening still succeeds; the entry's own sums are only checked when it is loaded.
    r.Open_("q.pak");
    EXPECT_EQ(Raised([&] { r.Load_(0); }), "檔案資料錯誤");
    EXPECT_EQ(LogLines().back(), "<CReadPic16MPak2_::Load_(0)>");
    EXPECT_EQ(PicLoadPakEntry_("q.pak", 0), nullptr);
}

TEST_F(Packages, DamagedEntriesAreRefused) {
    WritePackage("p.pak", 2, 2);
    const std::string good = Slurp("p.pak");
    auto set32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    Case cases[] = {
        {"entry size below its head", [&](std::string& s) { set32(s, 64, 8); }},
        {"entry size past the end", [&](std::string& s) { set32(s, 64, 0x10000); }},
        {"entry tag", [](std::string& s) { s[64 + 16] = 'X'; }},
        {"file cut", [](std::string& s) { s.resize(s.size() - 1); }},
        {"magic", [](std::string& s) { s[0] = 'Q'; }},
    };
    for (Case& c : cases) {
        std::string s = good;
        c.damage(s);
        Spit("d.pak", s.data(), s.size());
        CReadPic16MPak2_ r;
        EXPECT_NE(Raised([&] { r.Open_("d.pak"); }), "<nothing raised>") << c.name;
        EXPECT_EQ(PicLoadPakEntry_("d.pak", 0), nullptr) << c.name;
    }
}

TEST_F(Packages, WriterCounts) {
    // Two written against three declared: the close raises and removes the file.
    EXPECT_EQ(Raised([&] { WritePackage("short.pak", 3, 2); }), "封裝數量不足");
    EXPECT_FALSE(std::filesystem::exists("short.pak"));
    EXPECT_EQ(LogLines().back(), "<CWritePic16MPak2_::Close_>");
    EXPECT_EQ(Raised([&] { WritePackage("over.pak", 2, 3); }), "超過指定數量");
    EXPECT_FALSE(std::filesystem::exists("over.pak"));
    CWritePic16MPak2_ w;
    Pic p(PicNew16_(1, 1));
    EXPECT_EQ(Raised([&] { w.Write_(1, p.get(), 8, 0); }), "執行順序錯誤");
    EXPECT_EQ(Raised([&] { w.Open_("neg.pak", -1); }), "參數錯誤");
    EXPECT_FALSE(std::filesystem::exists("neg.pak"));
    w.Open_("len.pak", 1);
    // A 1 x 1 16-bit block is 6 + 2 = 8 bytes.
    EXPECT_EQ(Raised([&] { w.Write_(1, p.get(), 7, 0); }), "參數錯誤");  // not the block's size
    EXPECT_FALSE(std::filesystem::exists("len.pak"));
    {
        CWritePic16MPak2_ dropped;
        // Leaving scope without Close_ must not leave the file behind.
        dropped.Open_("dropped.pak", 2);
    }
    EXPECT_FALSE(std::filesystem::exists("dropped.pak"));
}

TEST_F(Packages, SecondLevelPackage) {
    // A first head declaring 2 blocks, one block of 40 bytes, then a whole package.
    WritePackage("inner.pak", 2, 2);
    std::string inner = Slurp("inner.pak");
    SPic16MPak2_FileHead_ head;
    head.Initial_(2);
    head.SetSums();
    // A 64-byte head that declares two blocks and carries its sums.
    std::string file(reinterpret_cast<char*>(head.bytes), 64);
    std::string block(40, 'b');
    // The block's first four bytes hold its own size, 40, little-endian.
    block[0] = 40;
    block[1] = block[2] = block[3] = 0;
    file += block + inner;
    Spit("two.pak", file.data(), file.size());
    CReadPic16MPak2_ r;
    // The second argument picks block 1, the whole package written above, and opens the package
    // inside it.
    r.Open_("two.pak", 1);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Load_(1)->ID(), 101);
    // Block 2 does not exist in a head declaring two.
    EXPECT_EQ(Raised([&] { r.Open_("two.pak", 2); }), "參數錯誤");
    CPic16MPak2_ all;
    all.Initial_("two.pak", 1, true);
    EXPECT_EQ(all.Entry(0)->Flag(), 1);
    Pic p(CObj3E_::New_("two.pak", 1, 0));
    EXPECT_NE(p, nullptr);
}

// ---- Offset-table packs ----
TEST_F(Packages, OffsetTablePack) {
    Pic a(PicNew16_(2, 2)), b(PicNew8_(1, 1));
    // Byte 0 holds 20, not a known kind, so this entry loads as no picture.
    std::uint8_t junk[5] = {20, 0, 1, 2, 3};  // kind word 20: no picture
    {
        auto w = PicPackWriter_::Create("p.pk", 3);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Append(PicBytes_(a.get()), static_cast<long>(PicBlockSize_(a.get()))));
        ASSERT_TRUE(w->Append(PicBytes_(b.get()), static_cast<long>(PicBlockSize_(b.get()))));
        ASSERT_TRUE(w->Append(junk, 5));
        // Three entries were declared, so a fourth append is refused.
        EXPECT_FALSE(w->Append(junk, 5));
        EXPECT_TRUE(w->Close());
    }
    PicPackReader_ r;
    ASSERT_TRUE(r.Open("p.pk"));
    EXPECT_EQ(r.Count(), 3);
    // A 1 x 1 paletted block is 518 + 1 bytes.
    EXPECT_EQ(r.EntrySize(1), 519);
    EXPECT_EQ(r.EntrySize(3), -1);
    std::uint8_t two[2];
    // Reads two bytes from offset 3 of entry 2, junk[3] and junk[4].
    ASSERT_TRUE(r.ReadAt(2, 3, two, 2));
    EXPECT_EQ(two[1], 3);
    // Offset 4 plus two bytes passes the 5-byte entry.
    EXPECT_FALSE(r.ReadAt(2, 4, two, 2));
    // Not a package: entries come from the table; a block that is no picture gives null.
    Pic got(PicLoadPakEntry_("p.pk", 0));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(PicWidth_(got.get()), 2);
    EXPECT_EQ(PicLoadPakEntry_("p.pk", 2), nullptr);
    // The failed package open leaves its lines in the log.
    EXPECT_NE(Slurp("ErrMsg.TXT").find("<CReadPic16MPak2_::Open_(p.pk)>"), std::string::npos);
    {
        auto w = PicPackWriter_::Create("short.pk", 2);
        ASSERT_TRUE(w->Append(junk, 5));
        // Only one of the two declared entries was appended, so the close fails.
        EXPECT_FALSE(w->Close());
    }
}

TEST_F(Packages, OffsetTablesThatDoNotFit) {
    // Writes the values little-endian followed by pad filler bytes, and reports whether the reader
    // accepts the file.
    auto table = [&](std::vector<std::uint32_t> t, std::size_t pad) {
        std::string s;
        for (std::uint32_t v : t)
            for (int i = 0; i < 4; ++i)
                s += static_cast<char>(v >> (8 * i));
        s += std::string(pad, 'x');
        Spit("t.pk", s.data(), s.size());
        PicPackReader_ r;
        return r.Open("t.pk") != 0;
    };
    // The first value, 12, spans a table of three words and leaves two entries, bytes 12 to 14 and
    // 14 to 20 of a 20-byte file.
    EXPECT_TRUE(table({12, 14, 20}, 8));
    EXPECT_FALSE(table({12, 10, 20}, 8));     // decreasing
    EXPECT_FALSE(table({12, 14, 40}, 8));     // past the end
    EXPECT_FALSE(table({0}, 8));              // no table
    EXPECT_FALSE(table({13, 14, 20}, 8));     // not whole values
    EXPECT_FALSE(table({0x40004}, 0x40000));  // too large
    EXPECT_FALSE(table({12, 14, 20}, 0));     // values past the end of the file
    // Second level: entry 0 holds "xx" and then a pack of its own.
    std::string inner;
    for (std::uint32_t v : {8u, 10u})
        for (int i = 0; i < 4; ++i)
            inner += static_cast<char>(v >> (8 * i));
    inner += "zz";
    std::string outer;
    // The outer table's two words give one entry, from byte 8 to the end of the file.
    std::uint32_t end = 8 + 2 + static_cast<std::uint32_t>(inner.size());
    for (std::uint32_t v : {8u, end})
        for (int i = 0; i < 4; ++i)
            outer += static_cast<char>(v >> (8 * i));
    outer += "xx" + inner;
    Spit("two.pk", outer.data(), outer.size());
    PicPackReader_ r;
    ASSERT_TRUE(r.OpenSub("two.pk", 0));
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.EntrySize(0), 2);
    std::vector<u8> e = r.ReadEntry(0);
    EXPECT_EQ(std::string(e.begin(), e.end()), "zz");
    // The outer pack holds only entry 0.
    EXPECT_FALSE(r.OpenSub("two.pk", 1));
}

}  // namespace
