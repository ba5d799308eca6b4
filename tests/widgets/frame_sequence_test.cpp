#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FrameSequence.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// The pairs a sequence holds, read by walking it once round.
Pairs PairsOf(FrameSequence& seq) {
    Pairs out;
    for (std::size_t i = 0; i < seq.Count(); ++i) {
        seq.Next();
        out.emplace_back(seq.Frame(), seq.Delay());
    }
    return out;
}

TEST(FrameSequence, ParsesOnlyPairsClosedByTheirCommas) {
    const struct {
        std::string text;
        Pairs pairs;
    } cases[] = {
        {"1,100,2,200,", {{1, 100}, {2, 200}}},
        {"1,100,2,200", {{1, 100}}},
        {"1,100,2", {{1, 100}}},
        {"1,100,2,", {{1, 100}}},
        {"7", {}},
        {"", {}},
        {",,", {{0, 0}}},
        {"5x,12y,", {{5, 12}}},
        {"5, +40,", {{5, 40}}},
        {"-3,-20,", {{-3, -20}}},
        // A number is read from its first seven characters, as far as the library's field goes.
        {"123456789,1000000000,", {{1234567, 1000000}}},
    };
    for (const auto& c : cases) {
        FrameSequence seq;
        seq.Parse(c.text.c_str());
        EXPECT_EQ(PairsOf(seq), c.pairs) << c.text;
    }
    FrameSequence none;
    none.Parse(nullptr);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(FrameSequence, LongTextIsReadUpToItsBuffer) {
    // Cut at 1023 characters: 146 pairs "1,2345," and a "1" whose pair is dropped.
    std::string text;
    while (text.size() < 1100)
        text += "1,2345,";
    FrameSequence seq;
    seq.Parse(text.c_str());
    EXPECT_EQ(seq.Count(), 1023u / 7);
}

TEST(FrameSequence, WalksThePairsThenAPauseStep) {
    FrameSequence seq;
    unsigned r = 7;
    seq.random = [&r] { return r; };
    seq.Parse("1,100,2,200,");
    // Before the first step, whatever was parsed.
    EXPECT_EQ(seq.Frame(), 0);
    EXPECT_EQ(seq.Delay(), 100000);
    const std::vector<std::pair<int, int>> walk = {{1, 100}, {2, 200}, {0, 8000}, {1, 100}};
    for (auto [frame, delay] : walk) {
        seq.Next();
        EXPECT_EQ(seq.Frame(), frame);
        EXPECT_EQ(seq.Delay(), delay);
    }
    // The pause lasts 1 to 10 whole seconds, a fresh number each time it is asked.
    seq.Next();
    seq.Next();
    ASSERT_EQ(seq.Cursor(), 2);
    for (unsigned v : {0u, 9u, 10u, 123u}) {
        r = v;
        EXPECT_EQ(seq.Delay(), static_cast<int>(v % 10 + 1) * 1000);
    }
}

TEST(FrameSequence, EmptyAndRepeatedTexts) {
    FrameSequence empty;
    empty.Next();
    EXPECT_EQ(empty.Cursor(), -1);
    EXPECT_EQ(empty.Frame(), 0);
    EXPECT_EQ(empty.Delay(), 100000);

    FrameSequence twice;
    twice.Parse("1,50,");
    twice.Parse("1,50,");
    EXPECT_EQ(PairsOf(twice), (Pairs{{1, 50}, {1, 50}}));

    // One pair alternates with the pause.
    FrameSequence one;
    one.random = [] { return 4u; };
    one.Parse("9,120,");
    for (int i = 0; i < 2; ++i) {
        one.Next();
        EXPECT_EQ(one.Frame(), 9);
        EXPECT_EQ(one.Delay(), 120);
        one.Next();
        EXPECT_EQ(one.Frame(), 0);
        EXPECT_EQ(one.Delay(), 5000);
    }
}

}  // namespace
