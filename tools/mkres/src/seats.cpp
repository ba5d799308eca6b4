// The widgets of the people at the table: the four seat panels and the jackpot display.
#include <cmath>
#include <numbers>
#include <string>

#include "archives.h"

namespace mkres {
namespace {

// ---- The seat panels ----

Canvas Shadow() {
    // Stacks five ellipses at 12% opacity, each 5 px narrower and 1 px shorter than the one
    // before. The middle, where all five overlap, ends up darkest, and the shadow fades toward its
    // rim, which gets only one layer.
    const Box& b = kSeatShadow;
    Canvas c(b.w, b.h);
    for (int i = 0; i < 5; ++i)
        c.FillEllipse(b.w / 2.0f, b.h / 2.0f, b.w / 2.0f - i * 5, b.h / 2.0f - i, kInk, 0.12f);
    return c;
}

// Only the GROUP line depends on the seat: it places the panel of that seat. Every other key is
// the same for all seats, and the pair names refer to the pictures that SeatInfoArchive puts into
// each seat's archive.
ScriptText SeatScript(int seat) {
    ScriptText s;
    s.Comment("A seat's panel: avatar, caste badge, name and money, or the join button.");
    s.Key("GROUP", kSeatPanel[seat], kSeatPanelSize);
    s.Key("SHADOW_PIC", PairNames("seat_shadow"));
    s.Key("SHADOW_IMG", kSeatShadow);
    s.Key("FACE_IMG", kSeatFace);
    s.Key("CASTE_IMG", kSeatCaste);
    s.Key("CASTE_OFFSET", kSeatCasteOffset);
    s.Key("NAME_LAB", kSeatName);
    s.Key("MONEY_LAB", kSeatMoney);
    s.Key("JOIN_PIC", PairNames("seat_join"));
    s.Key("JOIN_BTN", kSeatJoin);
    return s;
}

// ---- The jackpot display ----

const Rgb kFlame = FromHex(0xFF9A2A);

// Digit 0..9 in gold; picture 10 (loaded, never shown) is a blank cell.
Canvas JackpotDigit(int d) {
    const Box& cell = kJackpotDigits;
    Canvas c(cell.w, cell.h);
    // Picture 10 skips the text and stays an empty transparent canvas, which makes it the blank
    // cell.
    if (d < 10) c.BoldTextCentred(std::to_string(d), cell.w / 2, 1, 18, kPaleGold, kInk);
    return c;
}

// The separator between groups of three: a dot low in the gap after its cell's left part.
Canvas JackpotDot() {
    const Box& cell = kJackpotDigits;
    Canvas c(cell.w, cell.h);
    c.FillEllipse(7, cell.h - 4.5f, 1.8f, 1.8f, kPaleGold);
    return c;
}

Canvas JackpotBack() {
    const Box& b = kJackpotLine;
    Canvas c(b.w, b.h);
    c.FillRoundRect(0, 0, b.w, b.h, 8, FromHex(0x2A0A0A), 0.9f);
    c.StrokeRoundRect(0, 0, b.w, b.h, 8, 1.5f, kGold);
    c.BoldText("彩金", 5, (b.h - 14) / 2, 14, kFlame, kInk);
    return c;
}

// Burst set 1: gold rays that shoot up and down from the line's plate and grow; set 2: sparks
// that fly out round it and fade. Both leave the plate itself clear, since they are drawn over
// it.
Canvas Burst(int set, int frame) {
    const Box& b = kJackpotBurst;
    // The centre of the jackpot line's plate in this canvas's coordinates. The burst box's x and y
    // are subtracted, so they are offsets from the line's own corner. plateX and plateY are the
    // plate's half width and half height, with 1 px extra vertically.
    const float cx = -b.x + kJackpotLine.w / 2.0f, cy = -b.y + kJackpotLine.h / 2.0f;
    const float plateX = kJackpotLine.w / 2.0f, plateY = kJackpotLine.h / 2.0f + 1;
    Canvas c(b.w, b.h);
    // JackpotArchive passes frames 0 to 5, so t runs 0, 0.2, ... 1.0.
    const float t = frame / 5.0f;
    if (set == 0) {
        for (int k = 0; k < 7; ++k) {
            // Seven angles from 25° to 155° in steps of 130/6, about 21.7°. k = 3 gives 90°, a ray
            // straight up and straight down.
            const float a = static_cast<float>((25 + k * 130.0 / 6) * std::numbers::pi / 180);
            const float dx = std::cos(a), dy = std::sin(a);
            // From frame 0 to frame 5 the ray grows from 4 to 11 px long, its far half width from
            // 4 to 6 px, and its opacity falls from 0.85 to 0.45.
            const float len = 4 + 7 * t;
            for (int side : {-1, 1}) {
                // The ray starts where its line through the centre meets the plate's top or bottom
                // edge. dy is at least sin 25°, so the division never meets zero. For k = 3, dx is
                // 0, so x0 = cx.
                const float x0 = cx + dx / dy * plateY, y0 = cy + side * plateY;
                const float x1 = x0 + dx * len, y1 = y0 + side * dy * len;
                const float w0 = 2, w1 = 4 + 2 * t;  // half widths across the ray
                const Canvas::Vertex ray[4] = {{x0 - dy * w0, y0 + side * dx * w0},
                                               {x0 + dy * w0, y0 - side * dx * w0},
                                               {x1 + dy * w1, y1 - side * dx * w1},
                                               {x1 - dy * w1, y1 + side * dx * w1}};
                // Neighbouring rays alternate between gold and flame.
                c.FillPolygon(ray, k % 2 ? kGold : kFlame, 0.85f - 0.4f * t);
            }
        }
    } else {
        for (int k = 0; k < 18; ++k) {
            // Eighteen sparks 20° apart, each turned a further 0, 0.2 or 0.4 rad by k % 3 so the
            // ring looks uneven.
            const float a = static_cast<float>(k * 2 * std::numbers::pi / 18 + (k % 3) * 0.2f);
            // How far a spark lies beyond the plate: 4 px at t = 0. At t = 1 it is from 6.8 px (k
            // % 4 = 0) up to 8 px (k % 4 = 3).
            const float r = 4 + 4 * t * (0.7f + 0.3f * static_cast<float>(k % 4) / 3);
            const float x = std::cos(a) * (plateX + r), y = std::sin(a) * (plateY + r);
            // On a diagonal, the ellipse through plateX + r and plateY + r can still fall inside a
            // wide plate's rectangle. Such sparks are skipped, which keeps the plate clear.
            if (std::abs(x) < plateX && std::abs(y) < plateY) continue;
            // Sparks shrink from a radius of 2.5 to 1.3 and fade from full to 40% opacity.
            c.FillEllipse(cx + x, cy + y, 2.5f - 1.2f * t, 2.5f - 1.2f * t, FromHex(0xFFFFFF),
                          1.0f - 0.6f * t);
        }
    }
    return c;
}

Canvas MarqueeBand() {
    const Box& b = kMarqueeBand;
    Canvas c(b.w, b.h);
    c.FillRect(0, 0, b.w, b.h, FromHex(0x1A0606), 0.75f);
    c.FillRect(0, 0, b.w, 1, kGold, 0.9f);
    c.FillRect(0, b.h - 1, b.w, 1, kGold, 0.9f);
    return c;
}

}  // namespace

// Every seat's archive holds the same two picture pairs. Only the script's name (seatinfo0.scp and
// so on) and its GROUP line differ per seat.
PackFiles SeatInfoArchive(int seat) {
    PackFiles files;
    AddPair(files, "seat_shadow", Shadow());
    AddPair(files, "seat_join", ButtonStrip(kSeatJoin.w, kSeatJoin.h, "入座", 16));
    PutScript(files, "seatinfo" + std::to_string(seat) + ".scp", SeatScript(seat));
    return files;
}

PackFiles JackpotArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The jackpot display: a line over each seat's circle and the pool's in the corner,");
    s.Comment("their win bursts and the marquee; screen coordinates.");
    // The count 5 must match the five Plus lines that follow, one per JackpotLine(0..4).
    s.Key("OFFSET_4", 5);
    for (int line = 0; line < 5; ++line)
        s.Plus(JackpotLine(line));
    // A GROUP as large as the whole screen, so every box in this script is in screen coordinates.
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    AddPair(files, "jp_back", JackpotBack());
    s.Key("BACK_PIC", PairNames("jp_back"));
    s.Key("BACK_IMG", kJackpotLine);
    // The count 2 matches the two template lines written below, one per burst set. The files
    // behind each template are numbered 0 to 5, as in jp_burst1_0.
    s.Key("EFFECT_PIC", 2);
    for (int set = 0; set < 2; ++set) {
        const std::string base = "jp_burst" + std::to_string(set + 1) + "_";
        for (int f = 0; f < 6; ++f)
            AddPair(files, base + std::to_string(f), Burst(set, f));
        s.Plus("resource/" + base + "%d.bmp", "resource/" + base + "%da.bmp");
    }
    s.Key("EFFECT_IMG1", kJackpotBurst);
    s.Key("EFFECT_IMG2", kJackpotBurst);
    AddPair(files, "jp_num", DigitStrip({kJackpotDigits.w, kJackpotDigits.h}, 18, kPaleGold));
    s.Key("NUM_PIC", PairNames("jp_num"));
    AddPair(files, "jp_dot", JackpotDot());
    s.Key("DOT_PIC", PairNames("jp_dot"));
    // Eleven pictures, jp_digit0 to jp_digit10, the last one blank, for the %d template of
    // NUMIIMG_PIC.
    for (int d = 0; d <= 10; ++d)
        AddPair(files, "jp_digit" + std::to_string(d), JackpotDigit(d));
    s.Key("NUMIIMG_PIC", "resource/jp_digit%d.bmp", "resource/jp_digit%da.bmp");
    s.Key("NUM_NUM", kJackpotDigits);
    AddPair(files, "jp_marquee", MarqueeBand());
    s.Key("MARQUEE_PIC", PairNames("jp_marquee"));
    s.Key("MARQUEE_IMG", kMarqueeBand);
    PutScript(files, "jackpotdlg2.scp", s);
    return files;
}

}  // namespace mkres
