// Pictures the frame loads once and hands to several widgets: the card sheets and backs
// (pool.wad), the caste badges (caste.wad) and the seat cards' effect, score, hand-text and
// tell pictures (seatcardres.wad).
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "WidgetTable.h"
#include "archives.h"
#include "picture/wad.h"

namespace mkres {
namespace {

using V = Canvas::Vertex;

const Rgb kRed = FromHex(0xC81E28);
const Rgb kBlack = FromHex(0x1A1A1A);

// A suit sign of height size centred on (cx, cy): 0 clubs, 1 diamonds, 2 hearts, 3 spades.
void Suit(Canvas& c, int suit, float cx, float cy, float size, Rgb colour) {
    // Every offset is a fraction of s, half the requested size, so each sign reaches from about cy
    // - s to cy + s. Clubs is three circles and a stem, diamonds a rhombus, hearts two circles
    // over a downward triangle, and spades an upward triangle over two circles and a stem.
    const float s = size / 2;
    switch (suit) {
        case 0:
            c.FillEllipse(cx, cy - s * 0.45f, s * 0.42f, s * 0.42f, colour);
            c.FillEllipse(cx - s * 0.45f, cy + s * 0.1f, s * 0.42f, s * 0.42f, colour);
            c.FillEllipse(cx + s * 0.45f, cy + s * 0.1f, s * 0.42f, s * 0.42f, colour);
            // The stem runs from the middle down to cy + s and widens from 0.24 s to 0.7 s.
            c.FillPolygon(std::array{V{cx - s * 0.12f, cy}, V{cx + s * 0.12f, cy},
                                     V{cx + s * 0.35f, cy + s}, V{cx - s * 0.35f, cy + s}},
                          colour);
            break;
        case 1:
            c.FillPolygon(std::array{V{cx, cy - s}, V{cx + s * 0.72f, cy}, V{cx, cy + s},
                                     V{cx - s * 0.72f, cy}},
                          colour);
            break;
        case 2:
            c.FillEllipse(cx - s * 0.45f, cy - s * 0.35f, s * 0.52f, s * 0.52f, colour);
            c.FillEllipse(cx + s * 0.45f, cy - s * 0.35f, s * 0.52f, s * 0.52f, colour);
            c.FillPolygon(std::array{V{cx - s * 0.95f, cy - s * 0.2f},
                                     V{cx + s * 0.95f, cy - s * 0.2f}, V{cx, cy + s}},
                          colour);
            break;
        default:
            c.FillEllipse(cx - s * 0.45f, cy + s * 0.15f, s * 0.48f, s * 0.48f, colour);
            c.FillEllipse(cx + s * 0.45f, cy + s * 0.15f, s * 0.48f, s * 0.48f, colour);
            c.FillPolygon(std::array{V{cx, cy - s}, V{cx + s * 0.92f, cy + s * 0.05f},
                                     V{cx - s * 0.92f, cy + s * 0.05f}},
                          colour);
            c.FillPolygon(
                std::array{V{cx - s * 0.1f, cy + s * 0.2f}, V{cx + s * 0.1f, cy + s * 0.2f},
                           V{cx + s * 0.35f, cy + s}, V{cx - s * 0.35f, cy + s}},
                colour);
            break;
    }
}

// Rank indexes used across this file: 0 is the ace, 1 to 9 are the cards 2 to 10, and 10 to 12 are
// J, Q, K.
constexpr const char* kRanks[13] = {"A", "2", "3",  "4", "5", "6", "7",
                                    "8", "9", "10", "J", "Q", "K"};

enum class Tint { Plain, Grey, Jackpot };

// Grey weighs red, green and blue 0.3, 0.59 and 0.11, then keeps 62% of that, so white turns into
// a 62% grey. Jackpot returns the colour unchanged: its look comes from CardFace's paper and gold
// frame.
Rgb Tinted(Rgb c, Tint t) {
    if (t == Tint::Grey) {
        const float v = (c.r * 0.3f + c.g * 0.59f + c.b * 0.11f) * 0.62f;
        return {v, v, v};
    }
    return c;
}

// The pips of ranks 2..10 in the middle of a card: (column 0..2, row 0..6) of a grid whose rows
// run from the top pip to the bottom one.
struct Pip {
    int col, row;
};
// Row rank - 1 holds the pips of rank index rank. Only its first kPipCounts[rank - 1] entries are
// read, and the rest stay {0, 0}. Example: the 5 (rank 4) has four corners plus {1, 3}, the
// middle.
constexpr Pip kPips[9][10] = {
    {{1, 0}, {1, 6}},
    {{1, 0}, {1, 3}, {1, 6}},
    {{0, 0}, {2, 0}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 3}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {0, 3}, {2, 3}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 3}, {2, 3}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 3}, {2, 3}, {1, 5}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 3}, {0, 4}, {2, 4}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}, {0, 4}, {2, 4}, {1, 5}, {0, 6}, {2, 6}},
};
// kPipCounts[i] is i + 2, the number of pips on the card 2 + i.
constexpr int kPipCounts[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};

