// BMP and PCX readers and the picture loaders built on them, plus BMP writing.
//
// Accepted BMP files: "BM", an info header of at least 40 bytes, 1 plane, no compression,
// 8 bits with a palette or 24 bits, rows bottom-up (a negative, top-down height is refused).
// Every header field is checked against the real size of the file or memory image before
// anything is read. Every loader returns 5-6-5 colours (green's low bit 0); the caller converts
// once with PicConvertTo555_.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "picture/fileio.h"
#include "picture/pic16.h"

class BmpReader {
public:
    int Open(const char* path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bits() const { return bits_; }
    int Stride() const { return stride_; }
    int PaletteCount() const { return palette_count_; }
    // 256 colours (0 where the file has none).
    void Palette565(std::uint16_t out[256]) const;
    void Palette555(std::uint16_t out[256]) const;
    const std::uint8_t* PaletteBytes() const { return palette_; }  // blue, green, red, 0

    // A rectangle inside the image (positive size), top row first.
    int ReadRect16(int x, int y, int w, int h, std::uint16_t* dst, int keep565);
    int ReadRect32(int x, int y, int w, int h, std::uint32_t* dst, std::uint8_t alpha);
    // 8-bit files: each pixel's index into the alpha byte of dst's 32-bit pixels.
    int ReadAlpha(int x, int y, int w, int h, std::uint32_t* dst);
    int ReadIndexRow(int y, std::uint8_t* dst);
    int ReadIndexRect(int x, int y, int w, int h, std::uint8_t* dst);
    // The pixel's index (-1 for 24 bits) and colour 0x00RRGGBB; 0 outside the image.
    int Pixel(int x, int y, int* index, std::uint32_t* rgb);
    std::uint16_t Pixel565(int x, int y);
    std::uint16_t Pixel555(int x, int y);

private:
    bool Inside(int x, int y, int w, int h) const;
    // Reads w pixels' bytes of row y from column x.
    bool ReadRowBytes(int x, int y, int w, std::uint8_t* out);
    std::uint32_t RowColour(const std::uint8_t* row, int i) const;

    CReadFile_ file_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    long offset_ = 0;
    int bits_ = 0;
    std::uint16_t palette_count_ = 0;
    std::uint8_t palette_[1024] = {};
};

// A BMP image held in memory (a .wad entry), checked against its length.
struct BmpMemory {
    int width = 0;
    int height = 0;
    int bits = 0;
    int palette_count = 0;                  // entries present
    const std::uint8_t* palette = nullptr;  // blue, green, red, 0
    const std::uint8_t* pixels = nullptr;   // bottom row first
    std::size_t stride = 0;
    // Row y counted from the top.
    const std::uint8_t* Row(int y) const {
        return pixels + static_cast<std::size_t>(height - 1 - y) * stride;
    }
};
bool BmpParseMemory(std::span<const std::uint8_t> image, BmpMemory& out);

// ---- Loaders (size: optional block size) ----
// paletted: PIC_8 (8-bit files only); else PIC_16 (8 or 24 bits).
SPic16_* PicLoadBmp_(const char* path, int* size, int paletted = 0);
// paletted: PIC_8 from an 8-bit image; 0 gives null (16-bit pictures come from files only).
SPic16_* PicLoadBmpMem_(std::span<const std::uint8_t> image, int* size, int paletted);

// PIC_8RLE sprites from 8-bit images; trim 1 cuts them to the box of visible pixels (a sprite
// without any becomes 0 x 0).
SPic16_* PicSpriteKeyAt_(std::span<const std::uint8_t> image, int x, int y, int trim, int* size);
SPic16_* PicSpriteKeyIndex_(std::span<const std::uint8_t> image, int key_index, int trim,
                            int* size);
// Colour and alpha images of equal size; a pixel's alpha is the blue of the alpha image's
// palette colour at its index, low three bits cleared.
SPic16_* PicSpriteAlpha_(std::span<const std::uint8_t> colour, std::span<const std::uint8_t> alpha,
                         int trim, int* size);
SPic16_* PicSpriteKeyAtFile_(const char* path, int x, int y, int trim, int* size);
SPic16_* PicSpriteKeyIndexFile_(const char* path, int key_index, int trim, int* size);
SPic16_* PicSpriteAlphaFile_(const char* colour_path, const char* alpha_path, int trim, int* size);

// ---- PCX ----
class PcxReader {
public:
    int Open(const char* path);
    int OpenMemory(std::span<const std::uint8_t> file);
    void Close();
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Planes() const { return planes_; }
    bool IsPaletted() const { return planes_ == 1; }
    // The decoded planes, interleaved: indices (1 plane) or red, green, blue triplets.
    int Decode(std::vector<std::uint8_t>& out) const;
    // Blue, green, red, 255 pixels (0xFFRRGGBB), top row first.
    int ReadBgra(std::vector<std::uint32_t>& out) const;
    const std::uint8_t* Palette() const { return palette_; }  // red, green, blue

private:
    std::vector<std::uint8_t> data_;  // everything after the header, up to the image end
    int width_ = 0;
    int height_ = 0;
    int bytes_per_line_ = 0;
    int planes_ = 0;
    std::uint8_t palette_[768] = {};
};

// ---- Writing (for the resource generator and screenshots) ----
// 8-bit bottom-up BMP of a 256-entry palette (0x00RRGGBB) and top-down index rows, with the
// two trailing zero bytes the in-memory reader expects: file size 1078 + stride * h + 2.
std::vector<std::uint8_t> BmpEncode8(int width, int height, const std::uint32_t palette[256],
                                     const std::uint8_t* indices);
// 24-bit bottom-up BMP of top-down 0x00RRGGBB pixels: 54 + stride * h bytes.
std::vector<std::uint8_t> BmpEncode24(int width, int height, const std::uint32_t* pixels);
