// The widgets of a turn: the action buttons, the insurance offer, the turn clock with its limit
// panel, and the acting seat's ring with its countdown.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "archives.h"

namespace mkres {
namespace {

const Rgb kWhite = FromHex(0xFFFFFF);
const Rgb kYellow = FromHex(0xFFE040);
const Rgb kRed = FromHex(0xE02828);

// ---- Action buttons ----

// Key, picture and label of the buttons in their key order; the script places them in the
// first seat's column (the widget moves them to the acting seat's).
constexpr const char* kActionKeys[5][3] = {
    {"HIT_BTN", "as_hit", "補牌"},
    {"DOUBLE_BTN", "as_double", "加倍"},
    {"STAND_BTN", "as_stand", "停牌"},
    {"SPLIT_BTN", "as_split", "分牌"},
    {"SURRENDER_BTN", "as_surrender", "投降"},
};

// The backing of n buttons: the whole block, opaque only around the buttons' rows.
Canvas ActionBack(int n) {
    Canvas c(kActionBackW, kActionBackH);
    // Up to kActionColumns buttons fit in one row, so the plate starts kActionPitch.y down and
    // leaves the block's top rows clear; with more buttons the plate covers the block from its
    // top.
    const int top = n > kActionColumns ? 0 : kActionPitch.y;
    const int columns = n > kActionColumns ? kActionColumns : n;
    // The width is one pitch per used column, less 4, plus the inset on both sides; the rest of
    // the canvas stays transparent.
    Plate(c, 0, top, columns * kActionPitch.x - 4 + 2 * kActionInset, kActionBackH - top, 9, 0.9f);
    return c;
}

// ---- The acting seat's ring ----

// Frame f of a ring of lights around a seat's circle: 24 lights, brightest where a spot runs
// round, an eighth of a turn a frame. Plain, the ring is faint and still.
Canvas SeatRing(bool chase) {
    const int s = kSeatRing;
    // All frames share one canvas, s wide, stacked down it: frame f fills rows f*s to f*s+s-1.
    Canvas c(s, s * kSeatRingFrames);
    const float r = kSeatCircleRadius + 5.0f;
    for (int f = 0; f < kSeatRingFrames; ++f) {
        const float mid = s / 2.0f, top = static_cast<float>(f * s);
        c.FillRing(mid, top + mid, r + 3, r + 3, 2.5f, kGold, chase ? 0.35f : 0.25f);
        // The spot moves one kSeatRingFrames-th of a turn per frame; angles start at the right and
        // run clockwise on screen because y grows downward.
        const float spot = static_cast<float>(f * 2 * std::numbers::pi / kSeatRingFrames);
        for (int k = 0; k < 24; ++k) {
            const float a = static_cast<float>(k * 2 * std::numbers::pi / 24);
            // std::remainder folds the difference into -pi..pi, so its absolute value is the
            // shortest way round; brightness then falls linearly to 0 at 1.3 radians. Lights are
            // pi/12 (about 0.26) apart, so when the spot sits on a light, the lights 1 to 4 steps
            // away get 0.80, 0.60, 0.40 and 0.19, and the fifth (1.31 away) gets none.
            float near = std::fabs(std::remainder(a - spot, 2 * std::numbers::pi_v<float>));
            near = std::max(0.0f, 1.0f - near / 1.3f);
            const float x = mid + std::cos(a) * r, y = top + mid + std::sin(a) * r;
            // The plain ring ignores near, so every frame has the same white dots over a fainter
            // band.
            if (!chase) {
                c.FillEllipse(x, y, 2.2f, 2.2f, kWhite, 0.55f);
                continue;
            }
            // The halo's opacity follows near; the core then grows from 2.6 to 3.6 and shifts from
            // gold to white at the spot itself.
            c.FillEllipse(x, y, 5.5f, 5.5f, kYellow, 0.25f * near);
            c.FillEllipse(x, y, 2.6f + near, 2.6f + near, Mix(kGold, kWhite, near),
                          0.7f + 0.3f * near);
        }
    }
    return c;
}

// The countdown's plate: a bulb at its top, the seconds drawn below it.
Canvas CountdownBulb() {
    // The bulb is centred across the plate, 10 pixels below its top; the grey block under it (rows
    // by+5 to by+8, with a dark line at by+7) is its base.
    const Spot& b = kCountdownSize;
    Canvas c(b.x, b.y);
    Plate(c, 0, 0, b.x, b.y, 8, 0.9f);
    const float bx = b.x / 2.0f, by = 10;
    c.FillEllipse(bx, by, 8, 8, kYellow, 0.3f);  // its glow
    c.FillEllipse(bx, by, 6, 6, FromHex(0xFFF0A0));
    c.FillEllipse(bx - 2, by - 2, 2, 2, kWhite, 0.9f);
    c.FillRect(static_cast<int>(bx) - 3, static_cast<int>(by) + 5, 6, 4, FromHex(0xA0A0A0));
    c.FillRect(static_cast<int>(bx) - 3, static_cast<int>(by) + 7, 6, 1, FromHex(0x505050));
    return c;
}

// ---- The turn clock ----

// A clock face; its rim glows brighter frame by frame. Grey, it is the same in greys.
Canvas ClockFace(int frame, bool grey) {
    const Box& b = kClockFace;
    Canvas c(b.w, b.h);
    const float mid = b.w / 2.0f, r = mid - 2;
    const Rgb rim = grey ? FromHex(0x8A8A8A) : kGold, face = grey ? FromHex(0x3A3A3A) : kPlateGreen;
    c.FillEllipse(mid, mid, r, r, face, 0.92f);
    // Rim opacity rises 0.2 per frame, so TimeInfoArchive's frames 0, 1 and 2 get 0.6, 0.8 and
    // 1.0.
    c.FillRing(mid, mid, r, r, 3, rim, 0.6f + 0.2f * frame);
    // Twelve hour dots, 30 degrees apart, 7 pixels inside the rim's radius.
    for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k * std::numbers::pi / 6);
        c.FillEllipse(mid + std::cos(a) * (r - 7), mid + std::sin(a) * (r - 7), 1.6f, 1.6f, rim);
    }
    return c;
}

