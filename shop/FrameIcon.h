// The frame's icon (its resource 128): a gold coin of the hall, drawn once in code.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int kFrameIconSize = 32;

// kFrameIconSize x kFrameIconSize pixels 0xAARRGGBB, row after row; transparent round the coin.
std::vector<std::uint32_t> FrameIcon();
