#include "plat/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bounded_wait.h"
#include "pipe_watch.h"
#include "plat/dynlib.h"
#include "plat/filetree.h"
#include "plat/process.h"
#include "plat/profile.h"
#include "plat/shell.h"
#include "plat/trace.h"

namespace {

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qnvfilesXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { plat::RemoveFolderTree(dir_); }
    void Write(const std::string& rel, const std::string& text) {
        ASSERT_TRUE(plat::WriteFileAtomic(dir_ + "/" + rel, text));
    }
    std::string dir_;
};

TEST(Paths, Normalize) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"..\\qnvrun.dat", "../qnvrun.dat"},
                   Case{"resource//bg_try.bmp", "resource/bg_try.bmp"}, Case{"a\\\\b//c", "a/b/c"},
                   Case{"", ""}})
        EXPECT_EQ(plat::NormalizePath(c.in), c.out) << c.in;
    EXPECT_EQ(plat::LibraryFileName("..\\QnvRes.dll"), "../libQnvRes.so");
    EXPECT_EQ(plat::LibraryFileName("Skorvi.DLL"), "libSkorvi.so");
    EXPECT_EQ(plat::LibraryFileName("data.wad"), "data.wad");
}

TEST(Paths, Wildcards) {
    EXPECT_TRUE(plat::WildcardMatch("R7*.bmp", "R70007.bmp"));
    EXPECT_TRUE(plat::WildcardMatch("r7*.BMP", "R70007.bmp"));
    EXPECT_TRUE(plat::WildcardMatch("*.log", "a.log"));
    EXPECT_FALSE(plat::WildcardMatch("*.log", "a.log.txt"));
    EXPECT_TRUE(plat::WildcardMatch("a?c*", "abcdef"));
    EXPECT_FALSE(plat::WildcardMatch("R7*.bmp", "R7.bm"));
}

TEST_F(TempDir, CaseInsensitiveFallbackAndListing) {
    ASSERT_EQ(mkdir((dir_ + "/Resource").c_str(), 0755), 0);
    Write("Resource/Back.WAD", "x");
    EXPECT_TRUE(plat::FileExists(dir_ + "\\resource\\back.wad"));
    EXPECT_EQ(plat::ResolvePath(dir_ + "/resource//back.wad"), dir_ + "/Resource/Back.WAD");
    EXPECT_FALSE(plat::FileExists(dir_ + "/resource/missing.wad"));
    Write("R70003.bmp", "");
    Write("R70009.bmp", "");
    Write("other.bmp", "");
    EXPECT_EQ(plat::ListFiles(dir_ + "\\r7*.bmp"),
              (std::vector<std::string>{"R70003.bmp", "R70009.bmp"}));
    auto data = plat::ReadWholeFile(dir_ + "/Resource/Back.WAD");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, "x");
    EXPECT_FALSE(plat::ReadWholeFile(dir_ + "/R70003.bmp", 0) == std::nullopt);
}

TEST_F(TempDir, MemoryFilesServeReadingOnly) {
    Write("disk.txt", "on the disk");
    Write("both.txt", "disk copy");
    const plat::MemoryFiles files{{dir_ + "/ShopResource/a.ini", "k=v"},
                                  {dir_ + "/both.txt", "memory copy"},
                                  {dir_ + "/empty.txt", ""}};
    plat::UseMemoryFiles(&files);
    auto read = [](const std::string& path, const char* mode = "rb") {
        plat::FilePtr f = plat::OpenFile(path, mode);
        if (!f) return std::string("(none)");
        std::string text;
        for (int c; (c = std::fgetc(f.get())) != EOF;)
            text += static_cast<char>(c);
        return text;
    };
    // Spelt the Windows way or not; a file on the disk of the same name stays unseen.
    EXPECT_EQ(read(dir_ + "/ShopResource\\a.ini", "r"), "k=v");
    EXPECT_EQ(read(dir_ + "/both.txt"), "memory copy");
    EXPECT_EQ(read(dir_ + "/empty.txt"), "");
    // Other paths, and every writing mode, go to the disk.
    EXPECT_EQ(read(dir_ + "/disk.txt"), "on the disk");
    EXPECT_EQ(read(dir_ + "/missing.txt"), "(none)");
    EXPECT_EQ(read(dir_ + "/both.txt", "r+b"), "disk copy");
    plat::UseMemoryFiles(nullptr);
    EXPECT_EQ(read(dir_ + "/both.txt"), "disk copy");
    EXPECT_EQ(read(dir_ + "/empty.txt"), "(none)");
}

