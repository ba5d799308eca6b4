// The records and texts that travel between the lobby and the library.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qnvapi {

inline constexpr std::size_t kLobbyUserRecordSize = 152;
inline constexpr std::size_t kGameClassIdRecordSize = 60;
inline constexpr std::size_t kAdResultSize = 1104;
// Texts of APIOBJ's 25-byte fields.
inline constexpr std::size_t kIdentityText = 24;
inline constexpr std::size_t kCommandLineText = 127;
inline constexpr std::size_t kServerCodeText = 127;

// The lobby's user record, read field by field; every text cut to fit the library's fields.
struct LobbyUserRecord {
    std::array<unsigned char, kLobbyUserRecordSize> raw{};
    std::string free_id_text;
    std::string nickname;
    std::int32_t table_id = 0;
    std::string address;
    std::uint16_t port = 0;
    std::string mode;
};

// nullopt for a record shorter than 152 bytes; a longer one is read for its first 152.
std::optional<LobbyUserRecord> ParseLobbyUserRecord(std::span<const unsigned char> data);

// The announcement: window class, window title and game code, 20 bytes each, each cut to 19
// bytes so that it ends with a zero inside its field.
std::array<unsigned char, kGameClassIdRecordSize> MakeGameClassIdRecord(std::string_view cls,
                                                                        std::string_view title,
                                                                        std::string_view code);

// The game command line of dwData 35: the text (at most 127 bytes, up to the first zero) and the
// server code, which is the third word when the second is "SERVCODE", else the second word.
struct GameCommandLine {
    std::string text;
    std::string server_code;
};
GameCommandLine ParseGameCommandLine(std::span<const unsigned char> data);

// The mode rule of the identity commands: "CreateSession" and "ServerSession" stay, anything
// else is a player who joins.
std::string NormalizeMode(std::string_view mode);

}  // namespace qnvapi
