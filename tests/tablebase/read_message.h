// A server message's text cut and read by its typed parser, as the frame's router does; the test
// fails when the text does not parse.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GameMessage.h"
#include "StrBuf.h"

template <typename Sc>
Sc Read(const std::string& text) {
    StrBuf buf;
    GameMessage m;
    EXPECT_TRUE(m.Cut(buf, text.data(), text.size())) << text;
    std::optional<Sc> parsed = Sc::Parse(m);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(Sc{});
}
