// Writes the CP950 tables of the codec (platform/src/core/codec.cpp), asking the C library's
// converter once for every pair of bytes and every character, so that the codec never calls
// the converter at run time and answers exactly as it would.
//
//     cp950_tables <output file>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The lead bytes run 0x81..0xFE (0x81 + 125 = 0xFE) and the trail bytes 0x40..0xFE (0x40 + 190 =
// 0xFE). These same four values are written into the header, so the codec indexes its tables with
// the ranges that built them.
constexpr int kLeadFirst = 0x81, kLeads = 126;    // 0x81..0xFE
constexpr int kTrailFirst = 0x40, kTrails = 191;  // 0x40..0xFE

// The one character that bytes make, or 0 (none, an incomplete sequence, more than one
// character, or U+FFFD itself, which the codec gives for bad bytes).
char32_t Decode(iconv_t cd, const unsigned char* bytes, std::size_t n) {
    // Resets the converter's shift state, so that a sequence left incomplete by an earlier call
    // cannot change how these bytes decode.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    std::size_t src_left = n;
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dst_left = sizeof out;
    // All input must be used and exactly 4 bytes written, which is one UTF-32 unit. Writing 0
    // bytes (nothing complete) or 8 (two characters) counts as no character.
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
        src_left != 0 || dst_left != 4)
        return 0;
    // The bytes are put together little-endian to match "UTF-32LE". For example, the bytes 00 4E
    // 00 00 make 0x4E00.
    const char32_t c = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    return c == 0xFFFD ? 0 : c;
}

// The CP950 code of c: one byte (below 0x100) or a lead and a trail byte; 0 for none.
unsigned Encode(iconv_t cd, char32_t c) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The character is laid out little-endian, as from32 expects "UTF-32LE" input.
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16),
                           static_cast<unsigned char>(c >> 24)};
    char* src = reinterpret_cast<char*>(in);
    std::size_t src_left = 4;
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dst_left = sizeof out;
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1) ||
        src_left != 0)
        return 0;
    // The number of bytes written picks the form. One byte is returned as it is, and two become
    // lead << 8 | trail, so A4 40 gives 0xA440. Any other count gives 0.
    switch (sizeof out - dst_left) {
        case 1:
            return out[0];
        case 2:
            return static_cast<unsigned>(out[0]) << 8 | out[1];
        default:
            return 0;
    }
}

// Prints n values as "0x..,". Before value 0, 12, 24 and so on it starts a new line indented four
// spaces, and before the others it prints one space.
void Row(std::FILE* f, const unsigned* v, int n) {
    for (int i = 0; i < n; ++i)
        std::fprintf(f, "%s0x%X,", i % 12 ? " " : "\n    ", v[i]);
}

}  // namespace

