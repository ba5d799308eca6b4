// The avatar pack that the stand-in avatar library serves: the layers of a figure drawn by code,
// each a colour picture, a mask and a text entry with its place on the figure ("at=x,y"); the
// strips of frames also give their frame count and frame script.
#pragma once
#include <string>
#include <vector>

#include "pack_files.h"
#include "picture/text.h"

namespace mkres {

// The pack's entries.
PackFiles AvatarPack();

// A layer of the pack as the avatar library serves it: its pictures (0x00RRGGBB; the mask's
// blue channel is the alpha), its place on the figure, and for a strip its frame count and
// frame script.
struct AvatarLayerData {
    int code = 0;
    PicBitmap picture, mask;
    int x = 0, y = 0;
    int frames = 0;
    std::string script;
};
std::vector<AvatarLayerData> AvatarPackLayers();
// Writes "avatar.wad" into the folder of the avatar library (the lobby's folder).
bool WriteAvatarPack(const std::string& folder);

}  // namespace mkres
