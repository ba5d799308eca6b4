// The cards on the table: the rows of the four seats and the banker (their totals' digits and
// places) and the deal control (the flight of a card from the shoe to each place, and the turn
// of a card over its slot).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "archives.h"

namespace mkres {
namespace {

const Rgb kWhite = FromHex(0xFFFFFF);

// Text with a dark outline two pixels wide, readable over a card and over the felt.
void OutlinedText(Canvas& c, std::string_view text, int cx, int y, int height, Rgb colour) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx * dx + dy * dy <= 5) c.TextCentred(text, cx + dx, y + dy, height, kInk, 0.85f);
    c.TextCentred(text, cx, y, height, colour);
    c.TextCentred(text, cx + 1, y, height, colour);
}

Canvas TotalDigits() {
    const Spot cell = kTotalDigit;
    Canvas c(cell.x * 10, cell.y);
    for (int d = 0; d < 10; ++d)
        OutlinedText(c, std::to_string(d), d * cell.x + cell.x / 2, 1, cell.y - 2, kWhite);
    return c;
}

Canvas TotalSeparator() {
    Canvas c(kTotalSeparator.x, kTotalSeparator.y);
    OutlinedText(c, "/", kTotalSeparator.x / 2, 1, kTotalSeparator.y - 4, kPaleGold);
    return c;
}

// ---- Rows ----

// Where slot 0 of a seat's group 0 lies before the opening shift, and the script's places
// relative to it.
ScriptText RowScript(Spot slot, bool banker) {
    ScriptText s;
    s.Comment(banker ? "The banker's row of cards and its totals."
                     : "A seat's cards: group 0, and group 1 beside it after a split.");
    const Box paint{0, 0, kCard.x, kCard.y};
    s.Key("CARD_WH", kCard);
    s.Key("GROUP", slot.x, slot.y, 3 * kHandWidth, kCard.y + 40);
    s.Key("POINTNUM_PIC", PairNames("card_digits"));
    s.Key("SEPERATE_PIC", PairNames("card_separator"));
    s.Key("PAINT_RECT", paint);
    s.Key("OFFSET", kCardStep, 0);
    // Group 1 lies beside group 0 (the row adds 10 and -40 to these).
    s.Key("GROUP_OFFSET", kHandWidth + kSplitGap - 10, kSplitDrop + 40);
    s.Key("COVER_OFFSET", 0);
    const int shift = banker ? 0 : kOpeningShift;
    s.Key("ORI_OFFSET", shift);
    s.Key("TEXT_PIC", 4);
    // Over the middle of a hand of two: the tell above it, the effect across it, the score
    // along its foot.
    const int middle = shift + kHandWidth / 2;
    s.Key("TELL_IMG", middle - kTell.x / 2, -kTell.y - 4, kTell.x, kTell.y);
    s.Key("SCOREPIC", 3, kSeatScoreFrames, kSeatScoreFrames, kSeatScoreFrames);
    s.Key("SCOREIMG", middle - kSeatScore.x / 2, kCard.y - kSeatScore.y - 4, kSeatScore.x,
          kSeatScore.y);
    s.Key("EFFECTPIC", 4, kSeatEffectFrames, kSeatEffectFrames, kSeatEffectFrames,
          kSeatEffectFrames);
    s.Key("EFFECTIMG", middle - kSeatEffect.x / 2, 20, kSeatEffect.x, kSeatEffect.y);
    return s;
}

PackFiles RowArchive(const std::string& name, Spot slot, bool banker) {
    PackFiles files;
    AddPair(files, "card_digits", TotalDigits());
    AddPair(files, "card_separator", TotalSeparator());
    PutScript(files, name + ".scp", RowScript(slot, banker));
    return files;
}

// ---- The deal ----

// A card back turned by angle and scaled, over its shadow on the felt.
Canvas Flying(const Canvas& back, float angle, float scale) {
    const Canvas card = Transformed(back, angle, scale, scale, 1);
    Canvas c(card.Width() + 5, card.Height() + 6);
    Canvas shadow(card.Width(), card.Height());
    for (int y = 0; y < card.Height(); ++y)
        for (int x = 0; x < card.Width(); ++x)
            shadow.Blend(x, y, kInk, card.Alpha(x, y) * 0.35f);
    c.Draw(shadow, 4, 5);
    c.Draw(card, 0, 0);
    return c;
}

