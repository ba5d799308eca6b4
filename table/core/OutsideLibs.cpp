/*
 * Loads the resource and avatar libraries from candidate paths and binds each library's exports by
 * name into a function table ordered like its name list; both are kept as globals. Once the avatar
 * library is bound, five of its functions are cached as typed pointers in g_Avatar. Avatar() hands
 * these out, and they are cleared before the library unloads. BoundAvatarLibrary turns those
 * pointers into the AvatarLibrary calls the seats make, copying each bitmap into a table-owned
 * PicBitmap. Until LoadAvatarLibrary succeeds, those calls report failure or an empty script.
 */
#include "OutsideLibs.h"

#include <cstring>

#include "picture/text.h"
#include "plat/trace.h"
#include "ui/geometry.h"

namespace {

constexpr const char* kResNames[] = {
    "resInitResPath",      "resSetResPath",     "resGetRawResList", "resSetResName",
    "resLoadCharBmp",      "resGetCharList",    "resGetCharBmp",    "resCheckCharBmp",
    "resGetMedalBmp",      "resGetMedalName",   "resGetMedalDesc",  "resGetMedalList",
    "resGetGuildBmp",      "resGetBigGuildBmp", "resGetGuildName",  "resCheckGuildBmp",
    "resCheckBigGuildBmp", "resGetClothBmp",    "resCheckClothBmp", "resGetClothName",
    "resLoadFileBmp",      "resLoadFileBmpN",   "resGetFileText",   "resLoadFileIcon",
    "resLoadFileCursor",   "resGetBigHead",     "resGetCurHead",
};
constexpr const char* kResOptional[] = {"resSetResName"};

constexpr const char* kAvatarNames[] = {
    "SetPath",          "SetAvatarServAddr", "IsAvatarEnabled",     "GetAvatarLayer",
    "GetAvatarList",    "GetAvatarListPost", "GetAvatarCount",      "GetAvatarScript",
    "GetAvatarScript0", "GetAvatarOrigBmp",  "GetAvatarOrigBmpSet", "GetAvatarBmp",
    "GetAvatarBmpSet",
};

OutsideLibrary g_ResLibrary;
OutsideLibrary g_AvatarLibrary;
AvatarFunctions g_Avatar;

// Returns the position of name in kAvatarNames, which is also its slot in the avatar function
// table, because Bind keeps the list's order.
std::size_t IndexOf(const char* name) {
    for (std::size_t i = 0; i < std::size(kAvatarNames); ++i)
        if (std::strcmp(kAvatarNames[i], name) == 0) return i;
    return 0;
}

// Reinterprets the bound void* as Fn, which the callers take from the AvatarFunctions member, so
// each cached pointer gets its own signature.
template <typename Fn>
Fn Bound(const char* name) {
    return reinterpret_cast<Fn>(g_AvatarLibrary.Function(IndexOf(name)));
}

}  // namespace

bool OutsideLibrary::Load(std::span<const char* const> candidates,
                          std::span<const char* const> names,
                          std::span<const char* const> optional) {
    // A library that is already held returns at once, without rebinding to the names passed this
    // time.
    if (lib_) return true;
    for (const char* candidate : candidates) {
        // A candidate that fails to load is traced with the platform's error text and skipped.
        lib_ = plat::DynLib::Load(candidate);
        if (!lib_) {
            plat::Trace("outside library %s: %s", candidate, plat::DynLib::LastError().c_str());
            continue;
        }
        if (Bind(names, optional)) return true;
        // A library that loads but lacks a required export is released before the next candidate
        // is tried, so lib_ is null when every candidate fails.
        Free();
    }
    return false;
}

bool OutsideLibrary::Bind(std::span<const char* const> names,
                          std::span<const char* const> optional) {
    // Emptied first, so functions_ never mixes entries from an earlier bind.
    functions_.clear();
    for (const char* name : names) {
        void* f = lib_->Symbol(name);
        bool may_miss = false;
        // The optional list is scanned for each name; an empty list makes every name required.
        for (const char* o : optional)
            may_miss = may_miss || std::strcmp(o, name) == 0;
        if (!f && !may_miss) {
            plat::Trace("outside library %s lacks %s", lib_->path().c_str(), name);
            // Cleared on failure, so no half-bound table is left behind.
            functions_.clear();
            return false;
        }
        // A missing optional export is still pushed as null, which keeps indexes in step with
        // names. If resSetResName (index 3) is absent, resLoadCharBmp stays at index 4.
        functions_.push_back(f);
    }
    return true;
}

