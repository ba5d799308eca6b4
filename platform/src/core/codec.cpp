// CP950 conversions through iconv, one character at a time so that a bad byte costs only
// itself.
#include "plat/codec.h"

#include <iconv.h>

namespace plat {
namespace {

// iconv descriptors are not thread-safe; one pair per thread.
struct Converters {
    iconv_t to32 = iconv_open("UTF-32LE", "CP950");
    iconv_t from32 = iconv_open("CP950", "UTF-32LE");
    ~Converters() {
        if (to32 != reinterpret_cast<iconv_t>(-1)) iconv_close(to32);
        if (from32 != reinterpret_cast<iconv_t>(-1)) iconv_close(from32);
    }
};

Converters& Conv() {
    thread_local Converters c;
    return c;
}

// Decodes the 1 or 2 bytes at in; 0xFFFD when they are no CP950 character.
char32_t DecodeOne(const char* in, std::size_t len) {
    unsigned char b = static_cast<unsigned char>(in[0]);
    if (b < 0x80) return b;
    iconv_t cd = Conv().to32;
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0xFFFD;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t src_left = len;
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dst_left = sizeof out;
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
        src_left != 0 || dst_left != 4)
        return 0xFFFD;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i. Invalid bytes give 0xFFFD, one per byte.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = c << 6 | (t & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return c;
}

void AppendCp950(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    iconv_t cd = Conv().from32;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out += '?';
        return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16),
                           static_cast<unsigned char>(c >> 24)};
    char* src = reinterpret_cast<char*>(in);
    std::size_t src_left = 4;
    char buf[8];
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
        src_left != 0) {
        out += '?';
        return;
    }
    out.append(buf, sizeof buf - dst_left);
}

}  // namespace

std::u32string Cp950ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Big5CharLen(text, i);
        if (n == 2) {
            char32_t c = DecodeOne(text.data() + i, 2);
            if (c == 0xFFFD) {
                // An invalid pair: the lead byte alone is the bad character; the next byte is
                // read afresh (it may be ASCII).
                out += 0xFFFD;
                i += 1;
                continue;
            }
            out += c;
        } else {
            out += DecodeOne(text.data() + i, 1);
        }
        i += n;
    }
    return out;
}

std::string Cp950ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char32_t c : Cp950ToUtf32(text))
        AppendUtf8(out, c);
    return out;
}

std::string Utf32ToCp950(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text)
        AppendCp950(out, c);
    return out;
}

std::string Utf8ToCp950(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = NextUtf8(text, i);
        if (c == 0xFFFD)
            out += '?';
        else
            AppendCp950(out, c);
    }
    return out;
}

std::u32string Utf8ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += NextUtf8(text, i);
    return out;
}

std::size_t Big5CutLength(std::string_view text, std::size_t max_bytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = Big5CharLen(text, i);
        if (i + n > max_bytes) break;
        i += n;
    }
    return i;
}

}  // namespace plat
