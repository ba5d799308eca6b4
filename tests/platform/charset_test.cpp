// Narrow literals must be the CP950 bytes the peers expect.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qnv/link_constant.h"

TEST(Charset, NarrowLiteralsAreCp950) {
    const char* text = "確定離開遊戲！";
    const unsigned char expected[] = {0xbd, 0x54, 0xa9, 0x77, 0xc2, 0xf7, 0xb6,
                                      0x7d, 0xb9, 0x43, 0xc0, 0xb8, 0xa1, 0x49};
    // Checking the length first keeps memcmp within the literal: 14 bytes, two for each character.
    ASSERT_EQ(std::strlen(text), sizeof expected);
    EXPECT_EQ(0, std::memcmp(text, expected, sizeof expected));
}

TEST(Charset, TrailByte5CStaysInsideTheCharacter) {
    const std::string text = "許";
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xB3);
    // A byte-wise search for backslashes would split this character in two.
    EXPECT_EQ(text[1], '\\');
}

TEST(Charset, LinkConstantComesFromTheBuild) {
    // A value of zero fails this test.
    EXPECT_NE(qnv::kLinkConstant, 0u);
}
