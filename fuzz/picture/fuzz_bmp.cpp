// BMP files through the file reader and every file loader.
#include <vector>

#include "fuzz_common.h"
#include "picture/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzpic::Scratch(".bmp");
    // Each input rewrites the same per-process scratch file; if the write fails, the input is
    // skipped.
    if (!fuzzpic::WriteScratch(path, data, size)) return 0;
    // The file is loaded twice, differing only in the last argument, so both settings are reached.
    fuzzpic::Exercise(PicLoadBmp_(path.c_str(), nullptr, 1));
    fuzzpic::Exercise(PicLoadBmp_(path.c_str(), nullptr, 0));
    fuzzpic::Exercise(PicSpriteKeyAtFile_(path.c_str(), 0, 0, 1, nullptr));
    // The one file serves as both the colour and the alpha image of the sprite pair.
    fuzzpic::Exercise(PicSpriteAlphaFile_(path.c_str(), path.c_str(), 0, nullptr));
    BmpReader r;
    if (r.Open(path.c_str())) {
        // Reads are capped at 8x8 to fit the 64-entry buffers; the 16-bit read takes the far
        // corner, the others the origin.
        int w = std::min(r.Width(), 8), h = std::min(r.Height(), 8);
        std::vector<std::uint16_t> px(64);
        std::vector<std::uint32_t> bgra(64);
        std::vector<std::uint8_t> idx(64);
        r.ReadRect16(r.Width() - w, r.Height() - h, w, h, px.data(), 0);
        r.ReadRect32(0, 0, w, h, bgra.data(), 255);
        r.ReadAlpha(0, 0, w, h, bgra.data());
        r.ReadIndexRect(0, 0, w, h, idx.data());
        r.Pixel555(r.Width() - 1, r.Height() - 1);
    }
    return 0;
}
