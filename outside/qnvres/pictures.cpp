/*
 * Decodes BMP images from files or archive entries into 0x00RRGGBB pixels and keeps each result in
 * one map guarded by g_mutex, under a key that starts with "file:", "wad:" or "frame:". Each
 * public call checks the map first, then builds the bitmap. A failed build stores nothing, so it
 * is tried again on the next call. Archives stay open per path through OpenWad until their file
 * changes. FrameOf cuts an already-held strip into equal frames.
 */
#include "pictures.h"

#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "picture/bmp.h"
#include "picture/wad.h"
#include "plat/codec.h"
#include "plat/files.h"

namespace outside {
namespace {

// The vector owns the pixels, and bitmap.pixels points into it once Keep has stored the finished
// Held.
struct Held {
    OutsideBitmap bitmap{};
    std::vector<std::uint32_t> pixels;
};

std::mutex g_mutex;
std::map<std::string, std::unique_ptr<Held>>& Cache() {
    static std::map<std::string, std::unique_ptr<Held>> cache;
    return cache;
}

// Sets the pointer only after the vector is final. Moving the unique_ptr into the map does not
// move the Held, so the returned pointer stays valid.
const OutsideBitmap* Keep(const std::string& key, std::unique_ptr<Held> held) {
    if (!held) return nullptr;
    held->bitmap.pixels = held->pixels.data();
    const OutsideBitmap* out = &held->bitmap;
    Cache()[key] = std::move(held);
    return out;
}

const OutsideBitmap* Cached(const std::string& key) {
    auto it = Cache().find(key);
    return it == Cache().end() ? nullptr : &it->second->bitmap;
}

// An 8-bit (palette) or 24-bit BMP image into 0x00RRGGBB pixels.
std::unique_ptr<Held> Decode(std::span<const std::uint8_t> image) {
    BmpMemory m;
    if (!BmpParseMemory(image, m)) return nullptr;
    auto held = std::make_unique<Held>();
    held->bitmap.width = m.width;
    held->bitmap.height = m.height;
    held->pixels.resize(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
    auto bgr = [](const std::uint8_t* p) {
        // BMP bytes come blue, green, red: the bytes 0x10 0x20 0x30 give 0x00302010.
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
               p[0];
    };
    for (int y = 0; y < m.height; ++y) {
        const std::uint8_t* row = m.Row(y);
        std::uint32_t* out = &held->pixels[static_cast<std::size_t>(y) * m.width];
        for (int x = 0; x < m.width; ++x) {
            // Palette entries are 4 bytes apart. An index at or past palette_count becomes 0
            // (black) instead of a read past the palette.
            if (m.bits == 24)
                out[x] = bgr(row + 3 * x);
            else
                out[x] = row[x] < m.palette_count ? bgr(m.palette + 4 * row[x]) : 0;
        }
    }
    return held;
}

// An archive kept open, and the file it was opened from.
struct OpenArchive {
    std::unique_ptr<WadFile> file;
    struct stat seen {};
};

bool SameFile(const struct stat& a, const struct stat& b) {
    // Device, inode, size and both times to the nanosecond: a file that was replaced or rewritten
    // fails the comparison and is opened again.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The archive at path, kept open while the file stays the same: the avatar layers ask for one
// entry at a time, and each open reads the archive's directory. Null when it cannot be opened.
// Call with g_mutex held.
WadFile* OpenWad(const std::string& path) {
    static std::map<std::string, OpenArchive> open;
    struct stat now {};
    // A path that can no longer be found drops its kept archive.
    if (::stat(path.c_str(), &now) != 0) {
        open.erase(path);
        return nullptr;
    }
    OpenArchive& kept = open[path];
    if (kept.file && SameFile(kept.seen, now)) return kept.file.get();
    kept.file = std::make_unique<WadFile>();
    kept.seen = now;
    // The entry made by open[path] is erased on failure, so no empty archive stays kept.
    if (kept.file->Open(path.c_str())) return kept.file.get();
    open.erase(path);
    return nullptr;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

std::string LibraryFolder() {
    Dl_info info{};
    // dladdr on a function of this code gives the file it was loaded from. Its folder is
    // everything before the last slash, and ProgramFolder is the fallback when there is no name or
    // no slash.
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return plat::ProgramFolder();
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? plat::ProgramFolder() : path.substr(0, slash);
}

const OutsideBitmap* BitmapFromFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string key = "file:" + path;
    if (const OutsideBitmap* b = Cached(key)) return b;
    // The limit passed is 16u << 20, which is 16 MiB.
    auto bytes = plat::ReadWholeFile(path, 16u << 20);
    if (!bytes) return nullptr;
    return Keep(key, Decode(Bytes(*bytes)));
}

const OutsideBitmap* BitmapFromWad(const std::string& wad, const std::string& entry) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string key = "wad:" + wad + ":" + entry;
    if (const OutsideBitmap* b = Cached(key)) return b;
    WadFile* file = OpenWad(wad);
    if (!file) return nullptr;
    int size = file->SizeOf(entry.c_str());
    std::uint8_t* raw = size > 0 ? file->ReadRaw(entry.c_str()) : nullptr;
    if (!raw) return nullptr;
    return Keep(key, Decode({raw, static_cast<std::size_t>(size)}));
}

const OutsideBitmap* FrameOf(const OutsideBitmap* strip, int n, int count) {
    // A width of at least count makes each frame at least one pixel wide.
    if (!strip || count <= 0 || n < 0 || n >= count || strip->width < count) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string key = "frame:" + std::to_string(reinterpret_cast<std::uintptr_t>(strip)) + ":" +
                      std::to_string(n) + "/" + std::to_string(count);
    if (const OutsideBitmap* b = Cached(key)) return b;
    auto held = std::make_unique<Held>();
    // The remainder columns are left out: a 100-pixel strip in 3 frames gives w = 33, frame 2
    // takes columns 66 to 98, and column 99 is used by no frame.
    int w = strip->width / count;
    held->bitmap.width = w;
    held->bitmap.height = strip->height;
    held->pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(strip->height));
    for (int y = 0; y < strip->height; ++y)
        for (int x = 0; x < w; ++x)
            held->pixels[static_cast<std::size_t>(y) * w + x] =
                strip->pixels[static_cast<std::size_t>(y) * strip->width + n * w + x];
    return Keep(key, std::move(held));
}

std::optional<std::string> TextFromWad(const std::string& wad, const std::string& entry) {
    std::lock_guard<std::mutex> lock(g_mutex);
    WadFile* file = OpenWad(wad);
    if (!file) return std::nullopt;
    const char* text = file->ReadText(entry.c_str());
    if (!text) return std::nullopt;
    // Copied while the lock is held, before another call can reopen and replace this archive.
    return std::string(text);
}

std::vector<std::string> WadNames(const std::string& wad) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> names;
    WadFile* file = OpenWad(wad);
    if (!file) return names;
    for (std::uint32_t i = 0; i < file->Count(); ++i)
        names.emplace_back(file->Entries()[i].name, strnlen(file->Entries()[i].name, 256));
    return names;
}

int CopyOut(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // One byte is kept for the zero: with size 5, "abcdef" becomes "abcd" and 4 is returned, or
    // fewer bytes when a two-byte character would be split.
    std::size_t n = plat::Big5CutLength(text, static_cast<std::size_t>(size) - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace outside
