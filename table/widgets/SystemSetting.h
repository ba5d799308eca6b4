// The table's display and sound switches: a script-less object without a panel, kept in the
// settings file by the main frame.
#pragma once
#include <cstdint>

class SystemSetting {
public:
    bool Initialize() { return true; }

    std::uint8_t BGM = 1;      // background music
    std::uint8_t Table = 1;    // table sounds
    std::uint8_t Picture = 1;  // emotions and miracles shown
    std::uint8_t Bubble = 1;   // chat bubbles shown
};
