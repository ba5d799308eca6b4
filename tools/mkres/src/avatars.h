// The avatar pack that the stand-in avatar library serves: the layers of a figure drawn by code,
// each a colour picture, a mask and a text entry with its place on the figure ("at=x,y"); the
// strips of frames also give their frame count and frame script.
#pragma once
#include <string>

#include "pack_files.h"

namespace mkres {

// The pack's entries.
PackFiles AvatarPack();
// Writes "avatar.wad" into the folder of the avatar library (the lobby's folder).
bool WriteAvatarPack(const std::string& folder);

}  // namespace mkres
