// What the stand-in lobby answers and starts, read from lobby.ini (CP950 text). Every key has a
// default, so an empty or missing file gives a working lobby.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "records.h"

namespace lobby {

enum class StartMode { kNone, kJoin, kCreate, kMatch, kShop };
enum class CreateAnswer { kCreated, kFailed, kNone };
enum class ShopReply { kDuring, kLater, kNone };

struct Config {
    // [Lobby]
    std::string zone_folder;  // the folder of lobby.ini: qnvrun.dat, relative paths
    std::string log_path;     // "" = no log
    std::string game_path;    // the table client, absolute
    std::string shop_path;    // the shop, absolute
    StartMode start = StartMode::kNone;
    bool has_lobby_section = false;  // the file has a [Lobby] section
    bool has_start = false;          // and a Start entry in it, whose value is start_text
    std::string start_text;
    std::string room = "R1";
    bool pass_command_line = true;  // else the table client reads ..\qnvrun.dat
    bool exit_with_program = false;

    // [Room]: the table client's requests.
    std::string room_position = "4";
    std::string parameter;  // RoomParameterText
    std::string encoded_id_nick;
    std::string buddy_list;
    std::string rogue_list;
    std::array<std::string, kEmotionCount> emotions;  // answer to request n
    std::string zone_command_line;                    // 0x66, sent after the parameters if set
    int alive_seconds = 0;                            // LOBBY_ALIVE period, 0 = never

    // [User]: the zone API library's identity record.
    UserIdentity user;
    std::uintptr_t identity_command = kUserNameEx;  // 3 or 17

    // [Session]
    std::string server_code;
    std::string game_command_line;  // "" = "<game code> SERVCODE <server code>"
    CreateAnswer create = CreateAnswer::kCreated;
    std::uintptr_t created_command = kSessionCreated;  // 12 or 15
    std::string new_server_address;                    // the created server; "" = [User]'s
    std::uint16_t new_server_port = 0;                 // 0 = [User]'s

    // [Shop]
    std::string shop_address = "127.0.0.1";
    int shop_port = 15962;
    std::string shop_room = "R1";
    std::string shop_id = "member01";
    std::string shop_number = "10001";
    std::string shop_nickname;
    std::string shop_password = "secret";
    ShopReply shop_reply = ShopReply::kDuring;
    int shop_reply_delay_ms = 200;
};

// The folder part of path: "." when it has none, "/" for the root.
std::string FolderOf(const std::string& path);

// The 60-token parameter text used when lobby.ini gives none: the auto-play start values and
// limits of a room with bets of 100 to 10000.
std::string DefaultParameterText(std::string_view room);

// Reads path (a missing file gives the defaults). Relative program and log paths are taken from
// the file's folder. A file that is there but cannot be read is no missing file: unreadable, when
// given, gets why (and stays empty otherwise).
Config LoadConfig(const std::string& path, std::string* unreadable = nullptr);

}  // namespace lobby