// Reading takes regular files only, at once: a named pipe would keep the open waiting for a
// writer, and a folder or a device holds no file.
TEST_F(TempDir, ReadingRefusesWhatIsNoRegularFile) {
    Write("plain.txt", "text");
    ASSERT_EQ(mkdir((dir_ + "/Folder").c_str(), 0755), 0);
    testing_support::PipeWatch pipe(dir_ + "/Pipe");
    ASSERT_TRUE(pipe.Made());
    const struct {
        std::string path;
        bool regular;
    } cases[] = {
        {dir_ + "\\plain.txt", true}, {dir_ + "/folder", false},  {dir_ + "/pipe", false},
        {"/dev/null", false},         {dir_ + "/missing", false},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"r", "rb", "r+b"}) {
            plat::FilePtr f = plat::OpenFile(c.path, mode);
            EXPECT_EQ(f != nullptr, c.regular) << c.path << " " << mode;
        }
        EXPECT_EQ(plat::ReadWholeFile(c.path).has_value(), c.regular) << c.path;
    }
    EXPECT_FALSE(pipe.Waited());
    // Such a thing is no file to read, but it is there: unlike a missing file.
    for (const char* name : {"plain.txt", "Folder", "pipe"})
        EXPECT_TRUE(plat::PathExists(dir_ + "/" + name)) << name;
    ASSERT_EQ(symlink((dir_ + "/gone").c_str(), (dir_ + "/link").c_str()), 0);
    EXPECT_TRUE(plat::PathExists(dir_ + "/link"));  // a link to nothing
    EXPECT_FALSE(plat::PathExists(dir_ + "/missing"));
}

// Appending (the error log) takes a regular file only, and at once: a named pipe would keep the
// open waiting for a reader. A missing file is made.
TEST_F(TempDir, AppendingRefusesWhatIsNoRegularFile) {
    Write("plain.txt", "text");
    ASSERT_EQ(mkdir((dir_ + "/Folder").c_str(), 0755), 0);
    testing_support::PipeWatch pipe(dir_ + "/Pipe", testing_support::PipeWatch::Opener::kWriter);
    ASSERT_TRUE(pipe.Made());
    const struct {
        std::string name;
        bool regular;
    } cases[] = {
        {"plain.txt", true},
        {"folder", false},
        {"pipe", false},
        {"made.txt", true},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"ab", "a+b", "abe"}) {
            plat::FilePtr f = plat::OpenFile(dir_ + "/" + c.name, mode);
            EXPECT_EQ(f != nullptr, c.regular) << c.name << " " << mode;
            if (f) {
                EXPECT_GE(std::fputs("+", f.get()), 0);
            }
        }
    }
    EXPECT_EQ(plat::OpenFile("/dev/null", "ab"), nullptr);
    EXPECT_FALSE(pipe.Waited());
    EXPECT_EQ(plat::ReadWholeFile(dir_ + "/plain.txt").value_or(""), "text+++");
    EXPECT_EQ(plat::ReadWholeFile(dir_ + "/made.txt").value_or(""), "+++");
}

TEST_F(TempDir, ProfileKeepsValuesAcrossOpens) {
    const std::string path = dir_ + "/cfg/RivovEzod/RivovEzod.ini";
    {
        auto p = plat::OpenIniProfileAt(path);
        EXPECT_EQ(p->GetInt("Setting", "Tone", 42), 42);
        EXPECT_TRUE(p->WriteInt("Setting", "Tone", 3));
        EXPECT_TRUE(p->WriteInt("Setting", "BGM", 0));
        EXPECT_TRUE(p->WriteInt("setting", "tone", 2));  // same entry, other case
    }
    auto p = plat::OpenIniProfileAt(path);
    EXPECT_EQ(p->GetInt("Setting", "Tone", 0), 2);
    EXPECT_EQ(p->GetInt("Setting", "BGM", 1), 0);
    EXPECT_EQ(p->GetInt("Other", "BGM", 7), 7);
    auto text = plat::ReadWholeFile(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "[Setting]\nTone=2\nBGM=0\n");
    // No temporary file is left behind.
    EXPECT_EQ(plat::ListFiles(dir_ + "/cfg/RivovEzod/*").size(), 1u);
}

