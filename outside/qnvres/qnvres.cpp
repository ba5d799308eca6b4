// The stand-in resource library: the files of the hall's resource folder. Our hall has no
// characters, medals, guilds, clothes or heads, so those lookups find nothing.
#include "outside/qnvres.h"

#include <mutex>
#include <string>

#include "pictures.h"
#include "plat/files.h"

// Exported calls use C linkage and default visibility so the loader can find them by their plain
// names.
#define QNVRES_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// g_mutex guards g_folder and g_name, which the exported setters write from any thread.
std::mutex g_mutex;
std::string g_folder;
std::string g_name;

// The folder set by resInitResPath or resSetResPath, or the library's own folder while none is set
// or after a null folder. It is read again on each call, so a later setter takes effect at once.
std::string Folder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folder.empty() ? outside::LibraryFolder() : g_folder;
}

// A file of the resource folder; names that would leave it are refused.
std::string FileOf(const char* name) {
    // A null or empty name gives an empty path, which every caller treats as not found.
    if (!name || !*name) return {};
    std::string n = plat::NormalizePath(name);
    // Refuses absolute names and any ".." step: a name that is "..", starts with "../", holds
    // "/../" or ends with "/..". For example "pics/../../x" is refused because it holds "/../".
    if (n[0] == '/' || n == ".." || n.rfind("../", 0) == 0 || n.find("/../") != std::string::npos ||
        (n.size() >= 3 && n.compare(n.size() - 3, 3, "/..") == 0))
        return {};
    // The checked name is joined under the folder and resolved.
    return plat::ResolvePath(Folder() + "/" + n);
}

int SetFolder(const char* folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A null folder clears the setting, which brings back the library's folder. Trailing slashes
    // are trimmed but a lone "/" is kept, so "res//" becomes "res".
    g_folder = folder ? plat::NormalizePath(folder) : "";
    while (g_folder.size() > 1 && g_folder.back() == '/')
        g_folder.pop_back();
    // Both setters report success whether or not the folder exists.
    return 1;
}

// Empties the caller's buffer through CopyOut and reports no results, for the lookups that have
// nothing here.
int Nothing(char* buffer, int size) {
    outside::CopyOut("", buffer, size);
    return 0;
}

}  // namespace

QNVRES_EXPORT int resInitResPath(const char* folder) {
    return SetFolder(folder);
}
QNVRES_EXPORT int resSetResPath(const char* folder) {
    return SetFolder(folder);
}

// Joins the folder's file names with single spaces. The return is the number of names found, even
// when CopyOut cut the text to fit the buffer.
QNVRES_EXPORT int resGetRawResList(char* buffer, int size) {
    std::string text;
    int count = 0;
    for (const std::string& name : plat::ListFiles(Folder() + "/*")) {
        if (!text.empty()) text += ' ';
        text += name;
        ++count;
    }
    outside::CopyOut(text, buffer, size);
    return count;
}

QNVRES_EXPORT int resSetResName(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_name = name ? name : "";
    return 1;
}

QNVRES_EXPORT int resLoadCharBmp(int) {
    return 0;
}
QNVRES_EXPORT int resGetCharList(char* buffer, int size) {
    return Nothing(buffer, size);
}
QNVRES_EXPORT const OutsideBitmap* resGetCharBmp(int, int) {
    return nullptr;
}
QNVRES_EXPORT int resCheckCharBmp(int) {
    return 0;
}
QNVRES_EXPORT const OutsideBitmap* resGetMedalBmp(int) {
    return nullptr;
}
QNVRES_EXPORT int resGetMedalName(int, char* buffer, int size) {
    return Nothing(buffer, size);
}
QNVRES_EXPORT int resGetMedalDesc(int, char* buffer, int size) {
    return Nothing(buffer, size);
}
QNVRES_EXPORT int resGetMedalList(char* buffer, int size) {
    return Nothing(buffer, size);
}
QNVRES_EXPORT const OutsideBitmap* resGetGuildBmp(int) {
    return nullptr;
}
QNVRES_EXPORT const OutsideBitmap* resGetBigGuildBmp(int) {
    return nullptr;
}
QNVRES_EXPORT int resGetGuildName(int, char* buffer, int size) {
    return Nothing(buffer, size);
}
QNVRES_EXPORT int resCheckGuildBmp(int) {
    return 0;
}
QNVRES_EXPORT int resCheckBigGuildBmp(int) {
    return 0;
}
QNVRES_EXPORT const OutsideBitmap* resGetClothBmp(int, int) {
    return nullptr;
}
QNVRES_EXPORT int resCheckClothBmp(int) {
    return 0;
}
QNVRES_EXPORT int resGetClothName(int, char* buffer, int size) {
    return Nothing(buffer, size);
}

// Names refused by FileOf give null without touching the file system.
QNVRES_EXPORT const OutsideBitmap* resLoadFileBmp(const char* name) {
    std::string path = FileOf(name);
    return path.empty() ? nullptr : outside::BitmapFromFile(path);
}
// A failed load hands a null strip to FrameOf.
QNVRES_EXPORT const OutsideBitmap* resLoadFileBmpN(const char* name, int n, int count) {
    return outside::FrameOf(resLoadFileBmp(name), n, count);
}
QNVRES_EXPORT int resGetFileText(const char* name, char* buffer, int size) {
    std::string path = FileOf(name);
    // The file is read with a limit of 1u << 20 bytes (1 MiB). On failure the buffer is emptied
    // and -1 returned; on success the result is the length CopyOut reports.
    auto text = path.empty() ? std::nullopt : plat::ReadWholeFile(path, 1u << 20);
    if (!text) {
        Nothing(buffer, size);
        return -1;
    }
    return outside::CopyOut(*text, buffer, size);
}
// Icons and cursors are loaded as ordinary BMP files from the same folder.
QNVRES_EXPORT const OutsideBitmap* resLoadFileIcon(const char* name) {
    return resLoadFileBmp(name);
}
QNVRES_EXPORT const OutsideBitmap* resLoadFileCursor(const char* name) {
    return resLoadFileBmp(name);
}
QNVRES_EXPORT const OutsideBitmap* resGetBigHead(int) {
    return nullptr;
}
QNVRES_EXPORT const OutsideBitmap* resGetCurHead(int) {
    return nullptr;
}
