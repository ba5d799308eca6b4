// Where everything of the table lies on the 800x600 screen: one table for the pictures the
// generator draws and the scripts it writes, so that what is drawn on the felt and the widgets
// placed over it agree.
#pragma once
#include <cstdint>

#include "ChipPlaces.h"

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
// The room's name on the floor in the top right corner, right-aligned in this box, left of the
// exit button.
inline constexpr Box kRoomName = {540, 2, 184, 28};

// Betting circles of the seats 0 to 3 (seat 3 at the left, seat 1 at the right). Every seat's
// split stack stands right of its bet, so seat 3's circle lies nearer the edge than seat 1's:
// its split clears seat 2's hands.
inline constexpr Spot kSeatCircle[4] = {{500, 420}, {672, 306}, {300, 420}, {106, 306}};
inline constexpr int kSeatCircleRadius = 40;

// The rules printed on the felt, below the bet dialog; the insurance places lie on their last
// line.
inline constexpr int kRulesTop = 292;

// The nine chip denominations, smallest first, and their colours: the tray on the felt, the
// bet dialog's chips and the stacks all show them alike.
inline constexpr int kChipKinds = 9;
inline constexpr int kMoneyUnits[kChipKinds] = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000};
inline constexpr std::uint32_t kChipColours[kChipKinds] = {
    0xF2F2F2, 0xC8202A, 0x1E3C9A, 0x1E7A34, 0x2E2E2E, 0x8A3AB0, 0xE8B020, 0xE06A1A, 0x1A9AA0};

// The loading overlay (its panel covers the screen; its pictures lie in the middle).
inline constexpr Box kLoadingGroup = {0, 0, kScreenW, kScreenH};
inline constexpr Box kLoadingPlate = {240, 236, 320, 180};
inline constexpr Box kLoadingChip = {364, 258, 72, 72};
inline constexpr Box kLoadingShadow = {356, 328, 88, 22};
inline constexpr Box kLoadingWord = {250, 362, 300, 40};

// ---- The banker panel (panel coordinates below its GROUP) ----
inline constexpr Box kBankerGroup = {270, 56, 260, 100};
inline constexpr Box kBankerPlate = {0, 2, 260, 96};  // the sliding dealer and his plate
inline constexpr int kBankerFigureWidth = 92;         // the dealer at the plate's left
inline constexpr Box kBankerCaption = {96, 10, 158, 36};
inline constexpr Box kBankerNumber = {148, 50, 66, 32};     // countdown and point number
inline constexpr Box kBankerBigNumber = {138, 46, 90, 40};  // built, never shown
inline constexpr Spot kSmallDigit = {24, 32};               // one cell of the digit strips
inline constexpr Spot kBigDigit = {32, 40};

// ---- The bet dialog (screen coordinates; its GROUP is the whole screen) ----
inline constexpr Spot kBetBase = {289, 155};  // where the dialog lays itself out
inline constexpr Box kBetBack = {0, 0, 222, 128};
inline constexpr Box kBetSelect[3] = {{12, 28, 62, 62}, {80, 28, 62, 62}, {148, 28, 62, 62}};
inline constexpr int kBetChipInset = 5;  // the chip face inside its button
inline constexpr int kBetChipSize = 52;
inline constexpr Box kBetLeft = {2, 48, 14, 22};
inline constexpr Box kBetRight = {206, 48, 14, 22};
inline constexpr Box kBetSame = {10, 94, 98, 28};
inline constexpr Box kBetFinish = {114, 94, 98, 28};
// The row below a seat's circle: OK, CLEAR and RESET, from the seat's point.
// The row is centred under the circle and stays clear of the neighbouring seat's panel.
inline constexpr Box kBetOk = {0, 0, 48, 26};
inline constexpr Box kBetClear = {52, 0, 48, 26};
inline constexpr Box kBetReset = {104, 0, 48, 26};
inline constexpr Spot SeatButtonsPoint(int seat) {
    return {kSeatCircle[seat].x - 76, kSeatCircle[seat].y + 48};
}
// Where a flying chip lands: on the circle.
inline constexpr Spot SeatChipLanding(int seat) {
    return {kSeatCircle[seat].x - kBetChipSize / 2, kSeatCircle[seat].y - kBetChipSize / 2};
}

