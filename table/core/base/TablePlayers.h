// The players at the table as the frame keeps them: the member's own id, name and tone, every
// player's name, type, flags, tone, record and avatar list by freeid, the counts, the rogue list
// of the lobby and what each seat's panel shows. A plain record the frame owns and the tests
// build and check without a window.
#pragma once
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TableState.h"

// The players seated at seats 0..3 that have a record; null for none.
using SeatedRecords = std::array<PlayerRecord*, 4>;

struct TablePlayers {
    static constexpr int kAvatarListBytes = 1024;

    int m_MyFreeID = 0;
    std::string m_MyNickname;
    int m_Tone = 0;  // the member's tone setting, 0..3
    // Player types by freeid, the own one included.
    std::map<int, int> m_PlayerType;
    std::map<int, std::string> m_FreeIDToName;
    std::map<int, bool> m_FreeIDToIgnore;
    std::map<int, bool> m_FreeIDToRestricted;
    std::map<int, int> m_FreeIDToTone;
    std::map<int, PlayerRecord> m_FreeIDToDB;
    std::map<int, std::vector<char>> m_FreeIDToAvatarList;
    std::map<int, bool> m_FreeIDToAvatarReady;
    PlayerCount m_PlayerCount;
    std::set<int> m_RogueSet;
    // By seat: who SC_SEAT_LIST last saw seated there, whether its panel is filled, and the
    // freeid its panel shows (0 for none).
    std::array<int, 4> m_SeatToFreeID{};
    std::array<bool, 4> m_SeatFilled{};
    std::array<int, 4> m_SeatShown{};

    // The own player type, or -1 before SC_PLAYERTYPE.
    int OwnType() const;
    // The flags a player's entry carries; false for a freeid the table does not know.
    bool IsIgnored(int freeid) const;
    bool IsRestricted(int freeid) const;
    // The kept name; empty for a freeid the table does not know.
    std::string NameOf(int freeid) const;
    // The seat whose panel shows freeid, or -1.
    int SeatShowing(int freeid) const;
    bool IsSeatedPlayer(int freeid) const;
    // The player's avatar list buffer (kAvatarListBytes, zero-filled when new).
    std::vector<char>& AvatarBuffer(int freeid);
    // The record of the player seated at seat; null for an empty seat or a player without one.
    PlayerRecord* SeatedRecord(const SeatCtrl& seats, int seat);
    SeatedRecords Seated(const SeatCtrl& seats);
};
