/*
 * Tests how the program's start command is read. ParseStartCommand takes the command-line words
 * and a callback that gives the first line of a start-up file. It looks for an exact mode word,
 * where -join or -create sets join and -match sets match, and for a -room followed by a name. When
 * the words hold no mode word it falls back to the file's line, split on blanks only.
 * ReadFirstLine gives that line, and ClearLogs and DeleteFolderTree clear log files and the log
 * folder without following links.
 */
#include "StartCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// An error of null means success; usedFile is checked both against usedStartFile and against
// whether the callback was called.
struct StartCase {
    const char* what;
    Words args;
    std::optional<std::string> fileLine;  // nullopt: no start-up file
    bool join, match;
    const char* room;
    const char* error;
    bool usedFile;
};

TEST(StartCommand, CommandLineAndStartFileRoads) {
    // An empty line, a blank line or a missing file gives kCommandLineNull, and a line with no
    // exact mode word, a tab-joined word included, gives kCommandLineWrong.
    const StartCase cases[] = {
        {"join", {"-join", "-room", "R1"}, "-match -room R9", true, false, "R1", nullptr, false},
        {"create joins too",
         {"-create", "-room", "R1"},
         std::nullopt,
         true,
         false,
         "R1",
         nullptr,
         false},
        {"match",
         {"-match", "-room", "R1", "extra"},
         std::nullopt,
         false,
         true,
         "R1",
         nullptr,
         false},
        {"no words: the file", {}, "-match -room R2 more", false, true, "R2", nullptr, true},
        {"runs of blanks in the file",
         {},
         "  -join   -room   R2  ",
         true,
         false,
         "R2",
         nullptr,
         true},
        {"a tab belongs to a word",
         {},
         "-join\t-room R2",
         false,
         false,
         "",
         kCommandLineWrong,
         true},
        {"case matters: the file",
         {"-Join", "-room", "R1"},
         "-join -room R3",
         true,
         false,
         "R3",
         nullptr,
         true},
        {"missing file", {}, std::nullopt, false, false, "", kCommandLineNull, true},
        {"empty line", {"x"}, "", false, false, "", kCommandLineNull, true},
        {"blank line", {""}, "    ", false, false, "", kCommandLineNull, true},
        {"file without a mode word", {}, "-room R2", false, false, "", kCommandLineWrong, true},
        {"no -room", {"-join", "R1"}, std::nullopt, true, false, "", kNoRoomName, false},
        {"-room last", {"-join", "-room"}, std::nullopt, true, false, "", kNoRoomName, false},
        {"-room last in the file", {}, "-match -room", false, true, "", kNoRoomName, true},
        {"Big5 room name",
         {"-join", "-room", "高手區一"},
         std::nullopt,
         true,
         false,
         "高手區一",
         nullptr,
         false},
    };
    for (const auto& c : cases) {
        bool read = false;
        // The callback records that it was asked, so each case also proves the file is read only
        // when the words hold no mode word.
        StartCommand cmd = ParseStartCommand(c.args, [&] {
            read = true;
            return c.fileLine;
        });
        EXPECT_EQ(cmd.join, c.join) << c.what;
        EXPECT_EQ(cmd.match, c.match) << c.what;
        EXPECT_EQ(cmd.room, c.room) << c.what;
        EXPECT_STREQ(cmd.error, c.error) << c.what;
        EXPECT_EQ(cmd.usedStartFile, c.usedFile) << c.what;
        EXPECT_EQ(read, c.usedFile) << c.what;
    }
}

