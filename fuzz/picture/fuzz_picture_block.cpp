// Picture blocks from outside: whatever PicFromBlock_ accepts must draw, convert, export and
// mask within its bounds.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzpic::Scratch("");
    fuzzpic::Exercise(PicFromBlock_({data, size}, nullptr));
    return 0;
}