// ---- The chip stacks (screen coordinates) ----
// Every amount stands on a plate as wide as six digits need from where the chip dialog puts its
// amount box (ten pixels in), so that the largest amounts of the table show whole: a doubled
// bet of 200,000, a payout of 900,000, an insurance won three times over.
inline constexpr Spot kStackChip = {30, 14};  // one chip seen from the side
inline constexpr int kStackStep = -5;         // from a chip to the one above it
inline constexpr Spot kPlate = {66, 16};      // the plate behind an amount
inline constexpr Spot kAmountDigit = {14, 14};
inline constexpr int kAmountSpacing = -6;
// Chip 0 of each seat's bet, on its circle, and how far right of it the split's stack stands
// (one step for every seat: the script places every bet's amount from its split's). A stack's
// plate lies below its chip 0 where the chip dialog puts it (chip_places; a bet's further left),
// the banker's payout below the stack with its plate below that; so the split stands far enough
// to leave both plates of the bet and both of the payouts apart. The row that a near seat's bet,
// split and insurance make stays on its side of the middle and clear of the side seats' panels,
// nearer its own circle than any other.
inline constexpr Spot kBetChip[4] = {{470, 418}, {657, 304}, {264, 418}, {76, 304}};
inline constexpr int kSplitStep = 68;
// Chip 0 of a seat's bet (group 0) and split (group 1) stack.
inline constexpr Spot PlayerStack(int seat, int group) {
    return {kBetChip[seat].x + group * kSplitStep, kBetChip[seat].y};
}
// Chip 0 of the banker's payout for a stack: he counts it out where it ends, in front of the
// stack it pays (where the chip dialog's path meets the stack). Beside the banker there is no
// room for the payouts that stand at once (four at the result, each up to fifteen chips tall,
// and the blackjacks of the deal together), and there they would stand over the hands.
inline constexpr Spot BankerStack(int seat, int group) {
    return {PlayerStack(seat, group).x, PlayerStack(seat, group).y + chip_places::kPathDrop};
}
// Chip 0 of a seat's insurance; its plate below it, where the chips' slide from the seat leaves
// it too. The near seats' stand left of their bets, the plate in the row of the payouts' plates,
// clear of the bet's plate and of the split that comes later in the round; the side seats' above
// their hands in the top corners, below the room's name and the jackpot's band, clear of the
// shoe and the discard tray. The insurance offer stands above the near seats' stakes. The
// insurance's second stack (group 1) stands here too, on the stake: a won insurance shows on the
// stake's stack, three times as tall, and slides back with it; the second stack holds nothing.
inline constexpr Spot kInsuranceChip[4] = {{402, 442}, {700, 103}, {196, 442}, {12, 103}};
inline constexpr Spot InsurancePlate(int seat) {
    return {kInsuranceChip[seat].x, kInsuranceChip[seat].y + chip_places::kRevealDrop};
}