// The corner index: the rank over a small suit sign, drawn a little bold.
Canvas CardIndex(int rank, int suit, Rgb ink) {
    // The text height starts at 18 and shrinks until the text is at most 15 px wide, stopping at
    // 11. It is drawn twice 1 px apart to look bold, with an 11 px suit sign centred below at y =
    // 26.
    Canvas c(16, 34);
    const char* text = kRanks[rank];
    int height = 18;
    while (height > 11 && c.TextWidth(text, height) > 15)
        --height;
    const int x = (15 - c.TextWidth(text, height)) / 2;
    c.Text(text, x, 1, height, ink);
    c.Text(text, x + 1, 1, height, ink);
    Suit(c, suit, 8.0f, 26.0f, 11, ink);
    return c;
}

// One card face at (x, y) of the sheet: the corner indexes (the lower one upside down) and the
// middle: the pips, one large sign for an ace, a framed letter for a face card.
void CardFace(Canvas& c, int x, int y, int rank, int suit, Tint tint) {
    const int w = kCard.x, h = kCard.y;
    const Rgb paper = tint == Tint::Jackpot ? FromHex(0xFFF2C0) : FromHex(0xFCFCF8);
    // Diamonds (1) and hearts (2) are red. Clubs and spades are black.
    const Rgb ink = Tinted(suit == 1 || suit == 2 ? kRed : kBlack, tint);
    c.FillRoundRect(x, y, w, h, 6, Tinted(paper, tint));
    c.StrokeRoundRect(x, y, w, h, 6, 1, Tinted(FromHex(0x7A7A70), tint));
    if (tint == Tint::Jackpot) c.StrokeRoundRect(x + 2, y + 2, w - 4, h - 4, 5, 2, kGold);
    const Canvas index = CardIndex(rank, suit, ink);
    c.Draw(index, x + 1, y + 3);
    // Turned by π, so the lower index reads upside down. It is placed against the bottom right
    // corner with the same 1 and 3 px margins.
    const Canvas turned = Transformed(index, 3.14159265f, 1, 1, 0);
    c.Draw(turned, x + w - 1 - turned.Width(), y + h - 3 - turned.Height());
    const float mx = x + w / 2.0f, my = y + h / 2.0f;
    if (rank == 0) {
        Suit(c, suit, mx, my, 30, ink);
    } else if (rank < 10) {
        // Three columns 9 pixels apart between the indexes, seven rows 9 pixels apart.
        for (int i = 0; i < kPipCounts[rank - 1]; ++i) {
            const Pip p = kPips[rank - 1][i];
            // Column 0..2 maps to mx - 9, mx, mx + 9, and row 0..6 maps to my - 27 up to my + 27.
            // The middle pip of the 5, {1, 3}, lands on (mx, my).
            Suit(c, suit, mx + (p.col - 1) * 9.0f, my - 27 + p.row * 9.0f, 11, ink);
        }
    } else {
        // Indexed by rank - 10: one robe colour each for J, Q and K.
        constexpr std::uint32_t kRobes[3] = {0xD8E4F4, 0xF6D8DC, 0xF4E6B8};
        const int fx = x + 18, fy = y + 14, fw = w - 36, fh = h - 28;
        c.FillRoundRect(fx, fy, fw, fh, 3, Tinted(FromHex(kRobes[rank - 10]), tint));
        c.StrokeRoundRect(fx, fy, fw, fh, 3, 1.5f, ink);
        c.TextCentred(kRanks[rank], static_cast<int>(mx), fy + 6, 28, ink);
        c.TextCentred(kRanks[rank], static_cast<int>(mx) + 1, fy + 6, 28, ink);
        Suit(c, suit, mx, fy + fh - 16.0f, 16, ink);
    }
}

