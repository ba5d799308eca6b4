// The table's own tools: the exit button and the shoe counter, the shuffle display, the settings
// dialog, the auto-play dialog and the rules book.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "PayoutTable.h"
#include "archives.h"

namespace mkres {
namespace {

const Rgb kKey = FromHex(0xFF00FF);
constexpr int kShuffleFrames = 17;
constexpr int kPileFrames = 7;
constexpr int kRiffleFrames = 9;
const Rgb kCardFace = FromHex(0xF6F3EA);
const Rgb kCardBack = FromHex(0x9A1C26);
const Rgb kPaper = FromHex(0xF3E9CF);
const Rgb kLeather = FromHex(0x5A1A14);

// A keyed picture file, for the elements that take pixel (0, 0) as transparent.
void AddKeyed(PackFiles& out, const std::string& base, const Canvas& c) {
    out.push_back({base + ".bmp", c.KeyPaintedBmp(kKey)});
}

// A card seen from above, its back up, at (x, y) turned by angle degrees round its centre.
void CardBack(Canvas& c, float x, float y, float angle, float opacity = 1.0f) {
    const float a = angle * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
    const float hw = kShuffleCard.x / 2.0f, hh = kShuffleCard.y / 2.0f;
    const float cx = x + hw, cy = y + hh;
    auto corner = [&](float dx, float dy) {
        return Canvas::Vertex{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
    };
    const Canvas::Vertex body[4] = {corner(-hw, -hh), corner(hw, -hh), corner(hw, hh),
                                    corner(-hw, hh)};
    c.FillPolygon(body, kCardFace, opacity);
    const float in = 4;
    const Canvas::Vertex back[4] = {corner(-hw + in, -hh + in), corner(hw - in, -hh + in),
                                    corner(hw - in, hh - in), corner(-hw + in, hh - in)};
    c.FillPolygon(back, kCardBack, opacity);
}

// A pile of n cards seen from the side, growing up from its base at (x, y).
void Pile(Canvas& c, int x, int y, int n) {
    for (int k = 0; k < n; ++k) {
        c.FillRect(x, y - k * 2 - 2, kShuffleCard.x, 2, k % 2 ? kCardFace : FromHex(0xD8D2C2));
        c.FillRect(x, y - k * 2 - 2, 1, 2, FromHex(0x8A8478));
    }
    if (n > 0) CardBack(c, static_cast<float>(x), y - n * 2.0f - kShuffleCard.y, 0);
}

// ---- The exit button and the shoe counter ----

// The counter's plate: its caption at the left, the number of cards left drawn at its right.
Canvas Shoe() {
    const Box& b = kShoePicture;
    Canvas c(b.w, b.h);
    c.FillRoundRect(0, 0, b.w, b.h, 7, FromHex(0x2A180E), 0.9f);
    c.StrokeRoundRect(0, 0, b.w, b.h, 7, 1.2f, kGold, 0.9f);
    c.BoldText("牌靴", 6, (b.h - 14) / 2, 13, kPaleGold, kInk);
    return c;
}

ScriptText ExitScript() {
    ScriptText s;
    s.Comment("The exit button and the shoe with the number of cards left in it.");
    s.Key("GROUP", kExitGroup);
    s.Key("EXIT_PIC", PairNames("exit_btn"));
    s.Key("EXIT_BTN", kExitButton);
    s.Key("SHOE_PIC", PairNames("exit_shoe"));
    s.Key("SHOE_IMG", kShoePicture);
    s.Key("SHOE_NUMPIC", PairNames("exit_digits"));
    s.Key("SHOE_NUM", kShoeNumber);
    return s;
}

// ---- The shuffle display ----

// The seventeen frames of the shuffle: the two halves of the shoe slide apart and turn.
Canvas ShuffleFrame(int f) {
    Canvas c(kShuffleFrame.w, kShuffleFrame.h);
    const float t = f / 16.0f;
    const float spread = 50 * std::sin(t * 3.14159265f);
    for (int k = 0; k < 4; ++k) {
        const float lift = static_cast<float>(k) * 2;
        CardBack(c, 80 - spread - lift, 42 - lift, -12 * t * (k + 1) / 4);
        CardBack(c, 80 + spread + lift, 42 - lift, 12 * t * (k + 1) / 4);
    }
    return c;
}

// The piles of the riffle: the left (4) and the right (1) pile, lower frame by frame.
Canvas PileFrame(bool left, int f) {
    Canvas c(kShuffleFrame.w, kShuffleFrame.h);
    Pile(c, left ? 24 : kShuffleFrame.w - 24 - kShuffleCard.x, 130, 12 - f);
    return c;
}

// A riffle frame: a card falls from a pile into the middle, one step of nine.
Canvas RiffleFrame(int f) {
    Canvas c(kShuffleFrame.w, kShuffleFrame.h);
    const float t = (f - 1) / 8.0f;
    const float x = f % 2 ? 24 + 48 * t : kShuffleFrame.w - 24 - kShuffleCard.x - 48 * t;
    CardBack(c, x, 30 + 40 * t, (f % 2 ? 1 : -1) * (20 - 20 * t));
    return c;
}

PackFiles ShuffleArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The shuffle: 17 frames, the two piles of 7 frames and the riffle of 9 frames.");
    s.Key("GROUP", kShuffleGroup);
    s.Key("SHUFFLE4_IMG", kShuffleFrames, "resource/shuffle%d.bmp", "resource/shuffle%da.bmp");
    for (int f = 0; f < kShuffleFrames; ++f) {
        AddPair(files, "shuffle" + std::to_string(f), ShuffleFrame(f));
        s.Plus(kShuffleFrame);
    }
    for (bool left : {true, false}) {
        const std::string base = left ? "desk4_" : "desk1_";
        s.Key(left ? "DESK4_IMG" : "DESK1_IMG", kPileFrames, "resource/" + base + "%d.bmp",
              "resource/" + base + "%da.bmp");
        for (int f = 0; f < kPileFrames; ++f) {
            AddPair(files, base + std::to_string(f), PileFrame(left, f));
            s.Plus(kShuffleFrame);
        }
    }
    // The riffle's names count from 1; its first line holds no frame.
    s.Key("SHUFFLE_IMG", kRiffleFrames, "resource/riffle%d.bmp", "resource/riffle%da.bmp");
    s.Plus(kShuffleFrame);
    for (int f = 1; f <= kRiffleFrames; ++f) {
        AddPair(files, "riffle" + std::to_string(f), RiffleFrame(f));
        s.Plus(kShuffleFrame);
    }
    PutScript(files, "shufflectrl.scp", s);
    return files;
}

// ---- The settings dialog ----

constexpr const char* kSettingItems[4] = {"背景音樂", "遊戲音效", "表情與奇蹟", "聊天泡泡"};

Spot SettingSpot(int item, int spot) {
    return {kSettingOnX + spot * kSettingOffStep, kSettingRowTop + item * kSettingRowStep};
}

Canvas SettingBack() {
    const Box& b = kSettingBack;
    Canvas c(b.w, b.h);
    Plate(c, 0, 0, b.w, b.h, 14, 0.92f);
    c.BoldTextCentred("遊戲設定", b.w / 2, 14, 20, kPaleGold, kInk);
    for (int k = 0; k < 4; ++k) {
        const Spot on = SettingSpot(k, 0), off = SettingSpot(k, 1);
        c.BoldText(kSettingItems[k], 22, on.y + 2, 16, kPaleGold, kInk);
        for (const Spot& p : {on, off})
            c.FillRing(p.x + kSettingMarker.x / 2.0f, p.y + kSettingMarker.y / 2.0f, 9, 9, 1.5f,
                       kGold, 0.8f);
        c.Text("開", on.x + kSettingMarker.x + 4, on.y + 3, 14, kPaleGold);
        c.Text("關", off.x + kSettingMarker.x + 4, off.y + 3, 14, kPaleGold);
    }
    return c;
}

// The marker: a gold dot, four frames (normal, hover, pressed, disabled).
Canvas SettingMarker() {
    const Spot& m = kSettingMarker;
    Canvas c(m.x, m.y * 4);
    const std::uint32_t looks[4] = {0xE8C25A, 0xFFE48A, 0xB8923A, 0x8A8A8A};
    for (int f = 0; f < 4; ++f)
        c.FillEllipse(m.x / 2.0f, f * m.y + m.y / 2.0f, 6.5f, 6.5f, FromHex(looks[f]));
    return c;
}

ScriptText SettingScript() {
    ScriptText s;
    s.Comment("The settings dialog: music, sounds, emotions and miracles, chat bubbles.");
    s.Key("GROUP", kSettingGroup);
    s.Key("BACK_PIC", PairNames("setting_back"));
    s.Key("BACK_IMG", kSettingBack);
    s.Key("CLOSE_BTN", "resource/setting_close.bmp", kSettingClose);
    s.Key("CHK_PIC", PairNames("setting_marker"));
    s.Key("CHK_POS", 4);  // then a line per item: its spots on and off
    for (int k = 0; k < 4; ++k)
        s.Plus(SettingSpot(k, 0), SettingSpot(k, 1));
    return s;
}

// ---- The auto-play dialog ----

constexpr const char* kPinchRows[3] = {"停牌點數", "代打局數", "每局押注"};
constexpr const char* kPinchRules[3] = {"加倍", "分牌", "投降"};

int PinchRowY(int row) {
    return kPinchRowTop + row * kPinchRowStep;
}

Canvas PinchShade() {
    return Canvas(kScreenW, kScreenH, kInk, 0.35f);
}

Canvas PinchBack() {
    const Box& b = kPinchBack;
    Canvas c(b.w, b.h);
    Plate(c, 0, 0, b.w, b.h, 16, 0.94f);
    c.BoldTextCentred("代打設定", b.w / 2, 14, 22, kPaleGold, kInk);
    for (int row = 0; row < 3; ++row) {
        const int y = PinchRowY(row) - b.y;
        c.BoldText(kPinchRows[row], 22, y + 5, 16, kPaleGold, kInk);
        c.FillRoundRect(kPinchNumber.x - b.x - 4, y + 2, kPinchNumber.w + 8, 24, 5, kInk, 0.6f);
    }
    for (int k = 0; k < 3; ++k)
        c.Text(kPinchRules[k], kPinchRule.x + k * kPinchRuleStep - b.x + 28,
               kPinchRuleTop - b.y + 3, 15, kPaleGold);
    c.Text("其他規則", 22, kPinchRuleTop - b.y - 26, 14, kGold);
    return c;
}

// A check box: four frames (off, on, locked on, disabled).
Canvas PinchCheck() {
    const Box& b = kPinchRule;
    Canvas c(b.w, b.h * 4);
    for (int f = 0; f < 4; ++f) {
        const int top = f * b.h;
        const Rgb rim = f == 3 ? FromHex(0x7A7A7A) : kGold;
        c.FillRoundRect(1, top + 1, b.w - 2, b.h - 2, 4, kPlateGreen);
        c.StrokeRoundRect(1, top + 1, b.w - 2, b.h - 2, 4, 1.5f, rim);
        if (f == 1 || f == 2) {
            const Rgb tick = f == 2 ? FromHex(0xA0A0A0) : kPaleGold;
            const Canvas::Vertex v[6] = {{5, top + 11.0f}, {9, top + 15.0f}, {17, top + 5.0f},
                                         {18, top + 8.0f}, {9, top + 19.0f}, {4, top + 13.0f}};
            c.FillPolygon(v, tick);
        }
    }
    return c;
}

ScriptText PinchScript() {
    ScriptText s;
    s.Comment("The auto-play dialog over a shade of the whole table; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    s.Key("SHADOW_IMG", PairNames("pinch_shade"));
    s.Key("BACK_PIC", PairNames("pinch_back"));
    s.Key("BACK_IMG", kPinchBack);
    s.Key("UP_PIC", PairNames("pinch_up"));
    s.Key("DOWN_PIC", PairNames("pinch_down"));
    s.Key("RIGHT_PIC", PairNames("pinch_right"));
    s.Key("LEFT_PIC", PairNames("pinch_left"));
    const char* const keys[3][2] = {
        {"POINT_UP", "POINT_DOWN"}, {"COUNT_UP", "COUNT_DOWN"}, {"MONEY_UP", "MONEY_DOWN"}};
    for (int row = 0; row < 3; ++row) {
        const int y = PinchRowY(row);
        s.Key(keys[row][0], Box{kPinchUpX, y, kPinchArrow.w, kPinchArrow.h});
        s.Key(keys[row][1], Box{kPinchDownX, y, kPinchArrow.w, kPinchArrow.h});
    }
    s.Key("START_PIC", PairNames("pinch_start"));
    s.Key("START_BTN", kPinchStart);
    s.Key("CANCEL_PIC", PairNames("pinch_cancel"));
    s.Key("CANCEL_BTN", kPinchCancel);
    s.Key("CHKBOX_PIC", PairNames("pinch_check"));
    for (int k = 0; k < 3; ++k)
        s.Key("OTHERRULE_CHKBOX" + std::to_string(k + 1),
              Box{kPinchRule.x + k * kPinchRuleStep, kPinchRuleTop, kPinchRule.w, kPinchRule.h});
    s.Key("SMALLNUM_PIC", PairNames("pinch_digits"));
    const char* const numbers[3] = {"POINT_NUM", "COUNT_NUM", "MONEY_NUM"};
    for (int row = 0; row < 3; ++row)
        s.Key(numbers[row],
              Box{kPinchNumber.x, PinchRowY(row) + 5, kPinchNumber.w, kPinchNumber.h});
    return s;
}

// ---- The rules book ----

const Rgb kBookInk = FromHex(0x2A1A10);
const Rgb kBookMuted = FromHex(0x6A5A40);
// The left page's text column, and its middle, under which the title and the number stand.
constexpr int kLeftPageX = 30;
constexpr int kLeftPageCentre = kBook.w / 4 + 8;
constexpr int kRightPageX = kBook.w / 2 + 16;

// The book open at a page: two paper pages on a leather cover, the spine where they meet; the
// page's number under the left page unless it is 0, clear of the spine.
Canvas BookSpread(int number) {
    const Box& b = kBook;
    Canvas c(b.w, b.h);
    c.FillRoundRect(0, 0, b.w, b.h, 12, kLeather);
    c.StrokeRoundRect(0, 0, b.w, b.h, 12, 2, kGold, 0.8f);
    c.FillRect(16, 14, b.w - 32, b.h - 28, kPaper);
    c.FillRect(b.w / 2 - 1, 14, 2, b.h - 28, FromHex(0xB8A888));
    if (number > 0)
        c.TextCentred(std::to_string(number), kLeftPageCentre, b.h - 40, kBookNumberHeight,
                      kBookMuted);
    return c;
}

void BookTitle(Canvas& c, const char* title) {
    c.BoldTextCentred(title, kLeftPageCentre, 36, kBookTitleHeight, kLeather, kPaper);
}

// The right page of a chapter of prose: an ace and a king, the hand the game is named after.
void BookCards(Canvas& c) {
    const char* const ranks[2] = {"A", "K"};
    for (int k = 0; k < 2; ++k) {
        const int x = kBook.w / 2 + 60 + k * 70, y = 110 + k * 20;
        c.FillRoundRect(x + 3, y + 4, 84, 118, 6, kInk, 0.25f);
        c.FillRoundRect(x, y, 84, 118, 6, FromHex(0xFFFFFF));
        c.StrokeRoundRect(x, y, 84, 118, 6, 1, FromHex(0x8A8478));
        c.BoldText(ranks[k], x + 8, y + 6, 22, kCardBack, FromHex(0xFFFFFF));
        c.BoldTextCentred(ranks[k], x + 42, y + 40, 36, kCardBack, FromHex(0xFFFFFF));
    }
}

// A page of prose: the title, its lines on the left page, the cards on the right.
struct ProsePage {
    const char* title;
    const char* lines[6];
};

Canvas DrawProse(const ProsePage& page, int number) {
    Canvas c = BookSpread(number);
    BookTitle(c, page.title);
    for (int k = 0; k < 6; ++k)
        if (page.lines[k] && *page.lines[k])
            c.Text(page.lines[k], kLeftPageX, 80 + k * 36, kBookLineHeight, kBookInk);
    BookCards(c);
    return c;
}

// ---- The odds chapter: every payout of the money book, its figures booked by the table's own
// payout table, so that the book says what the table pays ----

using enum PayoutBooking::Kind;

// The rows, in the order the book lists them; bookings of one name share a row (a blackjack
// paid as it lands pays as one paid at the scoring).
struct PayoutName {
    PayoutBooking booking;
    const char* name;
};
constexpr PayoutName kPayoutNames[] = {
    {{Result, 1}, "一般勝局"}, {{Result, 2}, "黑傑克"}, {{Hand, 2}, "黑傑克"},
    {{Hand, 1}, "過五關"},     {{Hand, 3}, "三條七"},   {{Hand, 4}, "紅心BJ"},
    {{Hand, 5}, "黑桃BJ"},     {{Insurance}, "保險"},   {{EvenMoney}, "現賠"},
    {{Result, 4}, "平手"},     {{Surrender}, "投降"},
};

struct Booked {
    int stake, returned;
};

// What the payout table books for a stake under a booking, for a player of the given caste.
constexpr int kBookStake = 1000;
Booked BookPayout(PayoutBooking b, int caste) {
    PayoutTable t;
    t.SetSeatOptions(caste, 0, 0, 0);
    t.SetBet(0, kBookStake);
    switch (b.kind) {
        case Hand:
            t.PayHand(0, 0, b.code);
            break;
        case Result:
            t.PayResult(0, 0, b.code);
            break;
        case Insurance:
            t.SetInsurance(0);
            t.PayInsurance(0);
            return {t.InsuranceBet(0), t.InsurancePayout(0)};
        case EvenMoney:
            t.PayEvenMoney(0);
            return {kBookStake, t.InsurancePayout(0)};
        case Surrender:
            t.Surrender(0);
            break;
    }
    return {kBookStake, t.Payout(0, 0)};
}

std::string BookedOdds(PayoutBooking b, int caste) {
    const Booked booked = BookPayout(b, caste);
    return BookOdds(booked.stake, booked.returned);
}

// Chinese numerals up to 99, digits beyond.
std::string Numeral(int n) {
    static const char* const kDigits[10] = {"零", "一", "二", "三", "四",
                                            "五", "六", "七", "八", "九"};
    if (n < 0 || n > 99) return std::to_string(n);
    if (n < 10) return kDigits[n];
    return std::string(n >= 20 ? kDigits[n / 10] : "") + "十" + (n % 10 ? kDigits[n % 10] : "");
}

// A part of a whole: "一半", or a fraction ("三分之一").
std::string Share(int part, int whole) {
    if (2 * part == whole) return "一半";
    const int g = std::gcd(part, whole);
    return g > 0 ? Numeral(whole / g) + "分之" + Numeral(part / g) : Numeral(part);
}

// The castes the payout table pays more than a player without one, each a column of the table.
std::vector<int> RaisedCastes() {
    std::vector<int> raised;
    for (int caste = 1; caste < kCasteCount; ++caste)
        for (const PayoutName& p : kPayoutNames)
            if (BookedOdds(p.booking, caste) != BookedOdds(p.booking, 0)) {
                raised.push_back(caste);
                break;
            }
    return raised;
}

// The left page: a table of the payouts, a row each, a column for a player without a caste and
// one for each caste paid more; the right page: insurance, even money and the special hands.
Canvas DrawOdds(const char* title, int number) {
    Canvas c = BookSpread(number);
    BookTitle(c, title);
    const std::vector<int> raised = RaisedCastes();
    constexpr int kFiguresX = 100, kFiguresEnd = kBook.w / 2 - 4;
    const int column = (kFiguresEnd - kFiguresX) / static_cast<int>(raised.size() + 1);
    int y = 70;
    c.Text("牌型", kLeftPageX, y, kBookLineHeight, kBookMuted);
    c.Text("一般", kFiguresX, y, kBookLineHeight, kBookMuted);
    for (std::size_t k = 0; k < raised.size(); ++k)
        c.Text(CasteName(raised[k]), kFiguresX + static_cast<int>(k + 1) * column, y,
               kBookLineHeight, kBookMuted);
    c.FillRect(kLeftPageX, y + kBookLineHeight + 3, kFiguresEnd - kLeftPageX, 1, kBookMuted, 0.6f);
    y += 24;
    std::vector<std::string> listed;
    for (const PayoutName& p : kPayoutNames) {
        if (std::find(listed.begin(), listed.end(), p.name) != listed.end()) continue;
        listed.push_back(p.name);
        c.Text(p.name, kLeftPageX, y, kBookLineHeight, kBookInk);
        c.Text(BookedOdds(p.booking, 0), kFiguresX, y, kBookLineHeight, kBookInk);
        for (std::size_t k = 0; k < raised.size(); ++k)
            c.Text(BookedOdds(p.booking, raised[k]), kFiguresX + static_cast<int>(k + 1) * column,
                   y, kBookLineHeight, kBookInk);
        y += 22;
    }

    const std::string notes[] = {
        "莊家明牌為 A 時可買保險，",
        "保險金為押注的" + Share(BookPayout({Insurance}, 0).stake, kBookStake) + "，",
        "莊家為黑傑克時賠" + BookedOdds({Insurance}, 0) + "。",
        "手持黑傑克時可選現賠，",
        "立即" + BookedOdds({EvenMoney}, 0) + "賠付。",
        "",
        "過五關：五張牌未爆牌。",
        "三條七：三張七。",
        "紅心BJ：紅心 A 與 J。",
        "黑桃BJ：黑桃 A 與 J。",
        "",
        "祝您遊戲愉快！",
    };
    y = 70;
    for (const std::string& line : notes) {
        if (line.empty()) {
            y += 11;
            continue;
        }
        c.Text(line, kRightPageX, y, kBookLineHeight, kBookInk);
        y += 22;
    }
    return c;
}

// The table's rules, one chapter a page. The book shows its page pictures 0 to 3 as pages 1 to
// 4 and never its fifth, so the rules take four chapters, which the contents on page 0 list;
// the last is the odds chapter.
constexpr int kBookChapters = 4;
constexpr ProsePage kProse[kBookChapters - 1] = {
    {"一、遊戲目的",
     {"點數接近二十一點而不超過，", "並大於莊家者為勝。", "A 可算一點或十一點，",
      "J、Q、K 皆算十點，", "其餘依牌面點數計算。", "超過二十一點即爆牌。"}},
    {"二、莊家規則",
     {"莊家點數未滿十七點須補牌，", "滿十七點即停牌。", "莊家爆牌時，", "未爆牌的玩家皆勝。",
      "玩家與莊家點數相同為平手，", "押注退回。"}},
    {"三、玩家動作",
     {"要牌：再拿一張牌。", "停牌：不再拿牌。", "加倍：押注加倍，只拿一張。",
      "分牌：對子可分成兩手。", "投降：放棄此局，退回半注。", ""}},
};
constexpr const char* kOddsTitle = "四、賠率與保險";

const char* ChapterTitle(int k) {
    return k < kBookChapters - 1 ? kProse[k].title : kOddsTitle;
}

// Page 0, the open book: the contents.
ProsePage BookContentsPage() {
    ProsePage page = {"二十一點 遊戲規則", {}};
    for (int k = 0; k < kBookChapters; ++k)
        page.lines[k] = ChapterTitle(k);
    page.lines[kBookChapters] = "";
    page.lines[kBookChapters + 1] = "按「下一頁」翻閱";
    return page;
}

// Page picture k: chapter k, shown as page k + 1; the fifth is never shown and stays blank.
Canvas BookChapterFrame(int k) {
    if (k < kBookChapters - 1) return DrawProse(kProse[k], k + 1);
    if (k == kBookChapters - 1) return DrawOdds(kOddsTitle, k + 1);
    return BookSpread(0);
}

// Opening frame f of 8: the cover turns over from the right half to the left; frame 7 is the
// open book at page 0.
Canvas BookOpenFrame(int f) {
    if (f == 7) return DrawProse(BookContentsPage(), 0);
    const Box& b = kBook;
    Canvas c(b.w, b.h);
    const int half = b.w / 2;
    c.FillRoundRect(half, 0, half, b.h, 12, kLeather);
    c.StrokeRoundRect(half, 0, half, b.h, 12, 2, kGold, 0.8f);
    const float t = f / 7.0f;
    const int coverW = std::max(6, static_cast<int>(std::abs(std::cos(t * 3.14159265f)) * half));
    if (t < 0.5f) {
        c.FillRect(half + 10, 14, half - 26, b.h - 28, kPaper);
        c.FillRoundRect(half, 0, coverW, b.h, 10, Mix(kLeather, kInk, t));
        c.BoldTextCentred("規則說明", half + coverW / 2, b.h / 2 - 12, 24, kPaleGold, kInk);
    } else {
        c.FillRect(half, 14, half - 16, b.h - 28, kPaper);
        c.FillRoundRect(half - coverW, 0, coverW, b.h, 10, kLeather);
    }
    return c;
}

ScriptText BookScript() {
    ScriptText s;
    s.Comment("The rules book: 8 opening frames, 5 pages, and its three buttons.");
    s.Key("GROUP", kBookGroup);
    s.Key("OPEN_PIC", 8, "resource/book_open%d.bmp", "resource/book_open%da.bmp");
    s.Key("PAGE_PIC", 5, "resource/book_page%d.bmp", "resource/book_page%da.bmp");
    s.Key("OPEN_IMG", kBook);
    s.Key("BTN_NEXT", kBookNext, "resource/book_next.bmp");
    s.Key("BTN_LAST", kBookLast, "resource/book_last.bmp");
    s.Key("BTN_CLOSE", kBookClose, "resource/book_close.bmp");
    return s;
}

}  // namespace

PackFiles ExitDlgArchive() {
    PackFiles files;
    AddPair(files, "exit_btn", ButtonStrip(kExitButton.w, kExitButton.h, "離開", 15));
    AddPair(files, "exit_shoe", Shoe());
    AddPair(files, "exit_digits", DigitStrip(kShoeDigit, 13, kPaleGold));
    PutScript(files, "exitdlg.scp", ExitScript());
    return files;
}

PackFiles ShuffleCtrlArchive() {
    return ShuffleArchive();
}

PackFiles SettingDlgArchive() {
    PackFiles files;
    AddPair(files, "setting_back", SettingBack());
    AddPair(files, "setting_marker", SettingMarker());
    AddKeyed(files, "setting_close", ButtonStrip(kSettingClose.w, kSettingClose.h, "X", 14));
    PutScript(files, "settingdlg.scp", SettingScript());
    return files;
}

PackFiles PinchDlgArchive() {
    PackFiles files;
    AddPair(files, "pinch_shade", PinchShade());
    AddPair(files, "pinch_back", PinchBack());
    AddPair(files, "pinch_up", ButtonStrip(kPinchArrow.w, kPinchArrow.h, "▲", 14));
    AddPair(files, "pinch_down", ButtonStrip(kPinchArrow.w, kPinchArrow.h, "▼", 14));
    AddPair(files, "pinch_right", ButtonStrip(kPinchArrow.w, kPinchArrow.h, "＋", 16));
    AddPair(files, "pinch_left", ButtonStrip(kPinchArrow.w, kPinchArrow.h, "－", 16));
    AddPair(files, "pinch_start", ButtonStrip(kPinchStart.w, kPinchStart.h, "開始", 18));
    AddPair(files, "pinch_cancel", ButtonStrip(kPinchCancel.w, kPinchCancel.h, "取消", 18));
    AddPair(files, "pinch_check", PinchCheck());
    AddPair(files, "pinch_digits", DigitStrip(kPinchDigit, 16, kPaleGold));
    PutScript(files, "pinchdlg.scp", PinchScript());
    return files;
}

PackFiles ExplainArchive() {
    PackFiles files;
    for (int f = 0; f < 8; ++f)
        AddPair(files, "book_open" + std::to_string(f), BookOpenFrame(f));
    for (int p = 0; p < 5; ++p)
        AddPair(files, "book_page" + std::to_string(p), BookChapterFrame(p));
    AddKeyed(files, "book_next", ButtonStrip(kBookNext.w, kBookNext.h, "下一頁", 14));
    AddKeyed(files, "book_last", ButtonStrip(kBookLast.w, kBookLast.h, "上一頁", 14));
    AddKeyed(files, "book_close", ButtonStrip(kBookClose.w, kBookClose.h, "X", 14));
    PutScript(files, "explain.scp", BookScript());
    return files;
}

std::vector<std::string> BookContents() {
    const ProsePage page = BookContentsPage();
    return {page.lines, page.lines + kBookChapters};
}

std::string BookPayoutName(PayoutBooking booking) {
    for (const PayoutName& p : kPayoutNames)
        if (p.booking.kind == booking.kind && p.booking.code == booking.code) return p.name;
    return "";
}

std::string BookOdds(int stake, int returned) {
    if (stake <= 0 || returned <= 0) return "不賠";
    if (returned == stake) return "退回押注";
    if (2 * returned == stake) return "退回半注";
    if (returned < stake) return "退回押注的" + Share(returned, stake);
    const int gain = returned - stake, g = std::gcd(gain, stake);
    return Numeral(gain / g) + "比" + Numeral(stake / g);
}

}  // namespace mkres
