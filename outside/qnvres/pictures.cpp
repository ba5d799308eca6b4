#include "pictures.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/codec.h"
#include "plat/files.h"

namespace outside {
namespace {

struct Held {
    OutsideBitmap bitmap{};
    std::vector<std::uint32_t> pixels;
};

std::mutex g_mutex;
std::map<std::string, std::unique_ptr<Held>>& Cache() {
    static std::map<std::string, std::unique_ptr<Held>> cache;
    return cache;
}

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

std::unique_ptr<Held> Decode(const std::string&) {
    return nullptr;
}

}  // namespace

std::string LibraryFolder() {
    Dl_info info{};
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
    auto bytes = plat::ReadWholeFile(path, 16u << 20);
    if (!bytes) return nullptr;
    return Keep(key, Decode(*bytes));
}

const OutsideBitmap* BitmapFromWad(const std::string&, const std::string&) {
    return nullptr;
}

const OutsideBitmap* FrameOf(const OutsideBitmap* strip, int n, int count) {
    if (!strip || count <= 0 || n < 0 || n >= count || strip->width < count) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string key = "frame:" + std::to_string(reinterpret_cast<std::uintptr_t>(strip)) + ":" +
                      std::to_string(n) + "/" + std::to_string(count);
    if (const OutsideBitmap* b = Cached(key)) return b;
    auto held = std::make_unique<Held>();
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

std::optional<std::string> TextFromWad(const std::string&, const std::string&) {
    return std::nullopt;
}

std::vector<std::string> WadNames(const std::string&) {
    return {};
}

int CopyOut(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::size_t n = plat::Big5CutLength(text, static_cast<std::size_t>(size) - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace outside
