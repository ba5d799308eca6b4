/*
 * Provides read-only lookups over the maps of TablePlayers, none of which inserts an entry. It
 * also provides AvatarBuffer, which does insert, and the seat record lookups that go through
 * SeatCtrl.
 */
#include "TablePlayers.h"

int TablePlayers::OwnType() const {
    auto own = m_PlayerType.find(m_MyFreeID);
    return own == m_PlayerType.end() ? -1 : own->second;
}

bool TablePlayers::IsIgnored(int freeid) const {
    auto it = m_FreeIDToIgnore.find(freeid);
    return it != m_FreeIDToIgnore.end() && it->second;
}

bool TablePlayers::IsRestricted(int freeid) const {
    auto it = m_FreeIDToRestricted.find(freeid);
    return it != m_FreeIDToRestricted.end() && it->second;
}

std::string TablePlayers::NameOf(int freeid) const {
    auto it = m_FreeIDToName.find(freeid);
    return it == m_FreeIDToName.end() ? std::string() : it->second;
}

// The freeid > 0 test keeps an empty panel, shown as 0, from matching a lookup for 0.
int TablePlayers::SeatShowing(int freeid) const {
    for (int seat = 0; seat < 4; ++seat)
        if (freeid > 0 && m_SeatShown[seat] == freeid) return seat;
    return -1;
}

bool TablePlayers::IsSeatedPlayer(int freeid) const {
    auto type = m_PlayerType.find(freeid);
    return type != m_PlayerType.end() && type->second == SEATED;
}

std::vector<char>& TablePlayers::AvatarBuffer(int freeid) {
    // operator[] creates an empty entry for a new freeid. Any list not exactly kAvatarListBytes
    // long, new or old, is refilled with zeros and marked not ready.
    std::vector<char>& list = m_FreeIDToAvatarList[freeid];
    if (list.size() != kAvatarListBytes) {
        list.assign(kAvatarListBytes, '\0');
        m_FreeIDToAvatarReady[freeid] = false;
    }
    return list;
}

PlayerRecord* TablePlayers::SeatedRecord(const SeatCtrl& seats, int seat) {
    // IsSeated checks that the seat is 0..3 before SeatedPlayerID is indexed. A freeid of 0 or
    // below, or one without a record, gives null.
    if (!seats.IsSeated(seat)) return nullptr;
    const int freeid = seats.SeatedPlayerID[seat];
    auto it = m_FreeIDToDB.find(freeid);
    return (freeid > 0 && it != m_FreeIDToDB.end()) ? &it->second : nullptr;
}

SeatedRecords TablePlayers::Seated(const SeatCtrl& seats) {
    SeatedRecords seated{};
    for (int seat = 0; seat < 4; ++seat)
        seated[seat] = SeatedRecord(seats, seat);
    return seated;
}
