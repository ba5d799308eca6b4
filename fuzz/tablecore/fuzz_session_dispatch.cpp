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

// Every input makes a whole table and frees it again: with the sanitizer's usual quarantine
// (256 MB of freed memory held back) each input lands on memory never touched before, and page
// faults take a good part of the run. 16 MB still holds back far more than one input frees, so
// that a block used after its input freed it is still found.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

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