// ---- The social widgets: tool bar, chat board, bubbles, seat marks, miracles ----
// The tool bar in the bottom right corner, right of the member's seat panel, in two rows: the
// auto-play pair (one place), the auto-play count and the reserve pair (one place) above; rules,
// settings, emotions and miracles below. Panel coordinates below its GROUP.
inline constexpr Box kToolGroup = {600, 528, 196, 66};
inline constexpr int kToolHeight = 30;
inline constexpr int kToolPairWidth = 56;  // the two pairs, whose labels are longer
inline constexpr int kToolWidth = 44;
inline constexpr int kToolRow = 34;  // from the upper row to the lower
inline constexpr Box kToolCount = {58, 7, 26, 18};
inline constexpr Spot kToolDigit = {12, 18};
// Place 0 the auto-play pair, 1 the reserve pair, 2.. the others.
inline constexpr Box ToolButton(int place) {
    return place == 0 ? Box{0, 1, kToolPairWidth, kToolHeight}
           : place == 1
               ? Box{86, 1, kToolPairWidth, kToolHeight}
               : Box{(place - 2) * (kToolWidth + 2), 1 + kToolRow, kToolWidth, kToolHeight};
}
// The chat board in the bottom left corner, below the left seat's panel and left of the bottom
// seats' panels: the edit bar stays, the board above it fades.
inline constexpr Box kChatGroup = {2, 486, 202, 112};
inline constexpr Box kChatBar = {0, 84, 202, 28};
inline constexpr Box kChatBoard = {0, 0, 202, 80};
inline constexpr Box kChatList = {8, 6, 170, 68};
inline constexpr Box kChatUp = {182, 6, 16, 16};
inline constexpr Box kChatDown = {182, 58, 16, 16};
inline constexpr Box kChatEdit = {10, 89, 182, 18};
// The fourteen emotions and the seven miracles.
inline constexpr int kEmotionKinds = 14;
inline constexpr int kMiracleKinds = 7;
// A seat's speech bubble (phrases and emotions alike), screen coordinates: its tail, at the left,
// points at the face of the seat's panel, which the bubble stands on. The circles, hands and
// stakes above the panels leave it no room that stays free in every phase: on the panel it hides
// the player's money and caste for its seconds, but never a card, a total, a stake or a button,
// and the face and the name stay in view. The picture is the tail and a body right of it; where
// it stands on each seat's panel: kBubbleAt, with the panels below.
inline constexpr Spot kBubble = {142, 62};
inline constexpr int kBubbleTail = 10;
inline constexpr int kBubbleTailY = 26;  // where the tail's tip lies, down from the top
// A phrase, inside the bubble: four lines of its 12-pixel font, as many as the longest chat line
// (64 bytes) breaks into at this width (nine two-byte or eighteen one-byte characters a line).
inline constexpr Box kBubbleText = {kBubbleTail + 10, 8, 114, 48};
inline constexpr Box kEmotionFace = {kBubbleTail + 6, 11, 40, 40};  // an emotion's picture
inline constexpr Box kEmotionText = {kBubbleTail + 50, 8, 76, 44};  // and its text
inline constexpr Box kEmotionSprite = {752, 463, 26, 93};           // a mark beside the tool bar
// The seat marks, from a seat circle's centre: the auto-play mark on the circle's top, the
// reserve mark over the circle with its countdown (the widget puts the number 30 and the
// minutes or seconds sign 49 pixels right of the mark's left, both about 36 down).
inline constexpr Box kPinchMark = {-30, -58, 60, 22};
inline constexpr Box kReserveMark = {-42, -30, 84, 60};
inline constexpr Spot kReserveDigit = {12, 16};
inline constexpr Spot kReserveSign = {16, 18};
inline constexpr Box kReserveNumber = {0, 0, 18, 18};  // from the mark, before the widget's shift
// A miracle over a seat circle.
inline constexpr int kMiracleSize = 88;
// The pickers at the right edge above the tool bar; the frame opens them mirrored at the left
// edge when the member's own seat panel lies under them.
inline constexpr Box kEmoGroup = {524, 196, 272, 266};
inline constexpr Box kEmoButton = {6, 32, 84, 40};  // item 0; items step by kEmoStep
inline constexpr Spot kEmoStep = {86, 46};
inline constexpr Box kEmoSmall = {10, 40, 24, 24};
inline constexpr Box kEmoLabel = {37, 45, 50, 14};
inline constexpr Box kMiracleGroup = {548, 256, 248, 206};
inline constexpr Box kMiracleButton = {10, 36, 112, 34};
inline constexpr Spot kMiracleStep = {118, 40};
inline constexpr Box kMiracleLabel = {22, 44, 98, 18};
inline constexpr Box kPickerClose = {-26, 6, 20, 20};  // from the picker's right edge

