// The INI reader's rules: which lines are keys, where a value starts and ends, sections, and
// what a lookup gives.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "IniFile.h"
#include "child_process.h"
#include "plat/trace.h"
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

// The list starts with ten slots and doubles when full, so a long file is not copied over
// again and again while it is read.
TEST_F(IniTest, ListDoublesWhenFull) {
    const struct {
        int lines;
        int slots;
    } cases[] = {{0, 10}, {10, 10}, {15, 20}, {41, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text;
        for (int i = 0; i < c.lines; ++i)
            text += "k" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
        ASSERT_EQ(Read(text), 0);
        EXPECT_EQ(ini_.Count(), c.lines);
        EXPECT_EQ(ini_.Capacity(), c.slots);
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(Get(("k" + std::to_string(i)).c_str()), std::to_string(i * 7));
    }
}

// A file up to the reader's limit is read whole, however many keys it holds, with every value
// as a smaller file gives it; one byte more and it is refused whole, with a trace line, so that
// its caller treats it as a file that cannot be read.
TEST_F(IniTest, FilesUpToTheLimitAreReadWholeAndLargerOnesRefused) {
    setenv("QNV_TRACE", "1", 1);
    constexpr int kKeys = 50000;
    // "[S]", then kKeys key lines, comment lines up to size, and "last=end" without a line end
    // as its final bytes; "k0" again just before it, which the first k0 hides.
    auto file = [](std::size_t size) {
        std::string text = "[S]\n";
        for (int i = 0; i < kKeys; ++i)
            text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
        text += "k0=again\n";
        const std::string tail = "last=end";
        while (text.size() + tail.size() < size) {
            const std::size_t line = std::min<std::size_t>(size - text.size() - tail.size(), 500);
            text += line == 1 ? "\n" : ";" + std::string(line - 2, '-') + "\n";
        }
        return text + tail;
    };
    const struct {
        const char* name;
        std::size_t size;
        bool read;
    } cases[] = {
        {"well under the limit", IniFile::kMaxFileBytes * 3 / 4, true},
        {"at the limit", IniFile::kMaxFileBytes, true},
        {"one byte over", IniFile::kMaxFileBytes + 1, false},
        {"five megabytes", 5u << 20, false},
    };
    const std::string path = (fs::path(temp_.path()) / "test.ini").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = file(c.size);
        ASSERT_EQ(text.size(), c.size);
        shoptest::WriteText(path, text);
        for (const char* section : {static_cast<const char*>(nullptr), "S"}) {
            testing::internal::CaptureStderr();
            const int result = ini_.Read(path.c_str(), section);
            const std::string trace = testing::internal::GetCapturedStderr();
            if (!c.read) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(ini_.Count(), 0);
                Get("k1", -1);
                // The switch is read once a process: it was read before this test set it when
                // others ran first in the same process.
                if (plat::TraceEnabled()) {
                    EXPECT_EQ(trace, "shop: " + path + " is larger than 1048576 bytes: not read\n");
                }
                continue;
            }
            ASSERT_EQ(result, 0);
            EXPECT_EQ(trace, "");
            EXPECT_EQ(ini_.Count(), kKeys + 2);
            for (int i = 0; i < kKeys; i += 997)
                EXPECT_EQ(Get(("k" + std::to_string(i)).c_str()), "v" + std::to_string(i));
            EXPECT_EQ(Get(("k" + std::to_string(kKeys - 1)).c_str()),
                      "v" + std::to_string(kKeys - 1));
            EXPECT_EQ(Get("k0"), "v0");
            EXPECT_EQ(Get("last"), "end");
        }
    }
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
