// What the session fuzz targets share: the table an input's first byte chooses (the phase, the
// table size and the flags) and the run of messages after it, one a line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MainFrame.h"

namespace session_input {

// The room and seat records as the first byte has them; before the frame is made or loaded.
inline void ResetTableRecords(std::uint8_t setup) {
    g_SeatCtrl = SeatCtrl{};
    g_ServerInfo = ServerInfo{};
    g_PinchSetting = PinchSetting{};
    g_ServerInfo.tableSize = (setup & 0x10) ? 1 : 4;
}

// The phase and flags of the first byte, and a seated member with a record, so that the
// own-seat paths run too.
inline void SeatMember(CMainFrame& frame, std::uint8_t setup) {
    frame.Players().m_MyFreeID = 10001;
    frame.Book().TakeServerPhase(ScServerPhase{setup & 0x0F});
    if (setup & 0x20) frame.Flags().On(FLAG_GAMEREADY);
    if (setup & 0x40) frame.Flags().On(FLAG_ANONYMOUS);
    if (setup & 0x80) frame.Flags().On(FLAG_AUTOPLAY);
    frame.Players().m_PlayerType[10001] = SEATED;
    frame.Players().m_FreeIDToName[10001] = "me";
    frame.Players().m_FreeIDToDB[10001] = PlayerRecord{};
    g_SeatCtrl.bSeated[1] = 1;
    g_SeatCtrl.SeatedPlayerID[1] = 10001;
}

// Each message of the text to the frame's dispatcher, after(frame) following each one.
template <typename After>
void Dispatch(CMainFrame& frame, std::string_view messages, After after) {
    while (!messages.empty()) {
        const std::size_t end = messages.find('\n');
        const std::string_view line = messages.substr(0, end);
        frame.SessionEvent(line.data(), static_cast<int>(line.size()));
        after(frame);
        if (end == std::string_view::npos) break;
        messages.remove_prefix(end + 1);
    }
}

}  // namespace session_input