TEST(StartCommand, LongRoomNameIsCutOnAWholeCharacter) {
    std::string room = "a";
    for (int i = 0; i < 600; ++i)
        room += "區";  // two bytes each: 1 + 1200 bytes
    // The words hold a mode word, so the callback is never called and null can be passed.
    StartCommand cmd = ParseStartCommand({"-join", "-room", room}, nullptr);
    // The name is cut to at most 1023 bytes, never inside a character: "a" plus 511 two-byte
    // characters ends exactly at byte 1023.
    EXPECT_EQ(cmd.room.size(), 1023u);
    EXPECT_EQ(cmd.room, room.substr(0, 1023));
    // With "ba" in front, 2 + 510 × 2 = 1022 bytes, and the next character would cover bytes 1023
    // and 1024, so it is dropped.
    cmd = ParseStartCommand({"-join", "-room", "b" + room}, nullptr);
    EXPECT_EQ(cmd.room.size(), 1022u);  // the 1023rd byte would split a character
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name give each test its own folder, so one test's leftovers
        // cannot affect another.
        dir_ = fs::temp_directory_path() /
               ("qnv_start_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path dir_;
};

TEST_F(TempFolder, ReadFirstLineDropsTheLineEnd) {
    // Both bytes of the CRLF line end are dropped, and the second line is never read.
    Write(dir_ / "qnvrun.dat", "-join -room R5\r\nsecond line\n");
    EXPECT_EQ(ReadFirstLine((dir_ / "qnvrun.dat").string()), "-join -room R5");
    // With no line end at all, the first line is the whole 3000 bytes, cut to 1023.
    Write(dir_ / "long.dat", std::string(3000, 'x'));
    EXPECT_EQ(ReadFirstLine((dir_ / "long.dat").string())->size(), 1023u);
    Write(dir_ / "empty.dat", "");
    // An empty file gives an empty string, which differs from the nullopt returned for a missing
    // file.
    EXPECT_EQ(ReadFirstLine((dir_ / "empty.dat").string()), "");
    EXPECT_EQ(ReadFirstLine((dir_ / "missing.dat").string()), std::nullopt);
}

TEST_F(TempFolder, ClearLogsStaysInsideTheFolder) {
    fs::path game = dir_ / "game";
    fs::path outside = dir_ / "outside";
    Write(game / "a.log", "x");
    Write(game / "B.LOG", "x");
    Write(game / "keep.txt", "x");
    Write(game / "log" / "x.txt", "x");
    Write(game / "log" / "deep" / "deeper" / "y.log", "x");
    Write(outside / "precious.log", "x");
    Write(outside / "sub" / "file", "x");
    // A directory link inside log and a file link named like a log are made after the files, so
    // the clearing must leave their targets in outside alone.
    fs::create_directory_symlink(outside, game / "log" / "link_to_outside");
    fs::create_symlink(outside / "precious.log", game / "link.log");
    fs::create_directories(game / "folder.log");

    // Regular files ending in .log are removed whatever their case, and the log folder goes with
    // everything in it.
    ClearLogs(game.string());

    EXPECT_FALSE(fs::exists(game / "a.log"));
    EXPECT_FALSE(fs::exists(game / "B.LOG"));
    EXPECT_TRUE(fs::exists(game / "keep.txt"));
    // symlink_status looks at the entry itself, so this also fails if a link named log were left
    // behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(game / "log")));
    EXPECT_TRUE(fs::is_symlink(game / "link.log"));  // not a regular file: left alone
    // A directory whose name ends in .log is not a regular file and is kept.
    EXPECT_TRUE(fs::is_directory(game / "folder.log"));
    EXPECT_TRUE(fs::exists(outside / "precious.log"));  // never followed
    EXPECT_TRUE(fs::exists(outside / "sub" / "file"));
}

TEST_F(TempFolder, LogThatIsALinkIsLeftAlone) {
    fs::path game = dir_ / "game";
    Write(dir_ / "elsewhere" / "file", "x");
    fs::create_directories(game);
    fs::create_directory_symlink(dir_ / "elsewhere", game / "log");
    // DeleteFolderTree refuses a log that is a link and returns false, and ClearLogs then leaves
    // the link and its target in place.
    EXPECT_FALSE(DeleteFolderTree((game / "log").string()));
    ClearLogs(game.string());
    EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "file"));
    EXPECT_TRUE(fs::is_symlink(game / "log"));
}

}  // namespace