Canvas CardSheet(Tint tint) {
    // Thirteen columns by rank and four rows by suit. The card (rank, suit) sits at (rank ×
    // kCard.x, suit × kCard.y).
    Canvas c(kCard.x * 13, kCard.y * 4);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank)
            CardFace(c, rank * kCard.x, suit * kCard.y, rank, suit, tint);
    return c;
}

Canvas CardBack(Tint tint) {
    Canvas c(kCard.x, kCard.y);
    const int w = kCard.x, h = kCard.y;
    c.FillRoundRect(0, 0, w, h, 6, Tinted(FromHex(0xFCFCF8), tint));
    c.FillRoundRect(4, 4, w - 8, h - 8, 4, Tinted(FromHex(0x9A1A24), tint));
    // For each k, 8 px apart, a and b are the x of two opposite diagonals on row i. Starting k at
    // -h lets lines that enter from the left edge cross the card too. Only pixels inside a 6 px
    // margin are blended.
    for (int k = -h; k < w; k += 8) {  // a diagonal lattice
        for (int i = 0; i < h; ++i) {
            const int a = k + i, b = k + h - i;
            if (a >= 6 && a < w - 6 && i >= 6 && i < h - 6)
                c.Blend(a, i, Tinted(FromHex(0xE8B8B8), tint), 0.55f);
            if (b >= 6 && b < w - 6 && i >= 6 && i < h - 6)
                c.Blend(b, i, Tinted(FromHex(0xE8B8B8), tint), 0.55f);
        }
    }
    // A gold medallion in the middle.
    c.FillEllipse(w / 2.0f, h / 2.0f, 13, 13, Tinted(FromHex(0x7A1018), tint));
    c.FillRing(w / 2.0f, h / 2.0f, 13, 13, 2, Tinted(kGold, tint));
    c.TextCentred("BJ", w / 2, h / 2 - 8, 16, Tinted(kPaleGold, tint));
    c.StrokeRoundRect(0, 0, w, h, 6, 1, Tinted(FromHex(0x7A7A70), tint));
    return c;
}

}  // namespace

// The plain back, which pack.cpp's RoomBackground also draws in the shoe and at its mouth.
Canvas CardBackPicture() {
    return CardBack(Tint::Plain);
}

