// BMP images in memory (.wad entries) through the memory loaders. The input holds two images:
// a u16 length of the first, the first, then the second (the alpha image of the sprite pair).
#include <span>

#include "fuzz_common.h"
#include "picture/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzpic::Scratch("");
    if (size < 2) return 0;
    std::size_t first = static_cast<std::size_t>(data[0] | data[1] << 8);
    std::span<const std::uint8_t> all(data + 2, size - 2);
    std::span<const std::uint8_t> colour = all.first(std::min(first, all.size()));
    std::span<const std::uint8_t> alpha = all.subspan(colour.size());
    fuzzpic::Exercise(PicLoadBmpMem_(colour, nullptr, 1));
    fuzzpic::Exercise(PicSpriteKeyAt_(colour, 1, 1, 0, nullptr));
    fuzzpic::Exercise(PicSpriteKeyIndex_(colour, 0, 1, nullptr));
    fuzzpic::Exercise(PicSpriteAlpha_(colour, alpha, 1, nullptr));
    fuzzpic::Exercise(PicSpriteAlpha_(colour, colour, 0, nullptr));
    return 0;
}
