// Shared by the picture fuzz targets: a scratch file per process and a drawing check that
// every accepted picture can be drawn, converted, exported and masked within its bounds.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "picture/blit.h"
#include "picture/fileio.h"
#include "picture/rle.h"

namespace fuzzpic {

// The scratch file of this process, named with ext. It lives in memory: rewriting a disk file
// for every input costs more than the reading under test (truncation may even wait for the
// disk), and an in-memory file leaves nothing behind.
inline std::string Scratch(const char* ext) {
    static bool quiet = [] {
        ErrorLogSetPaths("", "");  // nothing may be written into the working folder
        return true;
    }();
    (void)quiet;
    static const int memory = ::memfd_create("qnvfuzz", 0);
    if (memory >= 0) return "/proc/self/fd/" + std::to_string(memory);
    return "/tmp/qnvfuzz_" + std::to_string(::getpid()) + ext;
}

inline bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Draws the picture at several places, alphas and flags into a small buffer, and exercises
// the other per-kind operations.
inline void Exercise(SPic16_* pic) {
    if (!pic) return;
    static std::vector<std::uint16_t> buf(64 * 48);
    const int flags[] = {0, 1, 2, 3};
    const int alphas[] = {255, 128, 31};
    int w = PicWidth_(pic), h = PicHeight_(pic);
    for (int f : flags)
        for (int a : alphas) {
            PicDrawClipped_(pic, buf.data(), 128, 64, 48, 1, 1, 0, 0, w, h, a, f);  // whole
            PicDrawClipped_(pic, buf.data(), 128, 64, 48, -3, -2, 0, 0, w, h, a, f);
            PicDrawClipped_(pic, buf.data(), 128, 64, 48, 10, 7, w / 3, h / 2, w, h, a, f);
        }
    // Export and mask only pictures of modest size: a fill block names up to 2^25 pixels in a
    // few bytes, and the work for it would swamp every other input.
    if (static_cast<std::size_t>(w) * h <= 4096) {
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4 + 4);
        PicExportBGRA32_(pic, 1, bgra.data(), w * 4);
    }
    if (static_cast<std::size_t>(w) * h <= 65536) {
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(PicMaskSize_(pic)) + 1);
        PicMakeMask_(pic, mask.data(), 16);
    }
    PicConvertTo555_(pic);
    PicConvertTo565_(pic);
    PicFree_(pic);
}

}  // namespace fuzzpic
