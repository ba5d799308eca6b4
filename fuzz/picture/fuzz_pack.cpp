// Offset-table packs, one and two levels.
#include <vector>

#include "fuzz_common.h"
#include "picture/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The path is made once per process, and every input reuses the same path.
    static const std::string path = fuzzpic::Scratch(".pk");
    if (!fuzzpic::WriteScratch(path, data, size)) return 0;
    PicPackReader_ r;
    if (r.Open(path.c_str())) {
        // At most 16 entries are read, however large a count the input claims.
        for (long i = 0; i < r.Count() && i < 16; ++i) {
            std::vector<std::uint8_t> e = r.ReadEntry(i);
            fuzzpic::Exercise(PicFromBlock_(e, nullptr));
            std::uint8_t two[2];
            r.ReadAt(i, 1, two, 2);
        }
    }
    // The same reader opens the file again as a two-level pack at index 0, and only entry 0 of
    // that sub-pack is read.
    if (r.OpenSub(path.c_str(), 0)) {
        std::vector<std::uint8_t> e = r.ReadEntry(0);
        fuzzpic::Exercise(PicFromBlock_(e, nullptr));
    }
    std::vector<std::uint8_t> out;
    // The free function opens the path itself and fills out with entry 1. Its result is ignored.
    PicPackReadEntry_(path.c_str(), 1, out);
    return 0;
}
