// The stand-in avatar library: avatars put together from the layers of our avatar pack.
#include "outside/skorvi.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pictures.h"

// Exported calls use C linkage and default visibility so the loader can find them by their plain
// names.
#define SKORVI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// g_mutex guards g_folder and g_server. Pack, PackCodes, Description and Setting read g_folder
// without locking, so their callers hold the lock.
std::mutex g_mutex;
std::string g_folder;  // empty: the library's own folder
std::string g_server;

// The archive is always "avatar.wad" in the set folder, or in the library's folder while none is
// set.
std::string Pack() {
    return (g_folder.empty() ? outside::LibraryFolder() : g_folder) + "/avatar.wad";
}

// Layer codes of the pack: every "<six digits>.bmp" entry.
std::vector<int> PackCodes() {
    std::vector<int> codes;
    for (const std::string& name : outside::WadNames(Pack())) {
        // Only ten-character names of six digits plus ".bmp" count. "020003.bmp" gives code 20003,
        // while "020003m.bmp" (eleven characters) and ".txt" entries are skipped.
        if (name.size() != 10 || name.compare(6, 4, ".bmp") != 0) continue;
        bool digits = true;
        for (int i = 0; i < 6; ++i)
            digits = digits && name[i] >= '0' && name[i] <= '9';
        if (digits) codes.push_back(std::atoi(name.substr(0, 6).c_str()));
    }
    return codes;
}

// One layer of every kind in the pack, chosen by the player's number, the lowest kind first.
std::string Description(const char* freeid) {
    // The player number is read as decimal. A null or non-numeric id gives 0, so such players get
    // the first layer of each kind.
    unsigned long id = freeid ? std::strtoul(freeid, nullptr, 10) : 0;
    std::map<int, std::vector<int>> kinds;
    // A layer's kind is its code divided by 10000, so 20003 is kind 2. The map walks kinds in
    // rising order, and each kind holds at least one code, so the modulo below never divides by
    // zero.
    for (int code : PackCodes())
        kinds[code / 10000].push_back(code);
    std::string text;
    for (const auto& [kind, codes] : kinds) {
        char word[16];
        // The id picks by remainder: with three codes in a kind and id 7, codes[7 % 3] = codes[1].
        // Codes keep the archive's listing order, and "%06d" restores the leading zeros.
        std::snprintf(word, sizeof word, "%06d", codes[id % codes.size()]);
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// "frames=N" and "script=..." of the layer's description entry.
std::string Setting(int code, const char* key) {
    // Reads the entry "<code>.txt" and returns what follows "key=" on the first line that starts
    // with it. The result is empty when the entry or the key is missing.
    char entry[32];
    std::snprintf(entry, sizeof entry, "%06d.txt", code);
    auto text = outside::TextFromWad(Pack(), entry);
    if (!text) return {};
    std::string prefix = std::string(key) + "=";
    std::size_t at = 0;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(at, end - at);
        // Dropping a trailing carriage return lets CRLF text match as well.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
        // After the last line this steps one past the end of the text, which ends the loop.
        at = end + 1;
    }
    return {};
}

// The layer's frame count, or 0 when it gives none that an int holds.
int FrameCount(int code) {
    const std::string text = Setting(code, "frames");
    // errno is cleared so that ERANGE can only come from this strtol. Empty or non-numeric text
    // leaves end at the start and gives 0. Trailing characters are not checked, so "12x" gives 12.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || n <= 0 || n > INT_MAX) return 0;
    return static_cast<int>(n);
}

// The layer's place on the figure, "at=x,y" of its description entry; (0, 0) without one.
OutsidePoint Position(int code) {
    const std::string text = Setting(code, "at");
    const char* at = text.c_str();
    long v[2] = {};
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        errno = 0;
        // The first number must end exactly at ',' and the second at the end of the text. "10,-4"
        // gives (10, -4); "10;4" or "10,4x" give (0, 0).
        v[i] = std::strtol(at, &end, 10);
        if (end == at || errno == ERANGE || v[i] < INT_MIN || v[i] > INT_MAX ||
            *end != (i == 0 ? ',' : '\0'))
            return OutsidePoint{0, 0};
        // Steps past the comma to the second number.
        at = end + 1;
    }
    return OutsidePoint{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
}

std::string EntryName(int code, int part) {
    char name[32];
    // Part 0 is the plain entry; part 1 is the entry with "m" after the six digits.
    std::snprintf(name, sizeof name, part == 0 ? "%06d.bmp" : "%06dm.bmp", code);
    return name;
}

const OutsideBitmap* Layer(int code, int part, OutsidePoint* position, int* frameCount,
                           bool strip) {
    // Codes outside six digits, or parts other than 0 and 1, give null before the archive is read.
    if (code < 0 || code > 999999 || (part != 0 && part != 1)) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    const OutsideBitmap* bitmap = outside::BitmapFromWad(Pack(), EntryName(code, part));
    if (!bitmap) return nullptr;
    int frames = 1;
    if (strip) {
        frames = FrameCount(code);
        // In strip mode the layer needs a frame count from 1 up to the bitmap's width; otherwise
        // it gives null even though the picture exists. *frameCount is written only in this mode.
        if (frames <= 0 || frames > bitmap->width) return nullptr;
        if (frameCount) *frameCount = frames;
    }
    // The position is written whenever a pointer is given, as (0, 0) when the layer has no "at"
    // line.
    if (position) *position = Position(code);
    return bitmap;
}

int Script(int code, char* buffer, int size) {
    // A bad buffer gives -1 and is left untouched. A code with no picture gives -1 with an empty
    // buffer. Otherwise the result is the length of the script value, which is 0 when there is no
    // "script" line.
    if (!buffer || size <= 0) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!outside::BitmapFromWad(Pack(), EntryName(code, 0))) {
        buffer[0] = '\0';
        return -1;
    }
    return outside::CopyOut(Setting(code, "script"), buffer, size);
}

}  // namespace