int main(int argc, char** argv) {
    // Status 2 is for wrong usage; every other failure below returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp950_tables <output file>\n");
        return 2;
    }
    iconv_t to32 = iconv_open("UTF-32LE", "CP950");
    iconv_t from32 = iconv_open("CP950", "UTF-32LE");
    if (to32 == reinterpret_cast<iconv_t>(-1) || from32 == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "cp950_tables: the C library has no CP950 converter\n");
        return 1;
    }

    // pairs holds 126 × 191 = 24066 entries. singles covers the bytes 0x80..0xFF, and codes is
    // indexed by code point below U+10000.
    std::vector<unsigned> pairs(kLeads * kTrails), singles(128), codes(0x10000);
    for (int lead = 0; lead < kLeads; ++lead)
        for (int trail = 0; trail < kTrails; ++trail) {
            const unsigned char b[2] = {static_cast<unsigned char>(kLeadFirst + lead),
                                        static_cast<unsigned char>(kTrailFirst + trail)};
            const char32_t c = Decode(to32, b, 2);
            // The generated table is char16_t, so a larger character could not be stored; the tool
            // stops rather than cut it.
            if (c > 0xFFFF) {
                std::fprintf(stderr, "cp950_tables: %02X%02X is beyond the BMP\n", b[0], b[1]);
                return 1;
            }
            pairs[lead * kTrails + trail] = c;
        }
    for (int b = 0x80; b <= 0xFF; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        singles[b - 0x80] = Decode(to32, &byte, 1);
    }
    // Characters below 0x80 are their own byte and are not asked of the converter. codes[0] stays
    // 0.
    for (char32_t c = 1; c < 0x80; ++c)
        codes[c] = c;
    // Surrogate code points are skipped because they are no characters in UTF-32, so their entries
    // stay 0.
    for (char32_t c = 0x80; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) codes[c] = Encode(from32, c);
    iconv_close(to32);
    iconv_close(from32);

    // Blocks of 256 characters; block 0 holds no code and stands for every empty block.
    std::vector<unsigned> block_of(256, 0);
    // Entry 0 (-1) stands for the all-zero block. Each non-empty high byte is appended, and
    // block_of[hi] holds its index here. Since codes[1..0x7F] are nonzero, hi 0 is non-empty:
    // block_of[0] = 1 and blocks = {-1, 0}.
    std::vector<int> blocks = {-1};
    for (int hi = 0; hi < 256; ++hi)
        for (int lo = 0; lo < 256; ++lo)
            if (codes[hi << 8 | lo]) {
                // Taken before the push, so it equals the position hi is about to get.
                block_of[hi] = static_cast<unsigned>(blocks.size());
                blocks.push_back(hi);
                // One nonzero code is enough to keep the block.
                break;
            }

    const std::string path = argv[1];
    // Written under a temporary name and renamed only after a successful close, so an existing
    // output file is replaced only by a complete one.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) {
        std::perror(temp.c_str());
        return 1;
    }
    std::fprintf(f,
                 "// Written by platform/tools/cp950_tables.cpp from the C library's CP950 "
                 "converter.\n#pragma once\n#include <cstdint>\n\nnamespace plat::cp950 {\n\n"
                 "inline constexpr int kLeadFirst = 0x%X, kLeads = %d;\n"
                 "inline constexpr int kTrailFirst = 0x%X, kTrails = %d;\n\n"
                 "// The character of each pair of bytes, [lead - kLeadFirst][trail - "
                 "kTrailFirst]; 0 for none.\n"
                 "inline constexpr char16_t kPairs[kLeads][kTrails] = {",
                 kLeadFirst, kLeads, kTrailFirst, kTrails);
    for (int lead = 0; lead < kLeads; ++lead) {
        std::fprintf(f, "\n  {");
        Row(f, &pairs[lead * kTrails], kTrails);
        std::fprintf(f, "\n  },");
    }
    std::fprintf(f,
                 "\n};\n\n// The character of each byte 0x80..0xFF standing alone; 0 for none.\n"
                 "inline constexpr char16_t kSingles[128] = {");
    Row(f, singles.data(), 128);
    std::fprintf(
        f,
        "\n};\n\n// CP950 codes of the characters below U+10000: kBlocks[kBlockOf[c >> "
        "8]][c & 0xFF];\n// a code below 0x100 is one byte, 0 none (U+0000 is the byte 0).\n"
        "inline constexpr std::uint8_t kBlockOf[256] = {");
    Row(f, block_of.data(), 256);
    std::fprintf(f, "\n};\ninline constexpr std::uint16_t kBlocks[%zu][256] = {", blocks.size());
    for (int hi : blocks) {
        std::vector<unsigned> block(256, 0);
        // The -1 entry writes the all-zero block 0.
        if (hi >= 0)
            for (int lo = 0; lo < 256; ++lo)
                block[lo] = codes[hi << 8 | lo];
        std::fprintf(f, "\n  {");
        Row(f, block.data(), 256);
        std::fprintf(f, "\n  },");
    }
    std::fprintf(f, "\n};\n\n}  // namespace plat::cp950\n");
    // fclose is checked because buffered write errors show up only when the file is closed.
    if (std::fclose(f) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
