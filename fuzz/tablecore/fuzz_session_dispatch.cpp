// Feeds arbitrary message texts to the dispatcher of a table in each phase: the first byte
// chooses the phase, the table size and the flags, the rest is a run of messages, one a line.
// The table has no window, no widgets and no zone library; boxes are answered at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "MainFrame.h"
#include "plat/msgbox.h"
#include "session_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool once = [] {
        plat::SetBoxPresenter(std::make_unique<plat::ScriptedBoxPresenter>());
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    session_input::ResetTableRecords(setup);
    auto frame = std::make_unique<CMainFrame>();
    session_input::SeatMember(*frame, setup);
    session_input::Dispatch(*frame,
                            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                            [](CMainFrame&) {});
    return 0;
}
