// .wad archives from arbitrary bytes.
#include <cstring>

#include "fuzz_common.h"
#include "picture/wad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzpic::Scratch(".wad");
    if (!fuzzpic::WriteScratch(path, data, size)) return 0;
    WadFile w;
    // An archive that fails to open ends the run.
    if (!w.Open(path.c_str())) return 0;
    // At most 64 entries are visited, whatever count the directory gives.
    for (std::uint32_t i = 0; i < w.Count() && i < 64; ++i) {
        char name[256];
        // Every lookup below goes by name, copied into a local 256-byte buffer.
        std::memcpy(name, w.Entries()[i].name, sizeof name);
        int n = w.SizeOf(name);
        std::uint8_t* raw = w.ReadRaw(name);
        if (raw && n > 0) {
            // Touching the last byte checks that the raw block holds as many bytes as SizeOf
            // reported. The volatile keeps the read.
            volatile std::uint8_t sink = raw[n - 1];
            (void)sink;
        }
        char* text = w.ReadText(name);
        if (text) {
            // strlen walks to the terminator, so the text must end in a NUL within its block.
            volatile std::size_t len = std::strlen(text);
            (void)len;
        }
        std::uint32_t a, m;
        w.GetTimes(name, &a, &m);
    }
    return 0;
}
