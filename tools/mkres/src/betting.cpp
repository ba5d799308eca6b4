// The widgets of the betting phase: the banker panel, the bet dialog and the chip stacks.
#include <span>
#include <string>

#include "archives.h"
#include "synth.h"

namespace mkres {
namespace {

// ---- The banker ----

struct Dealer {
    std::uint32_t hair, skin, vest;
    bool longHair, glasses;
};
constexpr Dealer kDealers[kBankerSets] = {
    {0x1A1410, 0xF0C8A0, 0x161616, false, false},  // a young man in black
    {0x6A3A1A, 0xF6D2B0, 0x7A1622, true, false},   // a woman in red
    {0xB8B8B8, 0xE2B890, 0x1C2A5A, false, true},   // an older man in navy, with glasses
};

// One of the four looks of a dealer: 0 as usual, 1 thinking (insurance, 19 and 20), 2 glad
// (blackjack, 21), 3 sorry (bust).
Canvas DealerFigure(const Dealer& d, int look) {
    // The figure is kBankerFigureWidth wide but as tall as the whole plate, so BankerPlate can
    // draw it at (0, 0) over the plate's left part.
    const int w = kBankerFigureWidth, h = kBankerPlate.h;
    Canvas c(w, h);
    const float cx = w / 2.0f;
    const Rgb skin = FromHex(d.skin), hair = FromHex(d.hair), dark = FromHex(0x2A1A12);
    // Long hair is drawn before everything else, so the shoulders and the head cover it and it
    // shows only around them.
    if (d.longHair) c.FillEllipse(cx, 48, 24, 34, hair);
    // Shoulders in a vest over a white shirt, a red bow tie.
    c.FillRoundRect(8, 66, w - 16, 40, 18, FromHex(d.vest));
    // The white shirt strip is 18 pixels wide and centred on cx. The next line runs a thin
    // half-opaque line of the vest colour down its middle.
    c.FillRect(static_cast<int>(cx) - 9, 66, 18, 30, FromHex(0xF4F4F4));
    c.FillRect(static_cast<int>(cx) - 1, 74, 2, 22, FromHex(d.vest), 0.5f);
    // The neck is drawn after the shirt so it covers the shirt's top rows. The bow tie's two lobes
    // and darker knot then go over the neck's lower edge.
    c.FillRect(static_cast<int>(cx) - 6, 56, 12, 12, skin);
    c.FillEllipse(cx - 6, 69, 6, 4, FromHex(0xC01828));
    c.FillEllipse(cx + 6, 69, 6, 4, FromHex(0xC01828));
    c.FillEllipse(cx, 69, 2.5f, 2.5f, FromHex(0x801018));
    // Head, hair over its top.
    c.FillEllipse(cx, 36, 19, 22, hair);
    c.FillEllipse(cx, 42, 16, 18, skin);
    if (!d.longHair) c.FillEllipse(cx, 26, 16, 7, hair);
    c.FillEllipse(cx - 16, 42, 3, 5, skin);  // ears
    c.FillEllipse(cx + 16, 42, 3, 5, skin);
    // Brows and eyes.
    const float browLeft = look == 1 ? 33 : 35, browRight = look == 3 ? 36 : 35;
    c.FillEllipse(cx - 7, browLeft, 4.5f, 1.2f, dark);
    c.FillEllipse(cx + 7, browRight, 4.5f, 1.2f, dark);
    if (look == 2) {  // eyes closed with joy
        // A ring with its lower half painted over in skin by the next line leaves an upward arch.
        // The skin strip covers rows 41 to 43.
        c.FillRing(cx - 7, 41, 3.5f, 2.5f, 1.2f, dark);
        c.FillRect(static_cast<int>(cx) - 11, 41, 22, 3, skin);
    } else {
        c.FillEllipse(cx - 7, 40, 2.2f, 2.6f, dark);
        c.FillEllipse(cx + 7, 40, 2.2f, 2.6f, dark);
    }
    // The glasses are drawn after the eyes, so their rims lie over them. A 4-by-1 bridge joins the
    // two rims at row 39.
    if (d.glasses) {
        c.FillRing(cx - 7, 40, 5.5f, 4.5f, 1.2f, FromHex(0x303030));
        c.FillRing(cx + 7, 40, 5.5f, 4.5f, 1.2f, FromHex(0x303030));
        c.FillRect(static_cast<int>(cx) - 2, 39, 4, 1, FromHex(0x303030));
    }
    // The mouth.
    const Rgb lips = FromHex(0xA83A3A);
    // Look 0 draws lips at row 51 and covers their top with skin one row higher, leaving a lower
    // crescent. Look 1 draws a small round mouth shifted right. Look 2 draws an open mouth with a
    // white strip and two half-opaque cheek spots. Any other look covers the lower part of the
    // lips instead, leaving an upper arc.
    switch (look) {
        case 0:
            c.FillEllipse(cx, 51, 5, 2.5f, lips);
            c.FillEllipse(cx, 50, 5.5f, 1.5f, skin);
            break;
        case 1:
            c.FillEllipse(cx + 2, 51, 2.5f, 2.5f, lips);
            break;
        case 2:
            c.FillEllipse(cx, 50, 7, 4.5f, lips);
            c.FillRect(static_cast<int>(cx) - 5, 47, 10, 3, FromHex(0xFFFFFF));
            c.FillEllipse(cx - 11, 47, 3, 2, FromHex(0xE87A7A), 0.5f);
            c.FillEllipse(cx + 11, 47, 3, 2, FromHex(0xE87A7A), 0.5f);
            break;
        default:
            c.FillEllipse(cx, 53, 5, 2.5f, lips);
            c.FillEllipse(cx, 54.5f, 5.5f, 2, skin);
            break;
    }
    return c;
}

// The sliding picture: the dealer on the left of a plate whose right part holds the captions.
Canvas BankerPlate(const Dealer& d, int look) {
    // The plate fills the whole canvas first. A 2-pixel gold divider at x = kBankerFigureWidth
    // then separates the figure from the caption area. The figure is composited last, so it lies
    // over the plate.
    Canvas c(kBankerPlate.w, kBankerPlate.h);
    Plate(c, 0, 0, kBankerPlate.w, kBankerPlate.h, 14, 0.92f);
    c.FillRoundRect(kBankerFigureWidth, 8, 2, kBankerPlate.h - 16, 1, kGold, 0.5f);
    c.Draw(DealerFigure(d, look), 0, 0);
    return c;
}

// The text is centred horizontally, and its top sits at (caption height − text height) / 2. For
// example, a caption 40 tall with text 24 tall starts at y 8.
Canvas Caption(std::string_view text, int height) {
    Canvas c(kBankerCaption.w, kBankerCaption.h);
    c.BoldTextCentred(text, kBankerCaption.w / 2, (kBankerCaption.h - height) / 2, height, kGold,
                      kInk);
    return c;
}

// key is the script key. file is the base name given to both AddPair and PairNames, so the script
// refers to the pictures written. text is the caption drawn.
struct CaptionKey {
    const char* key;
    const char* file;
    const char* text;  // CP950
};
// The captions in the order the script gives them (around the number boxes).
constexpr CaptionKey kCaptionsBefore[] = {
    {"10POINT_IMG", "bk_insurance", "要買保險嗎？"},
    {"21POINT_IMG", "bk_21", "二十一點！"},
    {"COUNTDOWN_IMG", "bk_bet", "請下注"},
    {"COUNTDOWN2_IMG", "bk_betstart", "開始下注"},
};
// These captions are written after COUNTDOWN_NUM1 and COUNTDOWN_NUM2, and before POINT_NUM.
constexpr CaptionKey kCaptionsAfter[] = {
    {"BJ_IMG", "bk_bj", "BLACKJACK!"},           {"YES_IMG", "bk_yes", "好！"},
    {"OVER21_IMG", "bk_over", "莊家爆牌！"},     {"MYTURN_IMG", "bk_myturn", "莊家回合"},
    {"START_IMG", "bk_start", "開始發牌"},       {"HIT_IMG", "bk_hit", "莊家補牌"},
    {"HITAGAIN_IMG", "bk_hitagain", "再補一張"}, {"POINT_IMG", "bk_point", "莊家點數"},
};

// ---- Chips ----

std::string ChipFaceName(int kind) {
    // The names are chip_face0 to chip_face6 for the seven kinds that BetDlgArchive draws.
    return "chip_face" + std::to_string(kind);
}

}  // namespace

// Each s.Key or s.Plus call appends to the script in call order, so the order of the calls below
// is the order of entries in bankerdlg.scp.
PackFiles BankerDlgArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The banker: the sliding dealer, the captions of the deal and his voice.");
    s.Key("GROUP", kBankerGroup);
    // Three dealers of four looks; the looks of a dealer share one shape.
    s.Key("BANKER_PIC", 12, "resource/banker%d_%d.bmp", "resource/banker%da.bmp");
    for (int set = 0; set < kBankerSets; ++set)
        for (int look = 0; look < 4; ++look) {
            const Canvas plate = BankerPlate(kDealers[set], look);
            const std::string base = "banker" + std::to_string(set);
            files.push_back({base + "_" + std::to_string(look) + ".bmp", plate.ColourBmp()});
            // Only look 0 writes an alpha picture. The four looks of a dealer share one shape, so
            // that single mask serves all of them.
            if (look == 0) files.push_back({base + "a.bmp", plate.AlphaBmp()});
        }
    s.Key("BANKER_IMG", kBankerPlate);
    // Two digit strips, a big one and a small one, both pale gold. They are written as picture
    // pairs and named by BIGNUM_PIC and SMALLNUM_PIC.
    const Canvas big = DigitStrip(kBigDigit, 34, kPaleGold);
    const Canvas small = DigitStrip(kSmallDigit, 28, kPaleGold);
    AddPair(files, "bk_bignum", big);
    AddPair(files, "bk_smallnum", small);
    s.Key("BIGNUM_PIC", PairNames("bk_bignum"));
    s.Key("SMALLNUM_PIC", PairNames("bk_smallnum"));
    auto captions = [&](std::span<const CaptionKey> list) {
        for (const CaptionKey& k : list) {
            // Only a caption starting with an ASCII capital letter, as "BLACKJACK!" does, is drawn
            // 26 tall. All the others are 24 tall.
            const bool latin = k.text[0] >= 'A' && k.text[0] <= 'Z';
            AddPair(files, k.file, Caption(k.text, latin ? 26 : 24));
            s.Key(k.key, kBankerCaption, PairNames(k.file));
        }
    };
    // The countdown number boxes sit between the two caption lists, and POINT_NUM follows the
    // second list, as the script order requires.
    captions(kCaptionsBefore);
    s.Key("COUNTDOWN_NUM1", kBankerNumber);
    s.Key("COUNTDOWN_NUM2", kBankerBigNumber);
    captions(kCaptionsAfter);
    s.Key("POINT_NUM", kBankerNumber);
    // The entry count is sets × lines. The names follow set by set: every line of set 0 first,
    // then every line of set 1, and so on.
    s.Key("SOUND", kBankerSets * kBankerLines);
    for (int set = 0; set < kBankerSets; ++set)
        for (int line = 0; line < kBankerLines; ++line)
            s.Plus(BankerVoiceName(set, line));
    PutScript(files, "bankerdlg.scp", s);
    return files;
}

