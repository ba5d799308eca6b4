// Builds the widget the first byte chooses from a script of the fuzzer's (the rest of the
// input), with the pack's pictures loose beside it: Create returns false or builds, and a widget
// that built is stepped, shown and drawn.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "widget_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    widget_fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    widget_fuzz::WriteScript(widget_fuzz::ChoiceOf(data[0]),
                             std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    widget_fuzz::BuildAndDrive(data[0]);
    return 0;
}