// ---- The turn: action buttons, insurance offer, turn clock, acting-seat marker ----
// The action buttons stand in a block of three columns and two rows on a backing that fits
// them, right of the banker's two cards (the banker draws only after the players), clear of
// every hand and stake: one place for every seat, the side seats' too, whose corners above
// their hands hold their insurance. Up to three buttons take the lower row, so that when the
// widget raises them for a hand of three or four cards (20 pixels a card, when no more than hit
// and stand are offered) they stay in the block. The block's top-left (screen coordinates; the
// panel covers the screen); the script lists it once for each seat, as the widget reads it.
inline constexpr Spot kActionBlock = {372, 186};
inline constexpr Spot kActionButton = {54, 28};
inline constexpr Spot kActionPitch = {58, 32};  // from a button's corner to the next one's
inline constexpr int kActionInset = 6;          // the buttons inside the backing
inline constexpr int kActionColumns = 3;
inline constexpr int kActionBackW = kActionColumns * kActionPitch.x - 4 + 2 * kActionInset;
inline constexpr int kActionBackH = 2 * kActionPitch.y - 4 + 2 * kActionInset;
// Button j of n from the block's corner: one row takes three; with more, the first three
// stand in the upper row.
inline constexpr Spot ActionButtonAt(int j, int n) {
    const bool upper = n > kActionColumns && j < kActionColumns;
    const int col = j < kActionColumns ? j : j - kActionColumns;
    return {kActionInset + col * kActionPitch.x, kActionInset + (upper ? 0 : kActionPitch.y)};
}
// The insurance offer between the near seats' hands, below seat 2's hand text (a blackjack's
// badge tells why even money is offered) and above the acting seat's ring and the near seats'
// insurance stakes; it comes while every hand holds its first two cards. It stands clear of every
// place the action buttons take in the turns that follow it, whatever the seat and the buttons:
// a click meant for an answer that comes too late meets no action.
inline constexpr Box kInsurGroup = {344, 318, 112, 72};
inline constexpr Box kInsurCaption = {4, 3, 104, 38};
inline constexpr Box kInsurYes = {6, 42, 48, 26};
inline constexpr Box kInsurNo = {58, 42, 48, 26};
// The limit panel slides in at the right below the shoe, clear of the exit button and the
// room's name, where it stands fully in (x 657: the screen's last column stays the felt's); its
// two bets 29 pixels apart.
inline constexpr Box kLimitPanel = {kScreenW - 1 - 142, 144, 142, 62};
inline constexpr Box kLimitLabel = {kLimitPanel.x + 64, kLimitPanel.y + 9, 74, 14};
// The turn clock's face, built but never shown, below it.
inline constexpr Box kClockFace = {728, 78, 64, 64};
inline constexpr Spot kClockDigit = {12, 16};
// A ring around a seat's circle marks the acting seat; on the circle, between the bet's stack
// and the split's, a badge with a bulb above the seconds left, clear of every chip and plate
// (the payouts' plates take the row below the bet's).
inline constexpr int kSeatRing = 100;  // the ring's square
inline constexpr int kSeatRingFrames = 8;
inline constexpr Spot kCountdownSize = {34, 46};
// The badge in the middle of the gap between the bet's stack and the split's, its top 22 pixels
// above their chip 0.
inline constexpr Box CountdownBadge(int seat) {
    const Spot bet = PlayerStack(seat, 0);
    return {bet.x + kStackChip.x + (kSplitStep - kStackChip.x - kCountdownSize.x) / 2, bet.y - 22,
            kCountdownSize.x, kCountdownSize.y};
}
inline constexpr Box kCountdownNumber = {-3, 22, 32, 22};  // from the badge's corner
inline constexpr Spot kCountdownDigit = {16, 22};

