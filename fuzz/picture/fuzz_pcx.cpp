// PCX files from memory and from a file.
#include <vector>

#include "fuzz_common.h"
#include "picture/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzpic::Scratch(".pcx");
    PcxReader r;
    std::vector<std::uint32_t> px;
    // Every input reaches the memory reader. Pixels are read only if the open was accepted.
    if (r.OpenMemory({data, size})) r.ReadBgra(px);
    // Only inputs under 4096 bytes take the file path, reusing the same reader.
    if (size < 4096 && fuzzpic::WriteScratch(path, data, size) && r.Open(path.c_str())) {
        std::vector<std::uint8_t> planes;
        r.Decode(planes);
    }
    return 0;
}
