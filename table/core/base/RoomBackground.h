// The felt of each room: the background archive and the picture a room gets by the prefix of
// its name.
#pragma once
#include <string_view>
#include <vector>

inline constexpr const char* kBackgroundArchive = "resource\\back.wad";

// The background picture of a room, chosen by the prefix of its name (CP950 bytes).
const char* BackgroundForRoom(std::string_view roomName);
// Every background a room can get, once each.
std::vector<const char*> RoomBackgrounds();
