// CP950 (Big5 as the programs use it) <-> UTF-8, for the machine's edges only: window
// titles, message boxes, fonts, typed text and trace output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Undecodable bytes (a lone lead byte at the end, an invalid pair) become U+FFFD each;
// the conversion never reads past the text.
std::string Cp950ToUtf8(std::string_view cp950);
std::u32string Cp950ToUtf32(std::string_view cp950);

// Characters CP950 cannot hold become '?'. Invalid UTF-8 bytes become '?' each.
std::string Utf8ToCp950(std::string_view utf8);
// Invalid UTF-8 bytes (stray, cut, overlong, surrogates) become U+FFFD each.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToCp950(std::u32string_view text);

// True when byte b can start a two-byte CP950 character.
constexpr bool IsBig5Lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Length in bytes of the character that starts at text[i] (1 or 2). A lead byte at the very
// end counts as one byte.
inline std::size_t Big5CharLen(std::string_view text, std::size_t i) {
    return (IsBig5Lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// The longest prefix of text of at most max_bytes bytes that ends on a whole character.
std::size_t Big5CutLength(std::string_view text, std::size_t max_bytes);

}  // namespace plat