void OutsideLibrary::Free() {
    // The function pointers are dropped before the library is unloaded.
    functions_.clear();
    lib_.reset();
}

std::span<const char* const> ResLibraryNames() {
    return kResNames;
}
std::span<const char* const> AvatarLibraryNames() {
    return kAvatarNames;
}

bool LoadResLibrary() {
    const char* const candidates[] = {kResLibraryFirst, kResLibrarySecond};
    return g_ResLibrary.Load(candidates, kResNames, kResOptional);
}

bool LoadAvatarLibrary() {
    const char* const candidates[] = {kAvatarLibraryFirst, kAvatarLibrarySecond};
    // No name is optional here, so after a successful load every pointer cached below is non-null.
    if (!g_AvatarLibrary.Load(candidates, kAvatarNames, {})) return false;
    g_Avatar.GetAvatarListPost = Bound<decltype(g_Avatar.GetAvatarListPost)>("GetAvatarListPost");
    g_Avatar.GetAvatarList = Bound<decltype(g_Avatar.GetAvatarList)>("GetAvatarList");
    g_Avatar.GetAvatarOrigBmp = Bound<decltype(g_Avatar.GetAvatarOrigBmp)>("GetAvatarOrigBmp");
    g_Avatar.GetAvatarOrigBmpSet =
        Bound<decltype(g_Avatar.GetAvatarOrigBmpSet)>("GetAvatarOrigBmpSet");
    g_Avatar.GetAvatarScript = Bound<decltype(g_Avatar.GetAvatarScript)>("GetAvatarScript");
    return true;
}

void FreeResLibrary() {
    g_ResLibrary.Free();
}

void FreeAvatarLibrary() {
    // The cached pointers are cleared before unloading, so Avatar() never hands out addresses into
    // a freed library.
    g_Avatar = AvatarFunctions{};
    g_AvatarLibrary.Free();
}

const AvatarFunctions& Avatar() {
    return g_Avatar;
}

namespace {

// Bitmaps larger than this on a side are no avatar layer.
constexpr int kMaxLayerSide = 4096;

// Copies a bitmap the library handed out; false for none or one that is not whole.
bool CopyLayer(const OutsideBitmap* from, PicBitmap& to) {
    // Rejects null or empty bitmaps and any side over 4096, so a copy holds at most 16,777,216
    // pixels; the count is computed in size_t.
    if (!from || !from->pixels || from->width <= 0 || from->height <= 0 ||
        from->width > kMaxLayerSide || from->height > kMaxLayerSide)
        return false;
    to.width = from->width;
    to.height = from->height;
    // The pixels are copied, so the bitmap belongs to the table once the call returns.
    to.pixels.assign(from->pixels,
                     from->pixels + static_cast<std::size_t>(from->width) * from->height);
    return true;
}

class BoundAvatarLibrary final : public AvatarLibrary {
public:
    bool GetAvatarOrigBmp(int code, int part, PicBitmap& bitmap, Point& position) override {
        if (!g_Avatar.GetAvatarOrigBmp) return false;
        OutsidePoint at{};
        // position is written only after a successful copy; on failure the caller's value is left
        // untouched.
        if (!CopyLayer(g_Avatar.GetAvatarOrigBmp(code, part, &at, 0), bitmap)) return false;
        position = Point{at.x, at.y};
        return true;
    }
    bool GetAvatarOrigBmpSet(int code, int part, PicBitmap& bitmap, Point& position,
                             int& frameCount) override {
        if (!g_Avatar.GetAvatarOrigBmpSet) return false;
        OutsidePoint at{};
        // frames starts at 0, and that is what frameCount receives if the library writes nothing
        // to it.
        int frames = 0;
        if (!CopyLayer(g_Avatar.GetAvatarOrigBmpSet(code, part, &at, &frames, 0), bitmap))
            return false;
        position = Point{at.x, at.y};
        frameCount = frames;
        return true;
    }
    void GetAvatarScript(int code, char* buffer, int size) override {
        if (!buffer || size <= 0) return;
        // Emptied first, so a missing function, or a library that writes nothing, leaves an empty
        // text.
        buffer[0] = '\0';
        if (g_Avatar.GetAvatarScript) g_Avatar.GetAvatarScript(code, buffer, size, 0);
        // The last byte is forced to a terminator, cutting a text that filled the whole buffer.
        buffer[size - 1] = '\0';
    }
};

}  // namespace

AvatarLibrary& BoundAvatars() {
    // A single instance, made on the first call and shared by every caller.
    static BoundAvatarLibrary library;
    return library;
}
