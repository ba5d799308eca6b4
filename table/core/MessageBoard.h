// The table's message board: its colours, and how a text is cut into the board's lines.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Message board colours.
inline constexpr std::uint32_t kBoardNotice = 0xffff;
inline constexpr std::uint32_t kBoardChat = 0xe1e1e1;
inline constexpr std::uint32_t kBoardEnd = 0xff;

// Cuts a board text into lines of at most width pixels, measured by measure: a character starts
// a new line when the line so far and 8 pixels (16 for a two-byte character) would pass the
// width, or when the line with it would. A two-byte character is never split; continuation
// lines start with two blanks.
using TextMeasure = std::function<int(std::string_view)>;
std::vector<std::string> WrapBoardText(std::string_view text, int width,
                                       const TextMeasure& measure);
// The same with every byte below 128 8 pixels wide and every two-byte character 16.
std::vector<std::string> WrapBoardText(std::string_view text, int width);