// A settings file that is there but cannot be read is left alone: the values read are the
// defaults, and nothing written replaces the file. The opener is told why, which a missing file
// never gives.
TEST_F(TempDir, ProfileNeverOverwritesAFileItCouldNotRead) {
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
        const char* why;
    };
    const Case cases[] = {
        {"larger than the reader takes", "[Setting]\nTone=2\n;" + std::string(1100000, 'x') + "\n",
         0600, "larger than 1048576 bytes"},
        {"no permission to read", "[Setting]\nTone=2\n[Other]\nKey=1\n", 0200, "Permission denied"},
    };
    {
        SCOPED_TRACE("a missing file");
        std::string why = "(not set)";
        plat::OpenIniProfileAt(dir_ + "/missing.ini", &why);
        EXPECT_EQ(why, "");
    }
    {
        SCOPED_TRACE("a named pipe");
        testing_support::PipeWatch pipe(dir_ + "/settings.ini");
        ASSERT_TRUE(pipe.Made());
        {
            std::string why;
            auto p = plat::OpenIniProfileAt(dir_ + "/settings.ini", &why);
            EXPECT_EQ(why, "not a regular file");
            EXPECT_EQ(p->GetInt("Setting", "Tone", 7), 7);
            EXPECT_FALSE(p->WriteInt("Setting", "Tone", 3));
        }
        EXPECT_FALSE(pipe.Waited());
        struct stat st;
        ASSERT_EQ(stat((dir_ + "/settings.ini").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == 0200 && geteuid() == 0) continue;  // root reads it all the same
        const std::string path = dir_ + "/settings.ini";
        Write("settings.ini", c.text);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        {
            std::string why;
            auto p = plat::OpenIniProfileAt(path, &why);
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(p->GetInt("Setting", "Tone", 7), 7);
            EXPECT_FALSE(p->WriteInt("Setting", "Tone", 3));
            EXPECT_FALSE(p->WriteString("New", "Key", "v"));
        }
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        auto kept = plat::ReadWholeFile(path);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(*kept == c.text);
    }
}

// Writing a value changes that value's line and keeps every other line as it was.
TEST_F(TempDir, ProfileWritesKeepCommentsAndOtherLines) {
    const std::string path = dir_ + "/settings.ini";
    Write("settings.ini",
          "; the table's settings\n"
          "\n"
          "[Setting]\n"
          "; 0 to 3\n"
          "Tone=1\n"
          "odd line\n"
          "BGM=0\n"
          "\n"
          "[Other]\n"
          "Tone=9\n"
          "[Setting]\n"
          "Tone=5\n");
    auto p = plat::OpenIniProfileAt(path);
    EXPECT_EQ(p->GetInt("Other", "Tone", 0), 9);
    EXPECT_EQ(p->GetInt("setting", "TONE", 0), 1);  // the first of its name
    EXPECT_TRUE(p->WriteInt("setting", "tone", 2));
    EXPECT_TRUE(p->WriteInt("Setting", "Sound", 1));
    EXPECT_TRUE(p->WriteString("New", "Key", "v"));
    EXPECT_EQ(p->GetInt("Setting", "Tone", 0), 2);
    EXPECT_EQ(p->GetInt("Setting", "Sound", 0), 1);
    EXPECT_EQ(*plat::ReadWholeFile(path),
              "; the table's settings\n"
              "\n"
              "[Setting]\n"
              "; 0 to 3\n"
              "Tone=2\n"
              "odd line\n"
              "BGM=0\n"
              "Sound=1\n"
              "\n"
              "[Other]\n"
              "Tone=9\n"
              "[Setting]\n"
              "Tone=5\n"
              "[New]\n"
              "Key=v\n");
    // Another opening reads what was written.
    auto again = plat::OpenIniProfileAt(path);
    EXPECT_EQ(again->GetString("New", "Key", ""), "v");
    EXPECT_EQ(again->GetInt("Setting", "Tone", 0), 2);
}

// Whether a section, and an entry in it, are there, read as the values are: names in any ASCII
// case, only the first section of a name; an empty value is held all the same.
TEST_F(TempDir, ProfileTellsWhatItHolds) {
    Write("settings.ini",
          "[Lobby\n"  // no header: the entry after it belongs to no section
          "Start=join\n"
          "[Room] the room\n"
          "Empty=\n"
          "[Note\n"  // no header either, and no end of the section before it
          "After=1\n"
          "; Hidden=1\n"
          "[room]\n"
          "Second=1\n");
    auto p = plat::OpenIniProfileAt(dir_ + "/settings.ini");
    const struct {
        const char* section;
        const char* entry;
        bool section_held, entry_held;
    } cases[] = {
        {"Lobby", "Start", false, false}, {"ROOM", "empty", true, true},
        {"Room", "After", true, true},    {"Room", "Hidden", true, false},
        {"Room", "Second", true, false},  {"Room", "Start", true, false},
        {"Note", "After", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.entry);
        EXPECT_EQ(p->HasSection(c.section), c.section_held);
        EXPECT_EQ(p->HasEntry(c.section, c.entry), c.entry_held);
    }
    auto memory = plat::MakeMemoryProfile();
    EXPECT_FALSE(memory->HasSection("New"));
    EXPECT_TRUE(memory->WriteString("New", "Key", ""));
    EXPECT_TRUE(memory->HasSection("new"));
    EXPECT_TRUE(memory->HasEntry("NEW", "key"));
}

