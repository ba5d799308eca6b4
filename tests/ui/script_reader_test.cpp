#include "ui/script_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes a script to a temporary file for the file road.
class TempScript {
public:
    explicit TempScript(const std::string& text) {
        char name[] = "/tmp/qnv_scriptXXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        path_ = name;
    }
    ~TempScript() { std::filesystem::remove(path_); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

std::string Value(ScriptReader& r, const char* key) {
    std::string all;
    if (!r.Find(key)) return "<missing>";
    std::string word;
    while (r.ReadString(word).Good())
        all += (all.empty() ? "" : " ") + word;
    return all;
}

struct LineCase {
    const char* name;
    const char* script;
    const char* key;
    const char* expected;  // the words of the key's value, or "<missing>"
};

TEST(ScriptReaderTest, LineSyntax) {
    const LineCase cases[] = {
        {"comment", "# K = 1\nX = 0\n", "K", "<missing>"},
        {"comment behind blanks", "  \t# K = 1\nX = 0\n", "K", "<missing>"},
        {"line starting with =", "= K 1\nX = 0\n", "K", "<missing>"},
        {"trailing comment kept", "K = 10 20 # two numbers\n", "K", "10 20 # two numbers"},
        {"no equals sign", "K 7\nX = 0\n", "K", "<missing>"},
        {"word before equals", "K word = 7\n", "K", "7"},
        {"several equals", "K==  =x\n", "K", "x"},
        {"empty value", "K=\nX = 0\n", "K", "<missing>"},
        {"blank value", "K =   \t\nX = 0\n", "K", "<missing>"},
        {"key given twice", "K = 1\nK = 2\n", "K", "2"},
        {"key ends at tab", "K\t= 3\n", "K", "3"},
        {"key ends at #", "K#x = 4\n", "K", "4"},
        {"case-sensitive", "Key = 5\n", "KEY", "<missing>"},
        {"plus line has no key", "X = 0\n+ = 5\n", "+", "<missing>"},
        {"empty key", "X = 0\n+ = 5\n", "", "<missing>"},
        {"no final line feed", "X = 0\nK = 9", "K", "9"},
    };
    for (const auto& c : cases) {
        ScriptReader r;
        r.LoadText(c.script);
        EXPECT_EQ(Value(r, c.key), c.expected) << c.name;
    }
}

TEST(ScriptReaderTest, ReadsChainAndAFailedReadLeavesTargets) {
    ScriptReader r;
    ASSERT_TRUE(r.LoadText("OFFSET = 10 20\nBAD = 12x 5\nBIG = 2147483648 -2147483648\n"));
    int x = -1, y = -1, z = -1;
    r.Find("OFFSET");
    r.ReadInt(x).ReadInt(y).ReadInt(z);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(z, -1);
    EXPECT_FALSE(r.Good());

    // "12x" gives 12, then "x" fails and stops the chain.
    x = y = -1;
    r.Find("BAD");
    r.ReadInt(x).ReadInt(y).ReadInt(z);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -1);

    long n = 3, m = 3;
    r.Find("BIG");
    r.ReadNumber(n).ReadNumber(m);
    EXPECT_EQ(n, 3);  // outside 32 bits: refused, and the chain stops
    EXPECT_EQ(m, 3);
    r.Find("BIG");
    int big = 4;
    r.ReadInt(big);
    EXPECT_EQ(big, 4);
}

TEST(ScriptReaderTest, MissingKeySelectsNothing) {
    ScriptReader r;
    ASSERT_TRUE(r.LoadText("A = 1 2\n+ = 3\n"));
    EXPECT_TRUE(r.Find("A"));
    EXPECT_FALSE(r.Find("NOPE"));
    int a = -1, b = -1;
    r.ReadInt(a).ReadInt(b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_FALSE(r.NextValue());  // nothing selected: nothing to step from
    r.ReadInt(a);
    EXPECT_EQ(a, -1);
}

TEST(ScriptReaderTest, NextValuePastTheEndReadsTheLastValueAgain) {
    ScriptReader r;
    ASSERT_TRUE(r.LoadText("LIST = 4\n+ = 5\n# not counted\n\n+ = 6\n"));
    int v = 0;
    r.Find("LIST");
    EXPECT_TRUE(r.NextValue());
    r.ReadInt(v);
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(r.NextValue());
    r.ReadInt(v);
    EXPECT_EQ(v, 6);
    v = 0;
    EXPECT_FALSE(r.NextValue());
    r.ReadInt(v);
    EXPECT_EQ(v, 6);
    // Nothing is selected now: the stream stays where it stands, at its end.
    v = 0;
    EXPECT_FALSE(r.NextValue());
    r.ReadInt(v);
    EXPECT_EQ(v, 0);
}

TEST(ScriptReaderTest, NextValueStepsByPlaceNotByText) {
    ScriptReader r;
    ASSERT_TRUE(r.LoadText("A = 7\nB = 7\nC = 8\n"));
    int v = 0;
    r.Find("A");
    r.NextValue();
    r.NextValue();
    r.ReadInt(v);
    EXPECT_EQ(v, 8);
    r.Find("B");
    r.NextValue();
    r.ReadInt(v);
    EXPECT_EQ(v, 8);
}

TEST(ScriptReaderTest, Big5ValuesStayWhole) {
    // 許功蓋: every trail byte is 0x5C; 餐 (C0 5C) ends the second word.
    const std::string name = "\xB3\x5C\xA5\x5C\xBB\x5C";
    ScriptReader r;
    ASSERT_TRUE(r.LoadText("NAME_STR = " + name + " 10\nTAIL = \xC0\x5C\n+ = 11\n"));
    char word[64];
    int n = 0;
    r.Find("NAME_STR");
    r.ReadWord(word, sizeof word).ReadInt(n);
    EXPECT_EQ(std::string(word), name);
    EXPECT_EQ(n, 10);

    // A short buffer is cut on a whole character, never after a lead byte.
    char small[4];
    r.Find("NAME_STR");
    r.ReadWord(small, sizeof small).ReadInt(n);
    EXPECT_EQ(std::string(small), "\xB3\x5C");
    EXPECT_EQ(n, 10);  // the rest of the word was consumed with it

    r.Find("TAIL");
    EXPECT_TRUE(r.NextValue());
    r.ReadInt(n);
    EXPECT_EQ(n, 11);
}

TEST(ScriptReaderTest, LongLinesStayWhole) {
    std::string filler(1500, 'a');
    ScriptReader r;
    ASSERT_TRUE(r.LoadText("K = " + filler + " =X = 1\n"));
    EXPECT_FALSE(r.Find("X"));  // no bogus key from the tail of the line
    std::string word;
    r.Find("K");
    r.ReadString(word);
    EXPECT_EQ(word, filler);
}

TEST(ScriptReaderTest, FileRoadKeepsCarriageReturns) {
    TempScript file("RECT = 1 2 3 4\r\nNAME = abc\r\nK=\r\n+ = 5\r\n");
    ScriptReader r;
    ASSERT_TRUE(r.Load(file.path()));
    int a = 0, b = 0, c = 0, d = 0;
    r.Find("RECT");
    r.ReadInt(a).ReadInt(b).ReadInt(c).ReadInt(d);
    EXPECT_EQ(d, 4);
    std::string s;
    r.Find("NAME");
    r.ReadString(s);
    EXPECT_EQ(s, "abc");
    EXPECT_FALSE(r.Find("K"));  // '=' followed by '\r' is an empty value in a file

    // In memory '\r' is an ordinary character: the same line stores "\r".
    ScriptReader m;
    ASSERT_TRUE(m.LoadText("K=\r\n"));
    EXPECT_TRUE(m.Find("K"));
}

TEST(ScriptReaderTest, LoadResults) {
    TempScript comments("# only\n# comments\n");
    ScriptReader r;
    EXPECT_FALSE(r.Load(comments.path()));
    EXPECT_FALSE(r.Load("/nonexistent/qnv/none.scp"));
    EXPECT_FALSE(r.LoadText(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(r.Load(nullptr));
    EXPECT_TRUE(r.LoadText("A = 1\n"));
    EXPECT_TRUE(r.Load(comments.path()));  // keys of the earlier load count
    EXPECT_TRUE(r.LoadText(std::string_view("B = 2\0C = 3\n", 12)));
    EXPECT_FALSE(r.Find("C"));  // a text ends at its NUL
}

TEST(ScriptReaderTest, ReadWordRefusesNoBuffer) {
    ScriptReader r;
    r.LoadText("A = word 5\n");
    r.Find("A");
    int n = 0;
    r.ReadWord(nullptr, 8).ReadInt(n);
    EXPECT_EQ(n, 0);
    char one[1] = {'z'};
    r.Find("A");
    r.ReadWord(one, 1).ReadInt(n);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(n, 5);
}

}  // namespace
