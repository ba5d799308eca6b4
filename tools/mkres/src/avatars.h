// The avatar pack that the stand-in avatar library serves: layers of a cartoon face drawn by
// code, each a colour picture and a mask, some of them strips of frames with a frame script.
#pragma once
#include <string>

namespace mkres {

// Writes "avatar.wad" into the folder of the avatar library (the lobby's folder).
bool WriteAvatarPack(const std::string& folder);

}  // namespace mkres