// The pointer, a turn in eight frames.
Canvas ClockPointer() {
    const Box& b = kClockFace;
    Canvas c(b.w, b.h * 8);
    const float mid = b.w / 2.0f;
    for (int f = 0; f < 8; ++f) {
        // Frame 0 points straight up (-pi/2, since y grows downward), and each later frame turns a
        // further eighth clockwise; frame f's centre is f face-heights down the strip.
        const float a = static_cast<float>(f * std::numbers::pi / 4 - std::numbers::pi / 2);
        const float cy = f * b.h + mid;
        // The hand is 20 dots from the centre out to 9 pixels short of the face's edge; the hub is
        // drawn over its root.
        for (int step = 0; step < 20; ++step) {
            const float t = step * (mid - 9) / 20;
            c.FillEllipse(mid + std::cos(a) * t, cy + std::sin(a) * t, 1.6f, 1.6f, kPaleGold);
        }
        c.FillEllipse(mid, cy, 3, 3, kGold);
    }
    return c;
}

// The limit panel: the captions of the two bets; the labels show the amounts beside them.
Canvas LimitPanel() {
    const Box& b = kLimitPanel;
    Canvas c(b.w, b.h);
    Plate(c, 0, 0, b.w, b.h, 9, 0.9f);
    // kLimitLabel is a screen position, so subtracting the panel's top gives the label's row
    // inside the panel; the captions sit 1 above that row and 28 below it.
    const int dy = kLimitLabel.y - b.y;
    c.BoldText("最高注", 9, dy - 1, 14, kPaleGold, kInk);
    c.BoldText("最低注", 9, dy + 28, 14, kPaleGold, kInk);
    c.FillRect(8, b.h / 2, b.w - 16, 1, kGold, 0.35f);
    return c;
}

}  // namespace

