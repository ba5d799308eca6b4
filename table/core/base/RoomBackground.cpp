/*
 * Picks a room's background picture by matching the start of the room name against a fixed,
 * ordered table of prefixes, with a default when none matches. It also lists the distinct pictures
 * the table and the default can yield.
 */
#include "RoomBackground.h"

#include <cstring>

namespace {

struct RoomBackgroundRow {
    const char* prefix;
    const char* picture;
};

// First match wins; the prefixes are compared as CP950 bytes.
constexpr RoomBackgroundRow kBackgrounds[] = {
    {"豪賭區", "resource//bg_gamble.bmp"},    {"公會區", "resource//bg_guild.bmp"},
    {"特訓區", "resource//bg_train.bmp"},     {"高手區", "resource//bg_expert.bmp"},
    {"休閒區", "resource//bg_try.bmp"},       {"試玩區", "resource//bg_try.bmp"},
    {"名人區", "resource//bg_celebrity.bmp"}, {"切磋區", "resource//bg_contest.bmp"},
    {"情人區", "resource//bg_contest.bmp"},   {"回饋區", "resource//bg_event.bmp"},
    {"活動區", "resource//bg_event.bmp"},     {"福委區", "resource//bg_weal.bmp"},
    {"彩金區", "resource//bg_jackpot.bmp"},   {"免費區", "resource//bg_free.bmp"},
    {"超人區", "resource//bg_superman.bmp"},
};
constexpr const char* kDefaultBackground = "resource//bg_event.bmp";

}  // namespace

// Rows are tried in table order and the first prefix that starts the name wins. The comparison is
// byte for byte, so the name must be in the same encoding as the prefixes. An empty name matches
// no row and gets the default.
const char* BackgroundForRoom(std::string_view roomName) {
    for (const auto& row : kBackgrounds)
        if (roomName.starts_with(row.prefix)) return row.picture;
    return kDefaultBackground;
}

// Duplicates are found by string content with strcmp, not by pointer, and the first appearance
// keeps its place. The default equals a picture already in the table, so the last add here appends
// nothing.
std::vector<const char*> RoomBackgrounds() {
    std::vector<const char*> all;
    auto add = [&all](const char* picture) {
        for (const char* p : all)
            if (std::strcmp(p, picture) == 0) return;
        all.push_back(picture);
    };
    for (const auto& row : kBackgrounds)
        add(row.picture);
    add(kDefaultBackground);
    return all;
}
