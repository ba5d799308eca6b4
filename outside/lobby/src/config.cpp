/*
 * Reads lobby.ini into a Config, taking each key from an INI profile with its default and turning
 * text choices into enums. LoadConfig takes the file's folder first, since relative paths are
 * placed in it, then reads [Lobby], [User], [Room], [Session] and [Shop] in that order. Some
 * defaults are values read earlier: the room goes into the default parameter text, and the user's
 * id and nickname go into the encoded id and the shop nickname. That order must be kept.
 */
#include "config.h"

#include <cstdlib>
#include <memory>

#include "plat/files.h"
#include "plat/profile.h"

namespace lobby {
namespace {

// An empty path stays empty, so an empty Log= means no log. A relative path is joined to the
// folder: folder "/z" and "vxk40217/vxk40217" give "/z/vxk40217/vxk40217" before resolving.
std::string InFolder(const std::string& folder, const std::string& path) {
    if (path.empty()) return path;
    std::string norm = plat::NormalizePath(path);
    if (norm[0] == '/') return norm;
    return plat::ResolvePath(folder + "/" + norm);
}

// A value outside lo..hi is not clamped; it falls back whole, so a ServerPort of 70000 gives
// 15961.
int Number(plat::Profile& ini, const char* section, const char* key, int fallback, int lo, int hi) {
    int v = ini.GetInt(section, key, fallback);
    return v < lo || v > hi ? fallback : v;
}

}  // namespace

// "a/b/c" gives "a/b", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DefaultParameterText(std::string_view room) {
    // token:                0 1 2 3 4 5  6 7 8 9 10 11  12    13 14 15 16 17
    std::string text = "0 0 1 0 0 21 0 0 0 0 0 100 10000 0 0 30 0 0 ";
    // Token 18 is the room name; an empty room puts "R1" there, keeping the count at 60 tokens.
    text += room.empty() ? std::string("R1") : std::string(room);  // 18
    // 19-43: rule options, bounds, limits, levels (42: maximum level)
    text += " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 99 0";
    // 44-53: auto-play point 12..21 from 17, count 0..9 from 5, no locks, no options; 54-59
    text += " 12 21 17 0 9 5 0 0 0 0 0 0 0 0 0 0";
    return text;
}

Config LoadConfig(const std::string& path, std::string* unreadable) {
    Config c;
    auto ini = plat::OpenIniProfileAt(path, unreadable);
    c.zone_folder = FolderOf(path);

    c.log_path = InFolder(c.zone_folder, ini->GetString("Lobby", "Log", "lobby.log"));
    c.game_path = InFolder(c.zone_folder, ini->GetString("Lobby", "Game", "vxk40217/vxk40217"));
    c.shop_path = InFolder(c.zone_folder, ini->GetString("Lobby", "Shop", "QNVClient/QNVClient"));
    c.has_lobby_section = ini->HasSection("Lobby");
    c.has_start = ini->HasEntry("Lobby", "Start");
    c.start_text = ini->GetString("Lobby", "Start", "");
    // Any Start value other than the four words, including none, gives kNone; has_start and
    // start_text still keep what was written.
    const std::string& start = c.start_text;
    c.start = start == "join"     ? StartMode::kJoin
              : start == "create" ? StartMode::kCreate
              : start == "match"  ? StartMode::kMatch
              : start == "shop"   ? StartMode::kShop
                                  : StartMode::kNone;
    // The room must be read here, before the default parameter text that embeds it.
    c.room = ini->GetString("Lobby", "Room", c.room);
    c.pass_command_line = ini->GetInt("Lobby", "PassCommandLine", 1) != 0;
    c.exit_with_program = ini->GetInt("Lobby", "ExitWithProgram", 0) != 0;

    c.user.free_id = ini->GetString("User", "FreeId", "10001");
    c.user.nickname = ini->GetString("User", "NickName", "玩家一");
    c.user.table_id = ini->GetInt("User", "TableId", 1);
    c.user.server_address = ini->GetString("User", "ServerAddress", "127.0.0.1");
    // Number keeps the port within 0..65535, so the cast to 16 bits cannot wrap.
    c.user.server_port =
        static_cast<std::uint16_t>(Number(*ini, "User", "ServerPort", 15961, 0, 65535));
    c.user.mode = ini->GetString("User", "Mode", "JoinSession");
    // Text that starts with no digits gives game id 0.
    c.user.game_id = static_cast<std::uint32_t>(
        std::strtoul(ini->GetString("User", "GameId", "0").c_str(), nullptr, 10));
    // Only 3 selects kUserName; every other value, including the default 17, selects kUserNameEx.
    c.identity_command = ini->GetInt("User", "IdentityCommand", 17) == 3 ? kUserName : kUserNameEx;

    c.room_position = ini->GetString("Room", "Position", c.room_position);
    c.parameter = ini->GetString("Room", "Parameter", DefaultParameterText(c.room));
    c.encoded_id_nick =
        ini->GetString("Room", "EncodedIdNick", c.user.free_id + " " + c.user.nickname);
    c.buddy_list = ini->GetString("Room", "BuddyList", "");
    c.rogue_list = ini->GetString("Room", "RogueList", "");
    // Key EmotionN defaults to the text numbered N+1, so Emotion0 gives "表情1".
    for (int n = 0; n < kEmotionCount; ++n)
        c.emotions[n] =
            ini->GetString("Room", "Emotion" + std::to_string(n), "表情" + std::to_string(n + 1));
    c.zone_command_line = ini->GetString("Room", "ZoneCommandLine", "");
    c.alive_seconds = Number(*ini, "Room", "AliveSeconds", 0, 0, 3600);

    c.server_code = ini->GetString("Session", "ServerCode", "");
    c.game_command_line = ini->GetString("Session", "GameCommandLine", "");
    std::string create = ini->GetString("Session", "Create", "created");
    // Any value other than "failed" or "none" answers kCreated.
    c.create = create == "failed" ? CreateAnswer::kFailed
               : create == "none" ? CreateAnswer::kNone
                                  : CreateAnswer::kCreated;
    // Only 15 selects the Ex command; every other number gives kSessionCreated.
    c.created_command =
        ini->GetInt("Session", "CreatedCommand", 12) == 15 ? kSessionCreatedEx : kSessionCreated;
    c.new_server_address = ini->GetString("Session", "NewServerAddress", "");
    c.new_server_port =
        static_cast<std::uint16_t>(Number(*ini, "Session", "NewServerPort", 0, 0, 65535));

    c.shop_address = ini->GetString("Shop", "ServerAddress", c.shop_address);
    c.shop_port = ini->GetInt("Shop", "ServerPort", c.shop_port);
    c.shop_room = ini->GetString("Shop", "RoomName", c.shop_room);
    c.shop_id = ini->GetString("Shop", "Id", c.shop_id);
    c.shop_number = ini->GetString("Shop", "Number", c.shop_number);
    c.shop_nickname = ini->GetString("Shop", "NickName", c.user.nickname);
    c.shop_password = ini->GetString("Shop", "PassWord", c.shop_password);
    std::string reply = ini->GetString("Shop", "Reply", "during");
    c.shop_reply = reply == "later"  ? ShopReply::kLater
                   : reply == "none" ? ShopReply::kNone
                                     : ShopReply::kDuring;
    // A delay outside 1..60000 falls back to 200, so the reply timer is never set to 0.
    c.shop_reply_delay_ms = Number(*ini, "Shop", "ReplyDelayMs", 200, 1, 60000);
    return c;
}

}  // namespace lobby