PackFiles AutoSelectArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The action buttons: a block right of the banker's cards on a backing that fits");
    s.Comment("them; screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    s.Key("BACK_PIC", 5);
    // BACK_PIC lists five backings in loop order, so the one for n buttons is at position n-1.
    for (int n = 1; n <= 5; ++n) {
        const std::string base = "as_back" + std::to_string(n);
        AddPair(files, base, ActionBack(n));
        s.Plus(PairNames(base));
    }
    const Spot home = kActionBlock;
    s.Key("BACK_IMG", home.x, home.y, kActionBackW, kActionBackH);
    ButtonKey buttons[5];
    // Each box is the button's place in the five-button layout, offset from the block's screen
    // corner.
    for (int k = 0; k < 5; ++k) {
        const Spot at = ActionButtonAt(k, 5);
        buttons[k] = {kActionKeys[k][0], kActionKeys[k][1], kActionKeys[k][2],
                      Box{home.x + at.x, home.y + at.y, kActionButton.x, kActionButton.y}};
    }
    AddButtonKeys(files, s, buttons, 16);
    // All four seats get the same block corner.
    s.Key("SEAT2POS", 4);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(kActionBlock);
    // For each button count n, a key lists the n button offsets inside the block for that count.
    for (int n = 1; n <= 5; ++n) {
        s.Key("BUTTON2SEAT" + std::to_string(n), n);
        for (int j = 0; j < n; ++j)
            s.Plus(ActionButtonAt(j, n));
    }
    PutScript(files, "autoselect.scp", s);
    return files;
}

PackFiles InsuranceDlgArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The insurance or even-money offer between the near seats' hands, clear of their");
    s.Comment("totals and badges and of the action buttons of every seat.");
    s.Key("GROUP", kInsurGroup);
    Canvas back(kInsurGroup.w, kInsurGroup.h);
    Plate(back, 0, 0, back.Width(), back.Height(), 12, 0.92f);
    AddPair(files, "insur_back", back);
    s.Key("BACK_IMG", PairNames("insur_back"));
    // Each caption picture holds a bold 20-pixel title from row 1 and an 11-pixel note from row
    // 25, both centred; both captions use the one kInsurCaption box.
    auto caption = [&](const char* key, const char* file, const char* title, const char* note) {
        Canvas c(kInsurCaption.w, kInsurCaption.h);
        c.BoldTextCentred(title, c.Width() / 2, 1, 20, kGold, kInk);
        c.TextCentred(note, c.Width() / 2, 25, 11, kPaleGold);
        AddPair(files, file, c);
        s.Key(key, kInsurCaption, PairNames(file));
    };
    caption("INSUR_IMG", "insur_caption", "購買保險", "注額一半，賠二比一");
    caption("EVEN_IMG", "even_caption", "選擇現賠", "立即一比一賠付");
    // The insurance and even-money answers share the same two boxes, kInsurYes and kInsurNo.
    const ButtonKey answers[] = {
        {"INSUR_BTN", "insur_yes", "買保險", kInsurYes},
        {"INSUR_NO_BTN", "insur_no", "不買", kInsurNo},
        {"EVEN_BTN", "even_yes", "現賠", kInsurYes},
        {"EVEN_NO_BTN", "even_no", "不現賠", kInsurNo},
    };
    AddButtonKeys(files, s, answers, 13);
    PutScript(files, "insurancedlg.scp", s);
    return files;
}