SKORVI_EXPORT int SetPath(const char* folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The folder is kept as given, apart from trailing slashes. The result is 0 when the archive
    // yields no entry names, but the folder stays set.
    g_folder = folder ? folder : "";
    while (g_folder.size() > 1 && g_folder.back() == '/')
        g_folder.pop_back();
    return outside::WadNames(Pack()).empty() ? 0 : 1;
}

SKORVI_EXPORT int SetAvatarServAddr(const char* address, int) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_server = address ? address : "";
    return 1;
}

SKORVI_EXPORT int IsAvatarEnabled(void) {
    return 1;
}

SKORVI_EXPORT int GetAvatarLayer(int code) {
    // Uses the same kind rule as Description; negative codes give -1.
    return code < 0 ? -1 : code / 10000;
}

SKORVI_EXPORT int GetAvatarList(const char* freeid, char* buffer, int size, int) {
    // The result is 1 even when the pack is empty, with the id alone in the text. Otherwise the id
    // comes first and then one code per kind, for example "7 020001 030002".
    if (!freeid || !buffer || size <= 0) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string description = Description(freeid);
    std::string text = freeid;
    if (!description.empty()) text += " " + description;
    outside::CopyOut(text, buffer, size);
    return 1;
}

SKORVI_EXPORT int GetAvatarListPost(const char* freeid, char* buffer, int size, uint32_t, uint32_t,
                                    int reserved) {
    return GetAvatarList(freeid, buffer, size, reserved);
}

// Counts the codes of the description, one per kind: spaces plus one. The id that GetAvatarList
// puts in front is not counted. A null id counts as player 0.
SKORVI_EXPORT int GetAvatarCount(const char* freeid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string d = Description(freeid);
    if (d.empty()) return 0;
    int n = 1;
    for (char c : d)
        n += c == ' ';
    return n;
}

SKORVI_EXPORT int GetAvatarScript(int code, char* buffer, int size, int) {
    return Script(code, buffer, size);
}

SKORVI_EXPORT int GetAvatarScript0(int code, char* buffer, int size) {
    return Script(code, buffer, size);
}

// Both the Orig and the plain calls read the same pack entry; the trailing int is ignored.
SKORVI_EXPORT const OutsideBitmap* GetAvatarOrigBmp(int code, int part, OutsidePoint* position,
                                                    int) {
    return Layer(code, part, position, nullptr, false);
}

SKORVI_EXPORT const OutsideBitmap* GetAvatarOrigBmpSet(int code, int part, OutsidePoint* position,
                                                       int* frameCount, int) {
    return Layer(code, part, position, frameCount, true);
}

SKORVI_EXPORT const OutsideBitmap* GetAvatarBmp(int code, int part, OutsidePoint* position, int) {
    return Layer(code, part, position, nullptr, false);
}

SKORVI_EXPORT const OutsideBitmap* GetAvatarBmpSet(int code, int part, OutsidePoint* position,
                                                   int* frameCount, int) {
    return Layer(code, part, position, frameCount, true);
}
