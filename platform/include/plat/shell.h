// Handing things to the desktop, in place of the shell's "open" verb.
#pragma once
#include <string_view>

namespace plat {

// Opens a folder in the desktop's file manager (xdg-open), without waiting and without a shell
// command line. False when it could not be started.
bool OpenFolderInDesktop(std::string_view folder);

}  // namespace plat
