// Golden pictures: what a screen shows, kept as a PNG beside the tests (tests/widgets/golden).
// QNV_BLESS=1 writes them anew; a picture that differs is written beside the test program as
// <name>.actual.png, to look at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Screen;

namespace widget_testing {

// The screen's 800x600 buffer (X1R5G5B5) as 8-bit RGB.
std::vector<std::uint8_t> ScreenRgb(Screen& screen);
// PNG of w x h RGB pixels, and back (only what EncodePng writes: 8-bit RGB, no interlace).
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int w, int h);
bool DecodePng(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>& rgb, int& w,
               int& h);

// Renders the screen and compares it with golden/<name>.png: empty when they agree, else what
// differs.
std::string CompareGolden(const std::string& name, Screen& screen);

}  // namespace widget_testing
