// Run-length sprites: the byte-coded streams of PIC_8RLE and PIC_16RLE, the word-coded stream
// of PIC_RLE4444, their encoders, the 1-bit hit mask and two diagnostic dumps.
//
// Byte-coded run: control byte c, kind c & 0xC0 (0 zero, 0x40 normal, 0x80 alpha, 0xC0 trans),
// count (c & 0x3F) + 1; data per pixel: none / colour / colour + alpha 0..31 / colour, where a
// colour is one index byte (PIC_8RLE) or a u16 (PIC_16RLE). Runs may cross row ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/pic16.h"

enum : std::uint8_t {
    kRunZero = 0x00,
    kRunNormal = 0x40,
    kRunAlpha = 0x80,
    kRunTrans = 0xC0,
};

// Encoders into a caller buffer of at least 3 (8-bit) or 4 (16-bit) bytes per pixel; each
// returns the stream length, 0 for a null pointer or a zero size.
// Keyed, 8-bit indices.
std::size_t PicEncodeKeyed8_(const std::uint8_t* indices, int width, int height, std::uint8_t key,
                             std::uint8_t* out);
// Keyed, 32-bit pixels (blue, green, red, x bytes; 0x00RRGGBB) stored as 5-6-5 with the low
// green bit 0; the key is compared after that reduction.
std::size_t PicEncodeKeyed16_(const std::uint32_t* pixels, int width, int height, std::uint32_t key,
                              std::uint8_t* out);
// Alpha, 8-bit indices and alpha bytes 0..255 (below 8 zero, below 248 alpha a >> 3, else
// normal).
std::size_t PicEncodeAlpha8_(const std::uint8_t* indices, const std::uint8_t* alpha, int width,
                             int height, std::uint8_t* out);
// Alpha, 32-bit pixels with the alpha in the top byte (0xAARRGGBB); colours as 5-6-5.
std::size_t PicEncodeAlpha16_(const std::uint32_t* pixels, int width, int height,
                              std::uint8_t* out);
// PIC_RLE4444 words from 0xAARRGGBB pixels; out null measures. Returns the count of words.
std::size_t PicEncode4444_(const std::uint32_t* pixels, int width, int height, std::uint16_t* out);

// Whole sprites (the work block is cut to its exact size); null on failure.
SPic16_* PicMake8RleKeyed_(const std::uint8_t* indices, int width, int height, std::uint8_t key,
                           const std::uint16_t palette[256], int* size);
SPic16_* PicMake8RleAlpha_(const std::uint8_t* indices, const std::uint8_t* alpha, int width,
                           int height, const std::uint16_t palette[256], int* size);
SPic16_* PicMake16RleKeyed_(const std::uint32_t* pixels, int width, int height, std::uint32_t key,
                            int* size);
SPic16_* PicMake16RleAlpha_(const std::uint32_t* pixels, int width, int height, int* size);
SPic16_* PicMakeRle4444_(const std::uint32_t* pixels, int width, int height, int* size);

// Hit masks: height rows of (width + 7) / 8 bytes, pixel x is bit x & 7 of byte x / 8.
int PicMaskSize_(const SPic16_* pic);
// Builds the mask of a PIC_8RLE into mask (PicMaskSize_ bytes): normal 1, alpha 1 when its
// alpha >= threshold, trans 1 unless the key, zero 0. 0 (nothing written) for other kinds.
int PicMakeMask_(const SPic16_* pic, std::uint8_t* mask, int threshold);
int PicMaskBit_(const std::uint8_t* mask, int width, int x, int y);

// Dumps of a PIC_8RLE or PIC_16RLE stream as text: one letter per pixel (N, A, T, Z) and the
// table of runs, pixels and bytes per kind; and the alpha map ("00", "1F" or the alpha).
std::string PicRleStatistics_(const SPic16_* pic);
std::string PicRleAlphaMap_(const SPic16_* pic);
// A map of a 16-bit plane: key_mark where the pixel equals key, other_mark elsewhere.
std::string PicKeyMap_(const std::uint16_t* pixels, int width, int height, std::uint16_t key,
                       char key_mark, char other_mark);
// Writes a dump to a file; true when written.
bool PicWriteDump_(const char* path, const std::string& text);

// The shape of a PIC_16RLE or PIC_8RLE in one colour over a 16-bit plane of the picture's
// size: normal and non-key trans pixels become colour, alpha pixels blend it, zero stay.
void PicSilhouette_(const SPic16_* pic, std::uint16_t* plane, std::uint16_t colour);