PackFiles BetDlgArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The bet dialog: three chip buttons at the table's middle, OK, CLEAR and RESET");
    s.Comment("below the seat that bets; screen coordinates.");
    // The group spans the whole screen, so every box below is in screen coordinates.
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    Canvas back(kBetBack.w, kBetBack.h);
    Plate(back, 0, 0, kBetBack.w, kBetBack.h, 12);
    // The title is centred across the back plate, 6 pixels below its top.
    back.BoldTextCentred("請選擇籌碼", kBetBack.w / 2, 6, 16, kPaleGold, kInk);
    AddPair(files, "bet_back", back);
    s.Key("BACK_PIC", PairNames("bet_back"));
    s.Key("BACK_IMG", kBetBack);
    AddPair(files, "bet_left", ButtonStrip(kBetLeft.w, kBetLeft.h, "<", 14));
    AddPair(files, "bet_right", ButtonStrip(kBetRight.w, kBetRight.h, ">", 14));
    s.Key("LEFT_BTN", kBetLeft, PairNames("bet_left"));
    s.Key("RIGHT_BTN", kBetRight, PairNames("bet_right"));

    // The socket a chip sits in: a gold ring that glows under the mouse.
    const int socket = kBetSelect[0].w;
    Canvas select(socket, socket * 4);
    const std::uint32_t rims[4] = {0xB8923A, 0xFFE48A, 0x8A6A2A, 0x6A6A6A};
    for (int f = 0; f < 4; ++f) {
        const float mid = socket / 2.0f, top = static_cast<float>(f * socket);
        // A radius of mid − 1 leaves a 1-pixel margin, so the antialiased edge stays inside each
        // frame.
        select.FillEllipse(mid, top + mid, mid - 1, mid - 1, FromHex(f == 3 ? 0x303030 : 0x0A140E));
        select.FillRing(mid, top + mid, mid - 1, mid - 1, f == 1 ? 4.0f : 2.5f, FromHex(rims[f]));
    }
    AddPair(files, "bet_select", select);
    s.Key("SELECT_PIC", PairNames("bet_select"));
    // One socket box is written per kBetSelect entry, three in all.
    s.Key("SELECT_BTN", 3);
    for (const Box& b : kBetSelect)
        s.Plus(b);
    // Seven chip faces, one per kind from 0 to 6, in kind order.
    s.Key("CHIP_PIC", 7);
    for (int kind = 0; kind < 7; ++kind) {
        AddPair(files, ChipFaceName(kind), ChipFace(kind, kBetChipSize));
        s.Plus(PairNames(ChipFaceName(kind)));
    }
    s.Key("CHIP_IMG", 3);
    for (const Box& b : kBetSelect)
        s.Plus(Box{b.x + kBetChipInset, b.y + kBetChipInset, kBetChipSize, kBetChipSize});
    // One point per seat, for four seats, where that seat's OK, CLEAR and RESET buttons go.
    s.Key("SEAT2SCREEN", 4);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(SeatButtonsPoint(seat));
    const ButtonKey buttons[] = {
        {"CLEAR_BTN", "bet_clear", "清除", kBetClear},
        {"OK_BTN", "bet_ok", "確定", kBetOk},
        {"RESET_BTN", "bet_reset", "重設", kBetReset},
        {"SAME_BTN", "bet_same", "同上注", kBetSame},
        {"FINISH_BTN", "bet_finish", "完成", kBetFinish},
    };
    AddButtonKeys(files, s, buttons, 16);
    s.Key("SEAT_POS", 4);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(SeatChipLanding(seat));
    // The box is the circle's diameter square. Each point is a circle's top-left corner, its
    // centre minus the radius. For example, a centre (300, 400) with radius 20 gives (280, 380).
    s.Key("EMPTY_IMG", 0, 0, 2 * kSeatCircleRadius, 2 * kSeatCircleRadius);
    for (const Spot& c : kSeatCircle)
        s.Plus(c.x - kSeatCircleRadius, c.y - kSeatCircleRadius);
    PutScript(files, "betdlg.scp", s);
    return files;
}

