// The table client's side of the lobby link: the copy-data commands it sends and accepts, the
// buffers that keep the lobby's answers, the room parameter text and the auto-play settings it
// fills, the emotion answers and the rogue list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "TableState.h"
#include "plat/lobbylink.h"
#include "plat/window.h"

// The lobby's window.
inline constexpr const char* kLobbyClass = "VEVUZara";
inline constexpr const char* kLobbyTitle = "QNVZone";

// Copy-data commands (the record's data word).
inline constexpr std::uint32_t REQUEST_ENCODEIDNICK = 0x0C;
inline constexpr std::uint32_t REQUEST_BUDDYLIST = 0x16;
inline constexpr std::uint32_t REQUEST_ROGUELIST = 0x17;
inline constexpr std::uint32_t LOBBY_ALIVE = 0x18;
inline constexpr std::uint32_t REQUEST_PARAMETER = 0x19;
inline constexpr std::uint32_t REQUEST_ROOMPOS = 0x1B;
inline constexpr std::uint32_t REQUEST_EMOTIONTEXT = 0x1E;
inline constexpr std::uint32_t REQUEST_GAMESTATE = 0x21;
inline constexpr std::uint32_t REQUEST_COMMANDLINE = 0x66;

// One 4096-byte answer buffer; empty until an answer arrives.
struct LobbyText {
    static constexpr std::size_t kSize = 4096;
    char text[kSize] = {};

    // Copies an answer as received, cut to 4095 bytes on a whole character, and ends it.
    void Store(const void* bytes, std::size_t size);
    const char* c_str() const { return text; }
    bool empty() const { return text[0] == '\0'; }
};

// The lobby's answers the table keeps.
struct LobbyAnswers {
    LobbyText m_szEncodeIDNick;
    LobbyText m_szBuddyList;
    LobbyText m_szRogueList;
    LobbyText m_szCommandLine;
    LobbyText m_szParamerter;
};

// The room parameters and the seat table as they are at program start.
void ResetLobbyRecords();

// The room parameter text: 60 tokens separated by blanks or tabs. Token 8 (1: a one-player
// table), 11 and 12 (the room's minimum and maximum bet) go to room; 44 to 53 to pinch. Tokens
// that are missing leave their values; tokens past 59 are ignored. False for an empty text.
bool ProcParameterText(std::string_view text, PinchSetting& pinch, ServerInfo& room);

// An emotion answer "n text": copied into 512 bytes (at most 511), n read from its first word;
// the text is everything behind the blank that ends that word. False, and nothing to store,
// without a word or without text behind it. *slot is n - 1 (the emotion control keeps 0..13).
bool ParseEmotionAnswer(const void* bytes, std::size_t size, int* slot, std::string* text);

// Every decimal freeid of a blank-separated list, the whole list.
void ParseIdList(std::string_view list, std::set<int>& ids);

// The lobby's window, searched for (the lobby that started this program first); 0 when there is
// none. The frame searches once, when its window is made, and keeps what it found.
plat::WindowId FindLobbyWindow();

// What a request waits for the lobby's result. A request the lobby's process has taken is
// handled whenever the lobby runs, waited for or not, and what the lobby answers comes to the
// frame's window through its loop.
// At start-up the next steps read what the lobby answers during the request (the parameters at
// once, the rogue list, the identity for the login, the emotion texts): a lobby that a busy
// machine keeps slow is given the link's whole send wait, as long as the search gave it.
inline constexpr std::uint32_t kStartUpRequestWaitMs = plat::kLinkTimeoutMs;
// Once seated, the table's rounds run on its timers and the server's messages, and what it tells
// the lobby there (the game state) has no answer that anything reads: the request is handed to
// the lobby and not waited for, so that a stopped lobby never holds the table. A lobby that runs
// again takes it then; one that has ended is the lobby check's business.
inline constexpr std::uint32_t kSeatedRequestWaitMs = 0;

// Sends a request to the lobby window: the text with its terminating zero, or no bytes for a
// null text, waiting wait_ms at most for the lobby's result. False when the lobby is gone or its
// result did not come in time.
bool SendLobbyRequest(plat::WindowId lobby, plat::WindowId from, std::uint32_t command,
                      const char* text, std::uint32_t wait_ms);