// The middle of slot 0 of each place: the four seats (unsplit), the banker, the discard tray.
Spot DealTarget(int target) {
    if (target < 4)
        return {kHandCentre[target].x - kHandWidth / 2 + kCard.x / 2,
                kHandCentre[target].y + kCard.y / 2};
    if (target == 4)
        return {kBankerHand.x - kHandWidth / 2 + kCard.x / 2, kBankerHand.y + kCard.y / 2};
    return {100 + kCard.x / 2, 50 + kCard.y / 2};
}

// Turn image k of 8: the back narrows as the card rises, then a blank face widens.
Canvas TurnImage(const Canvas& back, int k) {
    constexpr float kWidths[8] = {0.94f, 0.68f, 0.4f, 0.12f, 0.12f, 0.4f, 0.68f, 0.96f};
    constexpr float kLift[8] = {1.02f, 1.05f, 1.07f, 1.08f, 1.08f, 1.07f, 1.05f, 1.02f};
    Canvas face(kCard.x, kCard.y);
    face.FillRoundRect(0, 0, kCard.x, kCard.y, 6, FromHex(0xFCFCF8));
    face.StrokeRoundRect(0, 0, kCard.x, kCard.y, 6, 1, FromHex(0x7A7A70));
    const Canvas card = Transformed(k < 4 ? back : face, 0, kWidths[k] * kLift[k], kLift[k], 0);
    Canvas c(kTurnPicture.x, kTurnPicture.y);
    // The shadow falls further as the card rises.
    const int drop = static_cast<int>((kLift[k] - 1) * 60) + 2;
    const int x = (kTurnPicture.x - card.Width()) / 2, y = (kTurnPicture.y - card.Height()) / 2;
    Canvas shadow(card.Width(), card.Height());
    for (int j = 0; j < card.Height(); ++j)
        for (int i = 0; i < card.Width(); ++i)
            shadow.Blend(i, j, kInk, card.Alpha(i, j) * 0.3f);
    c.Draw(shadow, x + drop, y + drop);
    c.Draw(card, x, y - drop / 2);
    return c;
}

constexpr const char* kTargetFiles[6] = {"deal0", "deal1",      "deal2",
                                         "deal3", "dealbanker", "dealwaste"};
constexpr const char* kTargetKeys[6] = {"DEAL0_IMG", "DEAL1_IMG",  "DEAL2_IMG",
                                        "DEAL3_IMG", "BANKER_IMG", "WASTE_IMG"};

}  // namespace

PackFiles SeatCardArchive(int seat) {
    return RowArchive("seatcard" + std::to_string(seat), SplitHandSlot(seat), false);
}

PackFiles BankerCardArchive() {
    return RowArchive("bankercard", {kBankerHand.x - kHandWidth / 2, kBankerHand.y}, true);
}

PackFiles DealCtrl2Archive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The deal: a card back flies from the shoe to each place in eight frames, and a");
    s.Comment("face-up card turns over its slot; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    const Canvas back = CardBackPicture();
    for (int target = 0; target < 6; ++target) {
        const std::string base = kTargetFiles[target];
        s.Key(kTargetKeys[target], kDealFrames, "resource/" + base + "_%d.bmp",
              "resource/" + base + "_%da.bmp");
        const Spot from = kShoeMouth, to = DealTarget(target);
        for (int f = 0; f < kDealFrames; ++f) {
            // Quick out of the shoe, slowing as it lands; it turns straight on the way.
            const float t = static_cast<float>(f + 1) / kDealFrames;
            const float eased = 1 - (1 - t) * (1 - t);
            const Canvas frame = Flying(back, -0.9f * (1 - eased), 0.82f + 0.18f * eased);
            const int cx = from.x + static_cast<int>(std::lround((to.x - from.x) * eased));
            const int cy = from.y + static_cast<int>(std::lround((to.y - from.y) * eased));
            const std::string name = base + "_" + std::to_string(f);
            AddPair(files, name, frame);
            s.Plus(std::max(0, cx - frame.Width() / 2), std::max(0, cy - frame.Height() / 2),
                   frame.Width(), frame.Height());
        }
    }
    s.Key("ROTATE_PIC", 8, "resource/turn%d.bmp", "resource/turn%da.bmp");
    for (int k = 0; k < 8; ++k)
        AddPair(files, "turn" + std::to_string(k), TurnImage(back, k));
    s.Key("ROTATE_IMG", 6);
    for (int target = 0; target < 6; ++target)
        s.Plus(0, 0, kTurnPicture.x, kTurnPicture.y);
    PutScript(files, "dealctrl2.scp", s);
    return files;
}

}  // namespace mkres