namespace {

// A word that swells and brightens over the frames of an effect or a score.
Canvas Banner(Spot size, std::string_view text, int frame, int frames, Rgb colour) {
    Canvas c(size.x, size.y);
    // t runs from 0 at the first frame to 1 at the last. A single-frame banner gets t = 1. The
    // text height grows from 50% to 80% of the banner's height, shrinking to fit within size.x -
    // 16 but not below 8.
    const float t = frames > 1 ? static_cast<float>(frame) / (frames - 1) : 1.0f;
    int height = static_cast<int>(size.y * (0.5f + 0.3f * t));
    while (height > 8 && c.TextWidth(text, height) > size.x - 16)
        --height;
    // The plate darkens from 0.35 to 0.65 opacity while the text colour moves from 40% white to
    // the row's own colour.
    c.FillRoundRect(2, 2, size.x - 4, size.y - 4, size.y / 2.0f - 2, kInk, 0.35f + 0.3f * t);
    c.BoldTextCentred(text, size.x / 2, (size.y - height) / 2, height,
                      Mix(colour, FromHex(0xFFFFFF), 0.4f * (1 - t)), kInk);
    return c;
}

struct EffectRow {
    const char* text;
    std::uint32_t colour;
};
constexpr EffectRow kEffects[4] = {
    {"三條七", 0xFF6A3A}, {"黑桃BJ", 0xE8C25A}, {"過五關", 0x6AD0FF}, {"BLACKJACK", 0xF4DE9A}};
constexpr EffectRow kScores[3] = {{"贏", 0xF4DE9A}, {"輸", 0xB0B0B0}, {"和", 0x9AD8FF}};
// Entry 0 is empty, so hand_text0 stays a blank picture (see the check below).
constexpr const char* kHandTexts[4] = {"", "BLACKJACK", "紅心BJ", "黑桃BJ"};
constexpr const char* kTells[6] = {"要牌", "停牌", "加倍", "分牌", "投降", "爆牌"};

}  // namespace

PackFiles PoolArchive() {
    // The jackpot sheet greyed after drawing, so its cream paper and gold frame turn grey. The
    // plain Grey sheet is different: it greys only the plain card's colours.
    Canvas jackpotGrey = CardSheet(Tint::Jackpot);
    jackpotGrey.Shade([](int, int, Rgb c) { return Tinted(c, Tint::Grey); });
    // The four sheets share one shape, so their alpha is one picture; the backs have theirs.
    const Canvas pictures[POOL_COUNT] = {CardSheet(Tint::Plain),   CardBack(Tint::Plain),
                                         CardSheet(Tint::Grey),    CardBack(Tint::Grey),
                                         CardSheet(Tint::Jackpot), jackpotGrey};
    PackFiles files;
    // Picture p is paired with the names of PoolPicture(p), so the array's order must follow those
    // names. The first picture to use an alpha name writes it, and later pictures with the same
    // reduced name reuse that entry.
    for (int p = 0; p < POOL_COUNT; ++p) {
        const PictureFiles names = PoolPicture(p);
        files.push_back({WadReduceName(names.colour), pictures[p].ColourBmp()});
        if (!FindFile(files, WadReduceName(names.alpha)))
            files.push_back({WadReduceName(names.alpha), pictures[p].AlphaBmp()});
    }
    return files;
}

const char* CasteName(int caste) {
    // Castes 1 to 3 are those the member shop rents.
    constexpr const char* kNames[kCasteCount] = {"", "銅卡會員", "銀卡會員", "金卡會員",
                                                 "鑽卡會員"};
    // Castes outside 0..kCasteCount-1 get an empty name.
    return caste >= 0 && caste < kCasteCount ? kNames[caste] : "";
}

PackFiles CasteArchive() {
    // Caste 0 (none) is only the badge's frame: the seat panel lays it over the caste shown, so
    // every badge wears the same frame.
    constexpr std::uint32_t kColours[kCasteCount] = {0xE8C25A, 0xC07A3A, 0xC8CCD8, 0xF0C040,
                                                     0x9AE0FF};
    const int w = kCasteBadge.x, h = kCasteBadge.y;
    // Half the badge's height is used as the corner radius, which gives fully rounded ends.
    const float r = h / 2.0f;
    PackFiles files;
    for (int caste = 0; caste < kCasteCount; ++caste) {
        Canvas c(w, h);
        const Rgb metal = FromHex(kColours[caste]);
        if (caste == 0) {
            c.StrokeRoundRect(0, 0, w, h, r, 1.5f, metal, 0.6f);
        } else {
            c.FillRoundRect(1, 1, w - 2, h - 2, r - 1, kPlateGreen, 0.85f);
            c.FillRoundRect(3, 3, w - 6, h / 2 - 3, r - 3, metal, 0.18f);
            // One star per caste level, 12 px apart from x = r. Caste 4 gets four.
            for (int star = 0; star < caste; ++star)
                c.FillEllipse(r + star * 12.0f, r, 4.5f, 4.5f, metal);
            // Centred 24 px right of the middle to stay clear of the stars.
            c.BoldTextCentred(CasteName(caste), w / 2 + 24, (h - 16) / 2, 16, metal, kInk);
        }
        const PictureFiles names = CastePicture(caste);
        // There is no FindFile check here, unlike PoolArchive, so each caste's names must differ.
        files.push_back({WadReduceName(names.colour), c.ColourBmp()});
        files.push_back({WadReduceName(names.alpha), c.AlphaBmp()});
    }
    return files;
}