PackFiles ChipDlgArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The chips of every seat: bet and split stacks by the circles, the banker's");
    s.Comment("payouts in front of the stacks they pay, insurance beside the bets or above the");
    s.Comment("side seats' hands; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    // One stack picture per chip kind. MONEY_UNIT then lists each kind's value in the same kind
    // order.
    s.Key("CHIP_PIC", kChipKinds);
    for (int kind = 0; kind < kChipKinds; ++kind) {
        const std::string base = "chip_stack" + std::to_string(kind);
        AddPair(files, base, StackChip(kind));
        s.Plus(PairNames(base));
    }
    s.Key("MONEY_UNIT", kChipKinds);
    for (int unit : kMoneyUnits)
        s.Plus(unit);
    // Each chip in a stack is shifted kStackStep vertically from the one below it.
    s.Key("CHIP_OFFSET", 0, kStackStep);
    s.Key("DOUBLE_OFFSET", 0, 0);
    s.Key("GROUP_OFFSET", 0, 0);
    const Box chip{0, 0, kStackChip.x, kStackChip.y};
    // GROUP_CHIPSET1 takes each seat's split stack (group 1), and GROUP_CHIPSET2 takes its bet
    // stack (group 0).
    s.Key("GROUP_CHIPSET1", chip, 4);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(PlayerStack(seat, 1));
    s.Key("GROUP_CHIPSET2", chip, 4);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(PlayerStack(seat, 0));
    // Two points per seat, seat by seat: seat 0 group 0, seat 0 group 1, seat 1 group 0, and so
    // on.
    s.Key("BANKER_CHIPSET", chip, 4);
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group)
            s.Plus(BankerStack(seat, group));
    // The same point is written twice per seat, because an insurance's second stack stands on its
    // first.
    s.Key("INSUR_CHIPSET", chip, 4);
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group)
            s.Plus(kInsuranceChip[seat]);

    AddPair(files, "chip_digits", DigitStrip(kAmountDigit, 12, FromHex(0xFFFFFF)));
    s.Key("NUM_PIC", PairNames("chip_digits"));
    // An amount box sits on its plate, 4 pixels in and 1 down; the plates lie where the
    // dialog's refresh puts them (chip_places).
    const Box amount{0, 0, kPlate.x - 6, kAmountDigit.y};
    const Box plate{0, 0, kPlate.x, kPlate.y};
    const Spot split = PlayerStack(0, 1), bet = PlayerStack(0, 0);
    // The gap is measured at seat 0 only. It serves the other seats only if their split and bet
    // stacks are spaced the same way. For example, split.x 100, bet.x 160 and kBetPlateLeft 8 give
    // 52.
    const int betDx = bet.x - chip_places::kBetPlateLeft - split.x;
    s.Key("CHIP_NUM", 4, amount, betDx, 0);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(PlayerStack(seat, 1).x + 4, PlayerStack(seat, 1).y + chip_places::kPlateDrop + 1);
    // The plates lie over their amounts (they are made after them): a rim with a faint fill.
    Canvas money(kPlate.x, kPlate.y);
    // The plate is a fill at 0.15 opacity under a gold rim 1.2 pixels wide, corner radius 7.
    money.FillRoundRect(0, 0, kPlate.x, kPlate.y, 7, FromHex(0x101010), 0.15f);
    money.StrokeRoundRect(0, 0, kPlate.x, kPlate.y, 7, 1.2f, kGold, 0.9f);
    AddPair(files, "chip_plate", money);
    s.Key("MONEY_PIC", PairNames("chip_plate"));
    // MONEY_IMG uses the same betDx offset as CHIP_NUM, so each plate and its amount shift
    // together.
    s.Key("MONEY_IMG", 4, plate, betDx, 0);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(PlayerStack(seat, 1).x, PlayerStack(seat, 1).y + chip_places::kPlateDrop);
    // Insurance and the banker's payouts: each box on its plate and each plate below its stack
    // as the dialog carries them when they slide; an insurance's second stack stands on its
    // first, and so do its box and plate (no offset).
    using chip_places::kRevealAmountIn;
    using chip_places::kRevealDrop;
    // Offsets 0, 0: the second insurance stack's box coincides with the first one's.
    s.Key("INSUR_NUM", 4, amount, 0, 0);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(InsurancePlate(seat).x + kRevealAmountIn, InsurancePlate(seat).y);
    s.Key("INSURM_IMG", 4, plate, 0, 0);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(InsurancePlate(seat));
    s.Key("BANKER_NUM", 4, amount, kRevealAmountIn, kRevealDrop);
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group)
            s.Plus(BankerStack(seat, group));
    s.Key("BANKER_IMG", 4, plate, 0, kRevealDrop);
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group)
            s.Plus(BankerStack(seat, group));
    PutScript(files, "chipdlg.scp", s);
    return files;
}

}  // namespace mkres
