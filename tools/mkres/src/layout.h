// Where everything of the table lies on the 800x600 screen: one table for the pictures the
// generator draws and the scripts it writes, so that what is drawn on the felt and the widgets
// placed over it agree.
#pragma once

namespace mkres {

struct Box {
    int x, y, w, h;
};
struct Spot {
    int x, y;
};

inline constexpr int kScreenW = 800;
inline constexpr int kScreenH = 600;

// The felt: the inside of an ellipse around the middle of the dealer's edge, below that edge.
inline constexpr Spot kFeltCentre = {400, 24};
inline constexpr int kFeltRadiusX = 500;
inline constexpr int kFeltRadiusY = 520;
inline constexpr int kRailWidth = 26;

// The dealer's chip tray along the top edge.
inline constexpr Box kChipTray = {260, 0, 280, 44};

// Betting circles of the seats 0 to 3 (seat 3 at the left, seat 1 at the right).
inline constexpr Spot kSeatCircle[4] = {{500, 420}, {672, 306}, {300, 420}, {128, 306}};
inline constexpr int kSeatCircleRadius = 40;

// The rules printed on the felt.
inline constexpr int kRulesTop = 150;

// The loading overlay (its panel covers the screen; its pictures lie in the middle).
inline constexpr Box kLoadingGroup = {0, 0, kScreenW, kScreenH};
inline constexpr Box kLoadingPlate = {240, 236, 320, 180};
inline constexpr Box kLoadingChip = {364, 258, 72, 72};
inline constexpr Box kLoadingShadow = {356, 328, 88, 22};
inline constexpr Box kLoadingWord = {250, 362, 300, 40};

}  // namespace mkres