PackFiles SeatCardResArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The seat cards' pictures: effects of special hands, scores, hand texts, tells.");
    // Rows of frames named by a template with the frame's number from 1.
    auto rows = [&](const char* file, std::span<const EffectRow> list, Spot size, int frames) {
        for (std::size_t row = 0; row < list.size(); ++row) {
            const std::string base = file + std::to_string(row) + "_";
            for (int f = 1; f <= frames; ++f)
                AddPair(files, base + std::to_string(f),
                        Banner(size, list[row].text, f - 1, frames, FromHex(list[row].colour)));
            s.Plus("resource/" + base + "%d.bmp", "resource/" + base + "%da.bmp");
        }
    };
    // The count 4 and then one frame count per row. These must agree with the four kEffects rows
    // and the Plus lines the call below adds.
    s.Key("EFFECTPIC", 4, kSeatEffectFrames, kSeatEffectFrames, kSeatEffectFrames,
          kSeatEffectFrames);
    rows("seat_effect", kEffects, kSeatEffect, kSeatEffectFrames);
    s.Key("SCOREPIC", 3, kSeatScoreFrames, kSeatScoreFrames, kSeatScoreFrames);
    rows("seat_score", kScores, kSeatScore, kSeatScoreFrames);
    s.Key("TEXT_PIC", 4);
    for (int k = 0; k < 4; ++k) {
        const std::string base = "hand_text" + std::to_string(k);
        Canvas c(kHandText.x, kHandText.y);
        // Skips the plate for the empty entry.
        if (*kHandTexts[k]) {
            // On a dark plate: it lies over the cards.
            c.FillRoundRect(1, 2, kHandText.x - 12, kHandText.y - 4, 12, kPlateGreen, 0.92f);
            c.StrokeRoundRect(1, 2, kHandText.x - 12, kHandText.y - 4, 12, 1.5f, kGold);
            c.BoldTextCentred(kHandTexts[k], (kHandText.x - 10) / 2, 7, 18, kPaleGold, kInk);
        }
        AddPair(files, base, c);
        s.Plus(PairNames(base));
    }
    s.Key("TELL_PIC", 6);
    for (int k = 0; k < 6; ++k) {
        const std::string base = "tell" + std::to_string(k);
        Canvas c(kTell.x, kTell.y);
        // Only the last tell, index 5, sits on a red plate. The others sit on green.
        c.FillRoundRect(0, 0, kTell.x, kTell.y, kTell.y / 2.0f, k == 5 ? kRed : kPlateGreen, 0.9f);
        c.StrokeRoundRect(0, 0, kTell.x, kTell.y, kTell.y / 2.0f, 1.5f, kGold);
        c.BoldTextCentred(kTells[k], kTell.x / 2, (kTell.y - 16) / 2, 16, kPaleGold, kInk);
        AddPair(files, base, c);
        s.Plus(PairNames(base));
    }
    // The script is built last but PutScript puts it first, ahead of every picture written above.
    PutScript(files, "seatcardres.scp", s);
    return files;
}

}  // namespace mkres
