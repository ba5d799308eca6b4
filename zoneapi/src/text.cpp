/*
 * Bounded text helpers built on one cut. CutText asks the codec for the longest prefix of at most
 * max bytes that ends on a whole character. The other helpers first find where their text ends,
 * then pass it through that cut.
 */
#include "text.h"

#include <cstring>

#include "plat/codec.h"

namespace qnvapi {

std::string CutText(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, plat::Big5CutLength(text, max)));
}

std::string FieldText(std::span<const unsigned char> field, std::size_t max) {
    std::size_t n = 0;
    while (n < field.size() && field[n] != 0)
        ++n;
    return CutText({reinterpret_cast<const char*>(field.data()), n}, max);
}

std::string CallerText(const char* text, std::size_t max) {
    if (!text) return {};
    // Read one byte past max so that a cut never ends inside a two-byte character.
    std::size_t n = strnlen(text, max + 1);
    return CutText({text, n}, max);
}

void CopyOut(std::string_view text, char* out, std::size_t size) {
    if (!out || size == 0) return;
    // size - 1 leaves room for the terminator: "abcdef" with size 5 writes at most four bytes and
    // then a zero.
    std::string cut = CutText(text, size - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = 0;
}

std::optional<std::uint32_t> ParseDecimalU32(std::string_view text) {
    std::size_t i = 0;
    // Only spaces and tabs are skipped, so a sign or any other lead character gives no digits and
    // returns nullopt.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Checked after each digit in 64 bits, so 4294967296 fails before anything can wrap;
        // characters after the digits are ignored.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace qnvapi
