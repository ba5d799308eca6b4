// The zone's outside libraries: the resource library QnvRes and the avatar library Skorvi,
// loaded at the start-up step RESOURCE and freed when the frame goes.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "AvatarCtrl.h"
#include "outside/skorvi.h"
#include "plat/dynlib.h"

inline constexpr const char* kResLibraryFirst = "..\\QnvRes.dll";
inline constexpr const char* kResLibrarySecond = "QnvRes.dll";
inline constexpr const char* kAvatarLibraryFirst = "..\\Skorvi.dll";
inline constexpr const char* kAvatarLibrarySecond = "Skorvi.dll";

// One outside library and its functions, bound by name in a fixed order.
class OutsideLibrary {
public:
    // Loads the first candidate and binds it; when that does not end bound, the second. A
    // relative candidate is taken from the program's folder. A held library counts as loaded.
    bool Load(std::span<const char* const> candidates, std::span<const char* const> names,
              std::span<const char* const> optional);
    void Free();
    bool IsLoaded() const { return lib_ != nullptr; }
    // The function bound for names[i]; null for a missing optional one.
    void* Function(std::size_t i) const { return i < functions_.size() ? functions_[i] : nullptr; }

private:
    bool Bind(std::span<const char* const> names, std::span<const char* const> optional);

    std::unique_ptr<plat::DynLib> lib_;
    std::vector<void*> functions_;
};

// The names each library must have, in the order they are looked up.
std::span<const char* const> ResLibraryNames();
std::span<const char* const> AvatarLibraryNames();

bool LoadResLibrary();
bool LoadAvatarLibrary();
void FreeResLibrary();
void FreeAvatarLibrary();

// The avatar calls the table makes; all null while the library is not loaded.
struct AvatarFunctions {
    decltype(&::GetAvatarListPost) GetAvatarListPost = nullptr;
    decltype(&::GetAvatarList) GetAvatarList = nullptr;
    decltype(&::GetAvatarOrigBmp) GetAvatarOrigBmp = nullptr;
    decltype(&::GetAvatarOrigBmpSet) GetAvatarOrigBmpSet = nullptr;
    decltype(&::GetAvatarScript) GetAvatarScript = nullptr;
};
const AvatarFunctions& Avatar();
// The bound avatar library as the seats' avatars ask for it (nothing while it is not loaded).
AvatarLibrary& BoundAvatars();
