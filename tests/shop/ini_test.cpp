// The INI reader's rules: which lines are keys, where a value starts and ends, sections, and
// what a lookup gives.
#include <gtest/gtest.h>

#include <string>

#include "IniFile.h"
#include "child_process.h"
#include "shop_testing.h"

namespace {

namespace fs = std::filesystem;

class IniTest : public ::testing::Test {
protected:
    // Reads text as a file with the section (or the whole file).
    int Read(const std::string& text, const char* section = nullptr) {
        const fs::path p = fs::path(temp_.path()) / "test.ini";
        shoptest::WriteText(p, text);
        return ini_.Read(p.c_str(), section);
    }
    std::string Get(const char* key, int expected = 0) {
        char buffer[IniFile::kBufferSize];
        EXPECT_EQ(ini_.Get(key, buffer), expected) << key;
        return buffer;
    }

    testing_support::TempFolder temp_;
    IniFile ini_;
};

TEST_F(IniTest, KeysAndValues) {
    struct Case {
        const char* text;
        const char* key;
        int result;
        const char* value;
    };
    const Case cases[] = {
        // Everything behind the first '=' is the value, further '=' included.
        {"btnleave=a.bmp b.bmp 1 2\n", "btnleave", 0, "a.bmp b.bmp 1 2"},
        {"k=v=w\n", "k", 0, "v=w"},
        // Blanks around '=' belong to the key and the value.
        {"key = value\n", "key", -1, ""},
        {"key = value\n", "key ", 0, " value"},
        // The first of a repeated key wins; keys are case-sensitive.
        {"a=1\na=2\n", "a", 0, "1"},
        {"Key=1\n", "key", -1, ""},
        // Only a letter starts a key line.
        {";a=1\n#a=1\n a=1\n1a=1\n-a=1\n", "a", -1, ""},
        {";a=1\n#a=1\n a=1\n1a=1\n-a=1\n", " a", -1, ""},
        // A line without '=' is a key with an empty value.
        {"lonely\n", "lonely", 0, ""},
        // Line ends, CRLF and a last line without one.
        {"a=1\r\nb=2", "b", 0, "2"},
        {"a=1\r\nb=2", "a", 0, "1"},
        // An empty value.
        {"a=\n", "a", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Read(c.text), 0);
        EXPECT_EQ(Get(c.key, c.result), c.value);
    }
}

TEST_F(IniTest, Sections) {
    const std::string text = "top=0\n[A]\na=1\n[B]\nb=2\nshared=B\n[C]\nc=3\nshared=C\n";
    ASSERT_EQ(Read(text, "B"), 0);
    EXPECT_EQ(Get("b"), "2");
    EXPECT_EQ(Get("shared"), "B");
    Get("a", -1);
    Get("c", -1);
    Get("top", -1);
    EXPECT_EQ(ini_.Count(), 2);

    EXPECT_EQ(Read(text, "b"), -1);  // section names are case-sensitive
    EXPECT_EQ(ini_.Count(), 0);
    Get("b", -1);

    ASSERT_EQ(Read(text), 0);  // no section: every key line of the file
    EXPECT_EQ(Get("top"), "0");
    EXPECT_EQ(Get("c"), "3");
    EXPECT_EQ(Get("shared"), "B");
}

TEST_F(IniTest, ListGrowsByTen) {
    std::string text;
    for (int i = 0; i < 15; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
    ASSERT_EQ(Read(text), 0);
    EXPECT_EQ(ini_.Count(), 15);
    EXPECT_EQ(ini_.Capacity(), 20);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Get(("k" + std::to_string(i)).c_str()), std::to_string(i * 7));
}

TEST_F(IniTest, LongLinesArriveInPieces) {
    // 600 characters: the first 511 make one line, the rest is judged on its own: it starts
    // with a letter, so it is a key line of its own.
    const std::string value(520, 'x');
    ASSERT_EQ(Read("a=" + value + "\nz=1\n"), 0);
    EXPECT_EQ(Get("a"), std::string(509, 'x'));
    EXPECT_EQ(Get(std::string(11, 'x').c_str()), "");
    EXPECT_EQ(Get("z"), "1");
}

TEST_F(IniTest, UnreadableFile) {
    EXPECT_EQ(ini_.Read((fs::path(temp_.path()) / "missing.ini").c_str()), -1);
    Get("anything", -1);
    IniFile never;
    char buffer[IniFile::kBufferSize] = "old";
    EXPECT_EQ(never.Get("anything", buffer), -1);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