// ---- Cards (the pool sheets: 13 ranks across, 4 suits down) ----
inline constexpr Spot kCard = {64, 96};
// The cards of a hand overlap, each this far right of the one before.
inline constexpr int kCardStep = 16;
// A seat's hand of two cards is centred on x, its cards' top at y; after a split group 0 moves
// left of that centre and group 1 lies kSplitGap to its right and kSplitDrop lower (the split's
// move ends when the card has come down that far).
// The hands end above the acting seat's ring; a split hand of four cards at a near seat stays
// clear of its neighbours' circles and of the side seats' split stacks.
inline constexpr Spot kHandCentre[4] = {{508, 258}, {660, 144}, {300, 258}, {140, 144}};
inline constexpr int kSplitGap = 6;
inline constexpr int kSplitDrop = 14;
// The banker's row starts where a hand of two centred on x would, below the dealer; its top at
// y.
inline constexpr Spot kBankerHand = {320, 158};
// The shoe the cards are dealt from (on the felt right of the dealer; the shoe counter stands
// below it) and the tray that collected cards fly to (the cards aim at (100, 50)).
inline constexpr Box kShoe = {532, 60, 80, 52};
inline constexpr Box kDiscardTray = {90, 40, 84, 116};
// Where a dealt card leaves the shoe (its middle), and how many frames its flight takes.
inline constexpr Spot kShoeMouth = {548, 100};
inline constexpr int kDealFrames = 8;
// The picture a card turns in: the card and a margin of 23 and 30 pixels around it.
inline constexpr Spot kTurnPicture = {kCard.x + 46, kCard.y + 60};
// The totals' digits and the separator between a soft and a hard total.
inline constexpr Spot kTotalDigit = {20, 26};
inline constexpr Spot kTotalSeparator = {22, 24};
// Slot 0 of a seat's group 0 once split, and the shift that centres an unsplit hand.
inline constexpr int kHandWidth = kCard.x + kCardStep;  // two cards
inline constexpr int kOpeningShift = kHandWidth / 2 + kSplitGap;
inline constexpr Spot SplitHandSlot(int seat) {
    return {kHandCentre[seat].x - kHandWidth - kSplitGap, kHandCentre[seat].y};
}
inline constexpr Spot kCasteBadge = {178, 24};
inline constexpr Spot kSeatEffect = {150, 56};
inline constexpr Spot kSeatScore = {90, 36};
inline constexpr int kSeatEffectFrames = 6;
inline constexpr int kSeatScoreFrames = 5;
inline constexpr Spot kHandText = {96, 32};
inline constexpr Spot kTell = {64, 26};

// ---- The seat panels (panel coordinates below each seat's GROUP) ----
// Each seat's panel lies below its circle, under the row of the bet buttons: the avatar at the
// left, name and money beside it, the caste badge along the bottom. The side seats' stand at the
// screen's edges, leaving the near seats' stakes between them.
inline constexpr Spot kSeatPanel[4] = {{405, 496}, {608, 384}, {205, 496}, {2, 384}};
inline constexpr Spot kSeatPanelSize = {190, 100};
// The face shows the avatar from its point (80, 2), 20 pixels wider than the face's own box.
inline constexpr Box kSeatFace = {0, 0, 56, 76};
inline constexpr Spot kAvatarView = {80, 2};
inline constexpr Spot kAvatarBust = {kSeatFace.w + 20, kSeatFace.h};
inline constexpr Box kSeatShadow = {6, 66, 64, 12};
inline constexpr Box kSeatName = {82, 12, 106, 14};
inline constexpr Box kSeatMoney = {82, 32, 106, 14};
inline constexpr Box kSeatCaste = {0, 76, kCasteBadge.x, kCasteBadge.y};
inline constexpr Spot kSeatCasteOffset = {0, 0};
inline constexpr Box kSeatJoin = {47, 26, 96, 28};
// A seat's speech bubble from the panel's corner: the tail's tip on the face, the body right of
// it, below the name and left of the tool bar at seat 0.
inline constexpr Spot kBubbleOnPanel = {50, 28};
inline constexpr Spot BubbleAt(int seat) {
    return {kSeatPanel[seat].x + kBubbleOnPanel.x, kSeatPanel[seat].y + kBubbleOnPanel.y};
}
inline constexpr Spot kBubbleAt[4] = {BubbleAt(0), BubbleAt(1), BubbleAt(2), BubbleAt(3)};

