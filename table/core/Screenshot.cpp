/*
 * Picks numbered screenshot paths and writes screenshots as 24-bit BMP files. NextScreenshotNumber
 * finds the largest number among names of the form "R7<digits>.bmp". NextScreenshotPath asks it
 * for the listed files, then steps past numbers whose file already exists. EncodeScreenshot widens
 * each 16-bit pixel to 8 bits per channel and hands the rows to BmpEncode24. WriteScreenshot
 * writes the result with the atomic file write and writes nothing when encoding refused its input.
 */
#include "Screenshot.h"

#include <cstdio>

#include "picture/bmp.h"
#include "plat/files.h"

namespace {

// "R7" and at most nine digits, the rest of the name being ".bmp"; -1 for other names.
int NumberOf(std::string_view name) {
    // Seven is the shortest match: "R7", one digit and ".bmp".
    if (name.size() < 7) return -1;
    if ((name[0] != 'R' && name[0] != 'r') || name[1] != '7') return -1;
    std::string_view ext = name.substr(name.size() - 4);
    if (!plat::WildcardMatch(".bmp", ext)) return -1;
    // The digits lie between the prefix and the extension: "R70012.bmp" (10 bytes) gives substr(2,
    // 4) = "0012", which reads as 12. Nine digits at most keep n below 10^9, inside int.
    std::string_view digits = name.substr(2, name.size() - 6);
    if (digits.empty() || digits.size() > 9) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string PathOf(int n) {
    char path[64];
    // The name pads to four digits, so 12 gives "..\Picture\R70012.bmp" and 12345 gives
    // "..\Picture\R712345.bmp".
    std::snprintf(path, sizeof path, kScreenshotName, n);
    return path;
}

}  // namespace

int NextScreenshotNumber(const std::vector<std::string>& names) {
    // Starting at -1 makes a list with no matching name yield number 0.
    int largest = -1;
    for (const auto& name : names) {
        int n = NumberOf(name);
        if (n > largest) largest = n;
    }
    return largest + 1;
}

std::string NextScreenshotPath() {
    int n = NextScreenshotNumber(plat::ListFiles(kScreenshotFiles));
    // A file in another spelling of a number ("R7012.bmp" is 12 too) may already hold it.
    for (int tries = 0; tries < 1000 && plat::FileExists(PathOf(n)); ++tries)
        ++n;
    return PathOf(n);
}

std::vector<std::uint8_t> EncodeScreenshot(const std::uint16_t* pixels, int pitch_bytes, int width,
                                           int height) {
    // Rows are reached by their byte pitch, so padded rows are accepted, but a pitch shorter than
    // width 2-byte pixels is refused with an empty vector.
    if (!pixels || width <= 0 || height <= 0 || pitch_bytes < width * 2) return {};
    // Repeats the top bits in the low ones, so 31 becomes 248|7 = 255 and 0 stays 0, covering the
    // full 0..255 range.
    auto widen = [](std::uint32_t c5) { return c5 << 3 | c5 >> 2; };
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width) * height);
    const auto* base = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(
            base + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_bytes));
        std::uint32_t* out = &rgb[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            // Red is taken from bits 10..14, green from 5..9 and blue from 0..4, then packed as
            // 0x00RRGGBB.
            out[x] = widen((p >> 10) & 0x1F) << 16 | widen((p >> 5) & 0x1F) << 8 | widen(p & 0x1F);
        }
    }
    return BmpEncode24(width, height, rgb.data());
}

bool WriteScreenshot(std::string_view path, const std::uint16_t* pixels, int pitch_bytes, int width,
                     int height) {
    std::vector<std::uint8_t> file = EncodeScreenshot(pixels, pitch_bytes, width, height);
    // An empty encoding means refused input; no file is created then.
    if (file.empty()) return false;
    return plat::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}