// A save cut short by the end of its process leaves "<file>.tmp<pid>" behind; the next save of
// that file removes such files of processes that no longer run, and nothing else.
TEST_F(TempDir, ProfileSaveRemovesStaleTemporaryFilesOfItsOwnName) {
    const std::string own = "settings.ini.tmp" + std::to_string(getpid());
    const std::vector<std::string> kept = {
        "other.ini.tmp999999999",  // another file's
        "settings.ini.tmp",        // no process number
        "settings.ini.tmp1",       // a process that runs
        "settings.ini.tmp12x",     // not a process number
        "settings.ini.tmp9999999999",
    };
    for (const std::string& name : kept)
        Write(name, "x");
    Write("settings.ini.tmp999999999", "[Setting]\nTone=");  // no such process
    Write(own, "x");
    auto p = plat::OpenIniProfileAt(dir_ + "/settings.ini");
    ASSERT_TRUE(p->WriteInt("Setting", "Tone", 2));
    std::vector<std::string> expected = kept;
    expected.push_back("settings.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(plat::ListFiles(dir_ + "/*"), expected);
    EXPECT_EQ(*plat::ReadWholeFile(dir_ + "/settings.ini"), "[Setting]\nTone=2\n");
}

// A save that fails (here: a file size limit below the new file, as a full disk would) keeps
// the old file whole, leaves no temporary file and says why in one trace line.
TEST_F(TempDir, AFailedProfileSaveKeepsTheOldFileAndSaysSo) {
    setenv("QNV_TRACE", "1", 1);
    const std::string path = dir_ + "/settings.ini";
    const std::string old = "[Setting]\nTone=1\n";
    Write("settings.ini", old);
    auto p = plat::OpenIniProfileAt(path);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Room for the trace line in the captured output, none for the new file.
    const rlimit small{300, limit.rlim_max};
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool saved = p->WriteString("Setting", "Name", std::string(400, 'v'));
    const std::string trace = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(*plat::ReadWholeFile(path), old);
    EXPECT_EQ(plat::ListFiles(dir_ + "/*"), std::vector<std::string>{"settings.ini"});
    // The switch is read once a process: it was read before this test set it when others ran
    // first in the same process.
    if (plat::TraceEnabled()) {
        EXPECT_EQ(trace, "settings: cannot save " + path + ": File too large\n");
    }
}

// The programs ignore SIGPIPE, which a started program would inherit: the folder's opener (an
// xdg-open of the test's own, first on the PATH, which writes down the signals it ignores) starts
// with SIGPIPE at its default action, and is given the folder by its full path.
TEST_F(TempDir, TheFolderOpenerStartsWithSigpipeAtItsDefault) {
    Write("xdg-open",
          "#!/bin/sh\n"
          "while read -r key value; do\n"
          "    [ \"$key\" = SigIgn: ] && echo \"$value\" >\"$1/ignored.part\"\n"
          "done </proc/$$/status\n"
          "/bin/mv \"$1/ignored.part\" \"$1/ignored\"\n");
    ASSERT_EQ(chmod((dir_ + "/xdg-open").c_str(), 0700), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir_.c_str(), 1);
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    plat::IgnoreBrokenPipes();
    const bool opened = plat::OpenFolderInDesktop(dir_);
    sigaction(SIGPIPE, &before, nullptr);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(opened);
    std::optional<std::string> ignored;
    ASSERT_TRUE(testing_support::Within(testing_support::kHangMs, [&] {
        return (ignored = plat::ReadWholeFile(dir_ + "/ignored")).has_value();
    }));
    const unsigned long long mask = std::stoull(*ignored, nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << *ignored;
}

TEST(DynLib, LoadsBySystemPathAndFindsSymbols) {
    auto lib = plat::DynLib::Load("/lib/x86_64-linux-gnu/libm.so.6");
    ASSERT_TRUE(lib);
    using CosFn = double (*)(double);
    auto fn = lib->Find<CosFn>("cos");
    ASSERT_NE(fn, nullptr);
    EXPECT_DOUBLE_EQ(fn(0.0), 1.0);
    EXPECT_EQ(lib->Symbol("no_such_symbol_here"), nullptr);
    EXPECT_EQ(plat::DynLib::Load("NoSuchLibrary.dll"), nullptr);
}

}  // namespace
