/*
 * Turns the screen's 15-bit buffer into 8-bit RGB, writes that as a minimal PNG with zlib, and
 * reads such a PNG back. CompareGolden renders and converts the screen. When QNV_BLESS is "1" it
 * writes the golden file. Otherwise it decodes the golden file and counts the pixels that differ,
 * writing the screen as an .actual.png when any do. EncodePng writes unfiltered rows in one IDAT
 * chunk. DecodePng accepts only 8-bit RGB without interlace and with filter 0 on every row.
 */
#include "golden.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ui/screen.h"

namespace widget_testing {
namespace {

// Big-endian, as PNG stores its lengths and sizes.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// A chunk is its data length, its four-letter type, the data, and a CRC taken over the type and
// data only.
void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The fixed eight bytes every PNG file begins with.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, which DecodePng rejects for being shorter than the
    // signature.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

}  // namespace

std::vector<std::uint8_t> ScreenRgb(Screen& screen) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(screen.width) * screen.height * 3);
    // Widens 5 bits to 8 by repeating the top bits in the low three, so 31 becomes 255 and 16
    // becomes 132.
    auto widen = [](int c5) { return static_cast<std::uint8_t>(c5 << 3 | c5 >> 2); };
    const std::uint16_t* px = screen.Buffer();
    for (int i = 0; i < screen.width * screen.height; ++i) {
        rgb.push_back(widen(px[i] >> 10 & 31));
        rgb.push_back(widen(px[i] >> 5 & 31));
        rgb.push_back(widen(px[i] & 31));
    }
    return rgb;
}

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int w, int h) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter byte.
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * w * 3,
                   rgb.begin() + static_cast<long>(y + 1) * w * 3);
    }
    // Compresses into the worst-case bound at level 9, then shrinks the vector to the size
    // actually used.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);

    std::vector<std::uint8_t> out(kSignature, kSignature + 8);
    std::vector<std::uint8_t> head;
    Put32(head, static_cast<std::uint32_t>(w));
    Put32(head, static_cast<std::uint32_t>(h));
    // Bit depth 8 and colour type 2 (RGB), then compression, filter and interlace all 0.
    head.insert(head.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Chunk(out, "IHDR", head);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool DecodePng(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>& rgb, int& w,
               int& h) {
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return false;
    std::vector<std::uint8_t> packed;
    w = h = 0;
    // Each chunk needs at least 12 bytes of framing. Trailing bytes too short for a chunk end the
    // walk.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t len = Get32(&png[at]);
        // A length that runs past the end of the file fails the decode.
        if (at + 12 + len > png.size()) return false;
        const std::string type(png.begin() + static_cast<long>(at) + 4,
                               png.begin() + static_cast<long>(at) + 8);
        const std::uint8_t* data = &png[at + 8];
        // Only a 13-byte IHDR is read. IDAT data is joined in order, and any other chunk is
        // skipped.
        if (type == "IHDR" && len == 13) {
            w = static_cast<int>(Get32(data));
            h = static_cast<int>(Get32(data + 4));
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + len);
        }
        at += 12 + len;
    }
    // The 4096 bound keeps the raw buffer to at most about 50 MB before any decompression.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    std::vector<std::uint8_t> raw((stride + 1) * h);
    uLongf size = static_cast<uLongf>(raw.size());
    // The data must inflate to exactly one filter byte plus w * 3 bytes per row.
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != raw.size())
        return false;
    rgb.clear();
    for (int y = 0; y < h; ++y) {
        if (raw[y * (stride + 1)] != 0) return false;  // only unfiltered rows are written here
        const auto row = raw.begin() + static_cast<long>(y * (stride + 1) + 1);
        rgb.insert(rgb.end(), row, row + static_cast<long>(stride));
    }
    return true;
}

std::string CompareGolden(const std::string& name, Screen& screen) {
    screen.Render();
    const std::vector<std::uint8_t> rgb = ScreenRgb(screen);
    const std::string path = std::string(QNV_WIDGET_GOLDEN_DIR) + "/" + name + ".png";
    const char* bless = std::getenv("QNV_BLESS");
    // Blessing overwrites the golden file and always reports agreement.
    if (bless && std::string(bless) == "1") {
        WriteAll(path, EncodePng(rgb, screen.width, screen.height));
        return {};
    }
    std::vector<std::uint8_t> want;
    int w = 0, h = 0;
    if (!DecodePng(ReadAll(path), want, w, h))
        return path + " is missing or unreadable; run with QNV_BLESS=1 to write it";
    // Checked before comparing pixels, since want must be as long as rgb.
    if (w != screen.width || h != screen.height) return name + ": the golden's size differs";
    int differ = 0, firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        if (std::memcmp(&rgb[i], &want[i], 3) != 0) {
            if (differ++ == 0) {
                // For example, i = 2403 on an 800-wide screen is pixel 801, at (1, 1).
                firstX = static_cast<int>(i / 3 % w);
                firstY = static_cast<int>(i / 3 / w);
            }
        }
    if (differ == 0) return {};
    const std::string actual = std::string(QNV_WIDGET_ACTUAL_DIR) + "/" + name + ".actual.png";
    // The screen is written only when something differs, so the message can point to a file to
    // look at.
    WriteAll(actual, EncodePng(rgb, screen.width, screen.height));
    return name + ": " + std::to_string(differ) + " pixels differ, the first at (" +
           std::to_string(firstX) + ", " + std::to_string(firstY) + "); see " + actual +
           ", or rerun with QNV_BLESS=1 if the change is meant";
}

}  // namespace widget_testing