PackFiles TimeInfoArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The turn clock's face (never shown) and the limit panel at the top right;");
    s.Comment("screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    // Writes key with a count of 3, then makes faces base0 to base2 and lists their pair names in
    // frame order.
    auto faces = [&](const char* key, const char* base, bool grey) {
        s.Key(key, 3);
        for (int f = 0; f < 3; ++f) {
            const std::string name = base + std::to_string(f);
            AddPair(files, name, ClockFace(f, grey));
            s.Plus(PairNames(name));
        }
    };
    faces("CLOCK_PIC", "clock", false);
    s.Key("CLOCK_IMG", kClockFace);
    AddPair(files, "clock_pointer", ClockPointer());
    s.Key("POINTER_PIC", PairNames("clock_pointer"));
    s.Key("POINTER_ANIMA", kClockFace);
    AddPair(files, "clock_white", DigitStrip(kClockDigit, 14, kWhite));
    AddPair(files, "clock_red", DigitStrip(kClockDigit, 14, kRed));
    s.Key("CLOCKNUM_PICW", PairNames("clock_white"));
    s.Key("CLOCKNUM_PICR", PairNames("clock_red"));
    // The number box starts at the face's corner and is two digit cells wide.
    s.Key("CLOCKNUM_NUM", kClockFace.x, kClockFace.y, 2 * kClockDigit.x, kClockDigit.y);
    faces("GRAYCLOCK_PIC", "clock_grey", true);
    s.Key("GRAYCLOCK_IMG", kClockFace);
    AddPair(files, "limit", LimitPanel());
    s.Key("LIMIT_IMG", kLimitPanel, PairNames("limit"));
    s.Key("LIMIT_LAB", kLimitLabel);
    PutScript(files, "timeinfo.scp", s);
    return files;
}

PackFiles CurrentCtrlArchive() {
    PackFiles files;
    ScriptText s;
    s.Comment("The acting seat's ring around its circle, and on it the turn's countdown;");
    s.Comment("screen coordinates.");
    s.Key("GROUP", 0, 0, kScreenW, kScreenH);
    // Writes the base box, then one point per entry of kSeatCircle, shifted by (dx, dy).
    auto perSeat = [&](const char* key, const Box& base, int dx, int dy) {
        s.Key(key, base);
        for (const Spot& c : kSeatCircle)
            s.Plus(c.x + dx, c.y + dy);
    };
    const Box ring{0, 0, kSeatRing, kSeatRing};
    AddPair(files, "seat_ring", SeatRing(false));
    AddPair(files, "seat_ring_turn", SeatRing(true));
    s.Key("CIRCLE_PIC", PairNames("seat_ring"));
    // Shifting by half the ring's size puts each ring's centre on its seat circle's centre.
    perSeat("CIRCLE_ANIMA", ring, -kSeatRing / 2, -kSeatRing / 2);
    s.Key("CIRCLE_PIC2", PairNames("seat_ring_turn"));
    perSeat("CIRCLE_ANIMA2", ring, -kSeatRing / 2, -kSeatRing / 2);
    perSeat("EMPTY_IMG", ring, -kSeatRing / 2, -kSeatRing / 2);
    AddPair(files, "countdown_bulb", CountdownBulb());
    AddPair(files, "countdown_digits", DigitStrip(kCountdownDigit, 20, kYellow));
    s.Key("LIGHTBULB_PIC", PairNames("countdown_bulb"));
    s.Key("COUNTDOWN_PIC", PairNames("countdown_digits"));
    const Box& number = kCountdownNumber;
    // Both boxes start at 0, 0; the points after them give each seat's badge corner, and the
    // number's points add kCountdownNumber's offset inside the badge.
    s.Key("LIGHTBULB_IMG", 0, 0, kCountdownSize.x, kCountdownSize.y);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(CountdownBadge(seat).x, CountdownBadge(seat).y);
    s.Key("COUNTDOWN_NUM", 0, 0, number.w, number.h);
    for (int seat = 0; seat < 4; ++seat)
        s.Plus(CountdownBadge(seat).x + number.x, CountdownBadge(seat).y + number.y);
    PutScript(files, "currentctrl.scp", s);
    return files;
}

}  // namespace mkres
