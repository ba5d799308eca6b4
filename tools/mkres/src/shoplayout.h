// Where everything of the member shop lies on its 800x600 screen: one table for the pictures the
// generator draws, the dlgshop.ini it writes and the tests that click on the shop.
//
// The shop itself fixes a few places: the row highlights stand at x 18 and y 149, 201, 248 and
// 320; the item table's cells are 101 pixels apart and its rows 22, 56 and 71 pixels below each
// other; the second cost text stands (375, -43) from the first, the third (-195, 42) from the
// second. The rest is laid out around them.
#pragma once

namespace mkres::shop {

struct Box {
    int x, y, w, h;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

inline constexpr int kScreenW = 800;
inline constexpr int kScreenH = 600;

// The caste table: a title, the column heads and four rows of uneven height (the highlights'
// places). Row 0 (no caste) shows only the lower part of its place, below the heads.
inline constexpr Box kTable = {14, 118, 540, 260};
inline constexpr int kTableTitleTop = 124;
inline constexpr int kTableHeaderTop = 150;
inline constexpr int kRowZeroShown = 173;
inline constexpr int kRowTop[4] = {149, 201, 248, 320};
inline constexpr int kRowBottom[4] = {201, 246, 318, 372};
inline constexpr int kHighlightX = 18;
inline constexpr int kHighlightW = 532;
// The item table's first cell; the others follow the shop's fixed steps.
inline constexpr Box kFirstCell = {250, 183, 90, 16};
inline constexpr int kCellStep = 101;
inline constexpr int kCellRowY[4] = {183, 205, 261, 332};
inline constexpr int kCellFont = 14;
// Each row's caste name, drawn on the background at the left of its cells.
inline constexpr int kCasteNameFont = 16;

// The settings column at the right of the table.
inline constexpr Box kSettings = {562, 118, 228, 260};
inline constexpr Box kCasteLabel = {570, 150, 104, 30};
inline constexpr Box kPeriodLabel = {680, 150, 104, 30};
inline constexpr Box kCasteChoice = {570, 186, 104, 30};
inline constexpr Box kPeriodChoice = {680, 186, 104, 30};
// The caste choice opens below its button: a panel of three, two or one slot.
inline constexpr Box kCastePanel[3] = {
    {570, 218, 104, 116}, {570, 254, 104, 80}, {570, 290, 104, 44}};
inline constexpr Box kCasteButton[3] = {{574, 222, 96, 32}, {574, 258, 96, 32}, {574, 294, 96, 32}};
inline constexpr Box kPeriodPanel = {680, 218, 104, 80};
inline constexpr Box kMonthButton = {684, 222, 96, 32};
inline constexpr Box kSeasonButton = {684, 258, 96, 32};

// The summary line: the member's name, caste and money.
inline constexpr int kSummaryTop = 94;
inline constexpr Box kSummary[3] = {{82, 94, 170, 20}, {346, 94, 170, 20}, {596, 94, 190, 20}};
inline constexpr int kSummaryFont = 16;

// The cost: T1 at the group's place, T2 and T3 where the shop puts them.
inline constexpr Box kCostBox = {14, 392, 772, 112};
inline constexpr Box kCost = {130, 446, 300, 18};
inline constexpr int kCostFont = 16;
inline constexpr Box kCostLabel = {kCost.x + 375, kCost.y - 43, kCost.w, kCost.h};
inline constexpr Box kCostCredit = {kCostLabel.x - 195, kCostLabel.y + 42, kCost.w, kCost.h};

// The buttons along the bottom, and the leave button in the corner.
inline constexpr Box kBuy = {640, 524, 132, 46};
inline constexpr Box kExplainOpen = {494, 524, 132, 46};
inline constexpr Box kLeave = {752, 14, 34, 34};
inline constexpr Box kPeriodTexts[2] = {{30, 560, 200, 18}, {240, 560, 200, 18}};

// The confirm and message box over the middle.
inline constexpr Box kConfirm = {240, 186, 320, 196};
inline constexpr Box kConfirmText = {262, 214, 276, 96};
inline constexpr Box kConfirmYes = {276, 322, 110, 40};
inline constexpr Box kConfirmNo = {414, 322, 110, 40};
inline constexpr Box kMessageOk = {345, 322, 110, 40};
inline constexpr int kConfirmFont = 16;

// The explanation page and its close button.
inline constexpr Box kExplainPage = {70, 70, 660, 460};
inline constexpr Box kExplainClose = {686, 82, 32, 32};

}  // namespace mkres::shop
