// Feeds arbitrary message texts to the dispatcher of a table in each phase: the first byte
// chooses the phase, the table size and the flags, the rest is a run of messages, one a line.
// The table has no window, no widgets and no zone library; boxes are answered at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "MainFrame.h"
#include "plat/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool once = [] {
        plat::SetBoxPresenter(std::make_unique<plat::ScriptedBoxPresenter>());
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    g_SeatCtrl = SeatCtrl{};
    g_ServerInfo = ServerInfo{};
    g_ServerInfo.tableSize = (setup & 0x10) ? 1 : 4;

    auto frame = std::make_unique<CMainFrame>();
    frame->m_MyFreeID = 10001;
    frame->m_ServerPhase = setup & 0x0F;
    if (setup & 0x20) frame->m_FlagCtrl.On(FLAG_GAMEREADY);
    if (setup & 0x40) frame->m_FlagCtrl.On(FLAG_ANONYMOUS);
    if (setup & 0x80) frame->m_FlagCtrl.On(FLAG_AUTOPLAY);
    // A seated member with a record, so that the own-seat paths run too.
    frame->m_PlayerType[10001] = SEATED;
    frame->m_FreeIDToName[10001] = "me";
    frame->m_FreeIDToDB[10001] = PlayerRecord{};
    g_SeatCtrl.bSeated[1] = 1;
    g_SeatCtrl.SeatedPlayerID[1] = 10001;

    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        frame->SessionEvent(line.data(), static_cast<int>(line.size()));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
