// Removing files and folder trees without ever following a symbolic link, for clean-ups that
// must stay inside the folder they are given. Paths take the Windows spelling as in files.h
// (no case-insensitive fallback: only what is spelt is removed).
#pragma once
#include <string_view>

namespace plat {

// Removes path when it is a regular file; a link, folder or anything else stays.
bool RemoveRegularFile(std::string_view path);

// Removes the folder path with everything in it. Symbolic links inside are removed as links;
// their targets are never touched. A path that is itself a link, or no folder, is left alone.
// True when the folder is gone afterwards; anything that cannot be removed stays, and then the
// folder does too.
bool RemoveFolderTree(std::string_view path);

}  // namespace plat
