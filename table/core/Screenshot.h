// Screenshots of the table: numbered 24-bit BMP files in the picture folder beside the game
// folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPictureFolder = "..\\Picture";
inline constexpr const char* kScreenshotFiles = "..\\Picture\\R7*.bmp";
inline constexpr const char* kScreenshotName = "..\\Picture\\R7%04d.bmp";

// The number of the next screenshot: one above the largest number among the names
// "R7<digits>.bmp" (others are not ours), 0 when there is none.
int NextScreenshotNumber(const std::vector<std::string>& names);

// The path of the next screenshot: the number above, moved on past numbers whose file exists
// in whatever spelling, so that no screenshot is ever overwritten.
std::string NextScreenshotPath();

// The BMP file of a width x height X1R5G5B5 picture (rows pitch_bytes apart): 24 bits,
// bottom-up, each 5-bit channel widened to 8 bits by repeating its top bits.
std::vector<std::uint8_t> EncodeScreenshot(const std::uint16_t* pixels, int pitch_bytes, int width,
                                           int height);

// Writes the file whole or not at all; true when it is written.
bool WriteScreenshot(std::string_view path, const std::uint16_t* pixels, int pitch_bytes, int width,
                     int height);
