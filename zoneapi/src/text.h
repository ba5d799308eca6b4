// Bounded text helpers: every text from a record, the wire or the caller is cut on a whole
// character before it is kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qnvapi {

// The zero-terminated text inside a fixed field (no terminator needed), cut to max bytes.
std::string FieldText(std::span<const unsigned char> field, std::size_t max);
// A caller's zero-terminated text (null is empty), read at most max bytes and cut on a whole
// character.
std::string CallerText(const char* text, std::size_t max);
// text cut on a whole character to at most max bytes.
std::string CutText(std::string_view text, std::size_t max);
// Copies text and a terminating zero into out (room for size bytes), cut to fit.
void CopyOut(std::string_view text, char* out, std::size_t size);
// A decimal number as the lobby and the peers write free ids: optional blanks, then digits.
// nullopt when there are no digits or the value does not fit 32 bits.
std::optional<std::uint32_t> ParseDecimalU32(std::string_view text);

}  // namespace qnvapi
