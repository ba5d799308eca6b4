// The byte layouts of what the lobby exchanges with the table client, the zone API library and
// the shop, and the numbers of its copy-data commands.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lobby {

// Requests of the table client (dwData; wparam is the table's frame window) and the lobby's
// answers under the same number.
inline constexpr std::uintptr_t kRequestEncodeIdNick = 0x0C;
inline constexpr std::uintptr_t kRequestBuddyList = 0x16;
inline constexpr std::uintptr_t kRequestRogueList = 0x17;
inline constexpr std::uintptr_t kLobbyAlive = 0x18;
inline constexpr std::uintptr_t kRequestParameter = 0x19;
inline constexpr std::uintptr_t kRequestRoomPos = 0x1B;
inline constexpr std::uintptr_t kRequestEmotionText = 0x1E;
inline constexpr std::uintptr_t kRequestGameState = 0x21;
inline constexpr std::uintptr_t kRequestCommandLine = 0x66;
inline constexpr int kEmotionCount = 14;

// The zone API library puts its command number in wparam (window ids are never this small).
inline constexpr std::uintptr_t kReceiveOk = 2;
inline constexpr std::uintptr_t kUserName = 3;
inline constexpr std::uintptr_t kGetAdOk = 6;
inline constexpr std::uintptr_t kSendTableId = 7;
inline constexpr std::uintptr_t kCheckAlive = 8;
inline constexpr std::uintptr_t kRequestToServer = 9;
inline constexpr std::uintptr_t kActivateZone = 10;
inline constexpr std::uintptr_t kCreateFail = 11;
inline constexpr std::uintptr_t kSessionCreated = 12;
inline constexpr std::uintptr_t kCopyDataToClient = 13;
inline constexpr std::uintptr_t kSendDataToLobby = 14;
inline constexpr std::uintptr_t kSessionCreatedEx = 15;
inline constexpr std::uintptr_t kSendGameClassIdEx = 16;
inline constexpr std::uintptr_t kUserNameEx = 17;
inline constexpr std::uintptr_t kLargestCommand = 1023;
// dwData of the game command line, both ways ("GAMEINFO 0 SERVCODE" and the answer).
inline constexpr std::uintptr_t kGameInfo = 35;

// The shop.
inline constexpr std::uintptr_t kRequestShopServer = 1214;
inline constexpr std::uintptr_t kReplyShopServer = 1215;

inline constexpr std::size_t kUserRecordSize = 152;
inline constexpr std::size_t kGameClassIdSize = 60;
inline constexpr std::size_t kAdResultSize = 1104;
inline constexpr std::size_t kGameCommandLineMax = 127;
inline constexpr std::size_t kShopReplyMax = 255;

// LobbyUserRecord fields, as the lobby fills them.
struct UserIdentity {
    std::string free_id;  // decimal text
    std::string nickname;
    std::int32_t table_id = 0;
    std::string server_address;
    std::uint16_t server_port = 0;
    std::string mode;
    std::uint32_t game_id = 0;
};

using UserRecord = std::array<unsigned char, kUserRecordSize>;

// Offsets: 0 (40, zeros), 40 free id text (20), 60 nickname (40), 100 table id s32 LE,
// 104 server address (20), 124 port u16 LE, 126 (2, zeros), 128 mode text (20), 148 game id
// u32 LE. Each text is cut on a whole character so that its zero fits in the field.
UserRecord BuildUserRecord(const UserIdentity& user);

// GameClassIdRecord: window class, window title and game code, 20 bytes each, each read up to
// its zero or the end of its field. nullopt for fewer than 60 bytes.
struct GameClassId {
    std::string window_class;
    std::string window_title;
    std::string game_code;
};
std::optional<GameClassId> ParseGameClassId(const void* bytes, std::size_t size);

// The longest prefix of text of at most max bytes that ends on a whole CP950 character.
std::string CutText(std::string_view text, std::size_t max);
// The bytes up to the first zero.
std::string_view TextOf(const void* bytes, std::size_t size);
// A text for the log, in UTF-8: two-byte characters converted, control bytes and '"' and '\\'
// outside them as \xNN.
std::string Escape(std::string_view text);

}  // namespace lobby
