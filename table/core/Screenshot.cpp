#include "Screenshot.h"

#include <cstdio>

#include "plat/files.h"

namespace {

// "R7" and at most nine digits, the rest of the name being ".bmp"; -1 for other names.
int NumberOf(std::string_view name) {
    if (name.size() < 7) return -1;
    if ((name[0] != 'R' && name[0] != 'r') || name[1] != '7') return -1;
    std::string_view ext = name.substr(name.size() - 4);
    if (!plat::WildcardMatch(".bmp", ext)) return -1;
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
    std::snprintf(path, sizeof path, kScreenshotName, n);
    return path;
}

}  // namespace

int NextScreenshotNumber(const std::vector<std::string>& names) {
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
    std::vector<std::uint8_t> out;
    if (!pixels || width <= 0 || height <= 0 || pitch_bytes < width * 2) return out;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t image = stride * static_cast<std::size_t>(height);
    const std::size_t size = 54 + image;
    out.assign(size, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(image));
    auto widen = [](unsigned c5) { return static_cast<std::uint8_t>(c5 << 3 | c5 >> 2); };
    const auto* base = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(
            base + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_bytes));
        std::uint8_t* dst = out.data() + 54 + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            unsigned p = row[x];
            dst[3 * x] = widen(p & 0x1F);
            dst[3 * x + 1] = widen((p >> 5) & 0x1F);
            dst[3 * x + 2] = widen((p >> 10) & 0x1F);
        }
    }
    return out;
}

bool WriteScreenshot(std::string_view path, const std::uint16_t* pixels, int pitch_bytes, int width,
                     int height) {
    std::vector<std::uint8_t> file = EncodeScreenshot(pixels, pitch_bytes, width, height);
    if (file.empty()) return false;
    return plat::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}