// ---- The jackpot display (screen coordinates; its GROUP is the whole screen) ----
// Lines 0..3 lie over the seats' circles, the pool (line 4) in the top left corner.
inline constexpr Box kJackpotLine = {0, 0, 196, 28};
inline constexpr Spot JackpotLine(int line) {
    return line == 4 ? Spot{12, 1}
                     : Spot{kSeatCircle[line].x - kJackpotLine.w / 2, kSeatCircle[line].y - 14};
}
inline constexpr Box kJackpotDigits = {60, 5, 13, 20};  // NUM_NUM: one digit's cell
// The burst round a line as it appears, from the line's corner: it keeps off the neighbours'
// panels and above the plate of the bet below the circle.
inline constexpr Box kJackpotBurst = {-10, -12, 216, 52};
// The marquee's texts run 32 pixels below the panel's top, below the room's name and the exit
// button and above the dealer's plate; the band behind them.
inline constexpr Box kMarqueeBand = {0, 30, kScreenW, 28};

// ---- The exit button and the shoe counter (panel coordinates below their GROUP) ----
// The button in the top right corner, above the jackpot's marquee band; the counter (its
// caption and the cards left) below the shoe on the felt.
inline constexpr Box kExitGroup = {532, 2, 264, 140};
inline constexpr Box kExitButton = {198, 2, 64, 24};
inline constexpr Box kShoePicture = {0, 114, 80, 24};
inline constexpr Box kShoeNumber = {36, 119, 40, 14};
inline constexpr Spot kShoeDigit = {14, 14};

// ---- The shuffle display (panel coordinates below its GROUP) ----
inline constexpr Box kShuffleGroup = {300, 150, 200, 140};
inline constexpr Box kShuffleFrame = {0, 0, 200, 140};  // every frame covers the whole panel
inline constexpr Spot kShuffleCard = {40, 56};

// ---- The settings dialog (panel coordinates below its GROUP) ----
inline constexpr Box kSettingGroup = {250, 160, 300, 224};
inline constexpr Box kSettingBack = {0, 0, 300, 224};
inline constexpr Box kSettingClose = {266, 8, 26, 26};
inline constexpr int kSettingRowTop = 58;
inline constexpr int kSettingRowStep = 38;
inline constexpr int kSettingOnX = 168;  // the item's markers: on, and off this far right
inline constexpr int kSettingOffStep = 66;
inline constexpr Spot kSettingMarker = {22, 22};

// ---- The auto-play dialog (screen coordinates; its GROUP and shade are the whole screen) ----
inline constexpr Box kPinchBack = {230, 130, 340, 320};
inline constexpr int kPinchRowTop = 184;  // the three spinner rows
inline constexpr int kPinchRowStep = 48;
inline constexpr Box kPinchArrow = {0, 0, 30, 28};
inline constexpr int kPinchDownX = 370;
inline constexpr int kPinchUpX = 506;
inline constexpr Box kPinchNumber = {404, 0, 96, 18};
inline constexpr Spot kPinchDigit = {16, 18};
inline constexpr int kPinchRuleTop = 350;  // the rule boxes, side by side
inline constexpr Box kPinchRule = {250, 0, 22, 22};
inline constexpr int kPinchRuleStep = 104;
inline constexpr Box kPinchStart = {276, 398, 108, 32};
inline constexpr Box kPinchCancel = {416, 398, 108, 32};

// ---- The rules book (panel coordinates below its GROUP) ----
inline constexpr Box kBookGroup = {150, 96, 500, 360};
inline constexpr Box kBook = {0, 0, 500, 360};
inline constexpr Box kBookLast = {36, 316, 72, 28};
inline constexpr Box kBookNext = {392, 316, 72, 28};
inline constexpr Box kBookClose = {462, 10, 28, 28};

}  // namespace mkres
