// Picture packages: the raising readers, the in-memory package and the entry copies (which
// fall back to offset-table packs).
#include "fuzz_common.h"
#include "picture/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzpic::Scratch(".pak");
    if (!fuzzpic::WriteScratch(path, data, size)) return 0;
    // These readers signal failure by throwing C strings. A throw here ends the whole reader pass,
    // not the run.
    try {
        CReadPic16MPak2_ r;
        r.Open_(path.c_str());
        for (long i = 0; i < r.Count() && i < 16; ++i) {
            // The inner try lets a bad entry skip only itself, so the loop goes on to the next
            // index.
            try {
                auto e = r.Load_(i);
                e->ConvertTo555_();
                fuzzpic::Exercise(PicFromBlock_(e->PictureBytes(), nullptr));
            } catch (const char*) {
            }
        }
        // This lookup runs once after the loop, with fixed arguments, still inside the outer try.
        r.FindID_(1, 0);
    } catch (const char*) {
    }
    try {
        CPic16MPak2_ all;
        all.Initial_(path.c_str(), 1, true);
    } catch (const char*) {
    }
    // Indices 0 to 2 go through both entry copies and each result is exercised. No try surrounds
    // these, so a thrown C string here would end the run.
    for (long i = 0; i < 3; ++i) {
        fuzzpic::Exercise(CObj3E_::New_(path.c_str(), i));
        fuzzpic::Exercise(CObj3E_::New555_(path.c_str(), 0, i));
    }
    return 0;
}
