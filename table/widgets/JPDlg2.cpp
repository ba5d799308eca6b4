/*
 * Builds the jackpot display and animates it: a line per seat that rolls its amount down to zero
 * behind a burst, a pool line that counts towards a new value, and a scrolling marquee text. Build
 * reads the line offsets, backs, burst pictures, digit places and marquee from the script, then
 * hides the dialog. The frame starts a seat with StartRoll, the pool with SetPool and the text
 * with ResetMarquee, then calls AnimaStep, AnimaPool and AnimaMarquee with the time in ms; their
 * moving steps come at most once per 40 ms, and the return values report when they are done.
 */
#include "JPDlg2.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// The unsigned subtraction in every gap check keeps working across the clock's wrap.
constexpr std::uint32_t kStepGap = 40;
constexpr std::uint32_t kBurstWait = 400;
// The seat line holds 0 this long before every seat line is hidden.
constexpr std::uint32_t kHoldWait = 640;
constexpr int kCountSteps = 50;  // a seat's amount counts down in about this many steps
constexpr int kPoolSteps = 20;
constexpr int kMarqueeStep = 5;
constexpr int kMarqueeStart = 799;  // the screen's last column
// Where digit place j and dot d lie, right of a line's base rectangle.
constexpr int kPlaceX[JPDlg2::kPlaces] = {104, 91, 78, 59, 46, 33, 14, 1, -12, -31, -44, -57};
// Place 0 is the ones digit, the rightmost; the places leave a gap after every third digit where a
// dot goes, e.g. dot 0 at 68 lies between place 2 at 78 and place 3 at 59.
constexpr int kDotX[JPDlg2::kDots] = {68, 23, -22};
// A line's base rectangle is NUM_NUM's moved by the line's offset and this.
constexpr Point kLineShift = {10, -1};
// The marquee's labels: yellow, 24 pixels high, at (799, 32) of the panel. The rectangle is as
// wide as the longest text drawn (the step sets what is shown of it).
constexpr Rect kMarqueeRect = {kMarqueeStart, 32, kMarqueeStart + 4000, 100};
constexpr std::uint32_t kMarqueeColour = 0x00FFFF;  // RGB(255, 255, 0)
constexpr int kMarqueeHeight = 24;

}  // namespace

bool JPDlg2::ReadDigits(WidgetScript& s, const std::array<Point, kLines>& offsets) {
    PicturePair names;
    std::string colourTemplate, alphaTemplate;
    Box box;
    if (!s.Key("NUM_PIC", names) || !s.Load(m_pNumPic, names)) return false;
    if (!s.Key("DOT_PIC", names) || !s.Load(m_pDotPic, names)) return false;
    if (!s.Key("NUMIIMG_PIC", colourTemplate, alphaTemplate)) return false;
    for (int d = 0; d < kDigitPictures; ++d) {
        std::string colour, alpha;
        // FormatName fills each template with d, giving that digit's colour and alpha picture
        // names.
        const int n[] = {d};
        if (!FormatName(colourTemplate, n, colour) || !FormatName(alphaTemplate, n, alpha))
            return s.Fail("a name template does not fit");
        if (!s.Load(m_pDigitPic[d], colour, alpha)) return false;
    }
    if (!s.Key("NUM_NUM", box)) return false;
    for (int line = 0; line < kLines; ++line) {
        // Each line's base is NUM_NUM's box moved by the line's offset plus (10, -1).
        const Box base = box.Moved(offsets[line].x + kLineShift.x, offsets[line].y + kLineShift.y);
        // The value box keeps the value shown; it is not placed in the panel.
        m_pValue[line].Assign(new NumberBox);
        const Rect r = base.ToRect();
        if (!m_pValue[line]->Create(0, &r, nullptr, m_pNumPic.Get(), 0, 0, 0, false)) return false;
        m_pValue[line]->SetSpacing(-4);
        // Every place starts on the picture of 0; DrawDigits picks the right one.
        for (int j = 0; j < kPlaces; ++j)
            if (!AddPicture(*panel, m_pDigit[line][j], base.Moved(kPlaceX[j], 0),
                            m_pDigitPic[0].Get(), false))
                return false;
        for (int d = 0; d < kDots; ++d)
            if (!AddPicture(*panel, m_pDot[line][d], base.Moved(kDotX[d], 0), m_pDotPic.Get(),
                            false))
                return false;
    }
    return true;
}

bool JPDlg2::ReadMarquee(WidgetScript& s) {
    PicturePair names;
    Box box;
    if (!s.Key("MARQUEE_PIC", names) || !s.Load(m_pMarqueePic, names) ||
        !s.Key("MARQUEE_IMG", box) ||
        !AddPicture(*panel, m_pMarqueeBack, box, m_pMarqueePic.Get(), false))
        return false;
    // Every marquee label gets the same empty text and rectangle; ResetMarquee and AnimaMarquee
    // show one at a time.
    for (auto& label : m_pMarquee) {
        label.Assign(new Label);
        if (!label->Create(0, &kMarqueeRect, nullptr, nullptr, "", kMarqueeColour, 0,
                           kMarqueeHeight, 0, true, true, 1))
            return false;
        panel->AddChild(label.Get(), 0);
    }
    return true;
}

bool JPDlg2::Build(WidgetScript& s, const Box&) {
    std::array<Point, kLines> offsets{};
    Box back, effect;
    PicturePair names;
    // OFFSET_4 gives one point per line; the backs of all lines use them, and the seats' points
    // also place the bursts.
    if (!s.List("OFFSET_4", offsets)) return false;

    if (!s.Key("BACK_PIC", names) || !s.Load(m_pBackPic, names) || !s.Key("BACK_IMG", back))
        return false;
    for (int line = 0; line < kLines; ++line)
        if (!AddPicture(*panel, m_pBack[line], back.Moved(offsets[line].x, offsets[line].y),
                        m_pBackPic.Get(), false))
            return false;

    // The burst: two sets of six frames, each from a name template filled with 0..5.
    if (!s.Key("EFFECT_PIC")) return false;
    for (int set = 0; set < 2; ++set) {
        std::string colourTemplate, alphaTemplate;
        if (!s.Next(colourTemplate, alphaTemplate)) return false;
        for (int f = 0; f < kEffectFrames; ++f) {
            std::string colour, alpha;
            const int n[] = {f};
            if (!FormatName(colourTemplate, n, colour) || !FormatName(alphaTemplate, n, alpha))
                return s.Fail("a name template does not fit");
            // Set 0 fills pictures 0..5 and set 1 pictures 6..11, which SetEffectFrame relies on
            // when it adds kEffectFrames.
            if (!s.Load(m_pEffectPic[set * kEffectFrames + f], colour, alpha)) return false;
        }
    }
    const struct {
        const char* key;
        std::array<OwnedPtr<Picture>, kSeats>& effects;
        int firstFrame;
    } sets[] = {{"EFFECT_IMG1", m_pEffect1, 0}, {"EFFECT_IMG2", m_pEffect2, kEffectFrames}};
    for (const auto& set : sets) {
        if (!s.Key(set.key, effect)) return false;
        for (int seat = 0; seat < kSeats; ++seat)
            if (!AddPicture(*panel, set.effects[seat],
                            effect.Moved(offsets[seat].x, offsets[seat].y),
                            m_pEffectPic[set.firstFrame].Get(), false))
                return false;
    }
    if (!ReadDigits(s, offsets) || !ReadMarquee(s)) return false;
    Hide();
    return true;
}

// ---- Lines ----

void JPDlg2::DrawDigits(int line, int value) {
    // Example 1234567: n is 7, places 0..6 take 7, 6, 5, 4, 3, 2, 1 from the end of the text, the
    // higher places hide and two dots show. The in-use flags keep this for ShowDigitsInUse.
    if (line < 0 || line >= kLines || value < 0) return;
    char decimal[16];
    const int n = std::snprintf(decimal, sizeof decimal, "%d", value);
    for (int j = 0; j < kPlaces; ++j) {
        Picture* place = m_pDigit[line][j].Get();
        m_DigitInUse[line][j] = j < n;
        if (!place) continue;
        if (j < n)
            place->SetImage(m_pDigitPic[decimal[n - 1 - j] - '0'].Get(), nullptr);
        else
            place->Hide();
    }
    // A dot stands between every group of three digits that the value reaches past.
    const int dots = n > 9 ? 3 : n >= 7 ? 2 : n >= 4 ? 1 : 0;
    for (int d = 0; d < kDots; ++d) {
        m_DotInUse[line][d] = d < dots;
        if (Picture* dot = m_pDot[line][d].Get()) {
            if (d < dots)
                dot->Show();
            else
                dot->Hide();
        }
    }
}

void JPDlg2::ShowValue(int line, int value) {
    if (m_pValue[line].Get()) m_pValue[line]->SetNumber(value);
    DrawDigits(line, value);
}

void JPDlg2::ShowDigitsInUse(int line) {
    // Re-shows only the places and dots the last DrawDigits marked, so a line comes back with its
    // value's width.
    for (int j = 0; j < kPlaces; ++j)
        if (m_DigitInUse[line][j] && m_pDigit[line][j].Get()) m_pDigit[line][j]->Show();
    for (int d = 0; d < kDots; ++d)
        if (m_DotInUse[line][d] && m_pDot[line][d].Get()) m_pDot[line][d]->Show();
}

void JPDlg2::SetAmount(int seat, int amount) {
    // The amount is drawn at once and is what StartRoll later rolls down from.
    if (!InSeats(seat) || amount < 0) return;
    m_Amount[seat] = amount;
    ShowValue(seat, amount);
}

// The old target becomes the start, so a new value counts from the last one aimed at even if the
// count had not reached it; the time stamp holds the first counting step back by 40 ms.
void JPDlg2::SetPool(int value) {
    if (value < 0) return;
    m_Amount[kPoolLine] = value;
    m_PoolCurrent = m_PoolTarget;
    m_PoolTarget = value;
    m_PoolStepCount = 0;
    m_PoolState = 0;
    m_PoolLastTime = plat::NowMs();
}

void JPDlg2::ShowPool() {
    if (m_pBack[kPoolLine].Get()) m_pBack[kPoolLine]->Show();
    ShowDigitsInUse(kPoolLine);
}

void JPDlg2::ShowSeatLine(int seat) {
    if (!InSeats(seat)) return;
    ShowDigitsInUse(seat);
    for (Picture* p : {m_pEffect1[seat].Get(), m_pEffect2[seat].Get(), m_pBack[seat].Get()})
        if (p) p->Show();
}

void JPDlg2::HideSeatLines() {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (m_pValue[seat].Get()) m_pValue[seat]->Hide();
        HideEffects(seat);
        if (m_pBack[seat].Get()) m_pBack[seat]->Hide();
        for (auto& digit : m_pDigit[seat])
            if (digit.Get()) digit->Hide();
        for (auto& dot : m_pDot[seat])
            if (dot.Get()) dot->Hide();
    }
}

// ---- A seat's roll ----

void JPDlg2::SetEffectFrame(int seat, int frame) {
    if (m_pEffect1[seat].Get()) m_pEffect1[seat]->SetImageOnly(m_pEffectPic[frame].Get());
    if (m_pEffect2[seat].Get())
        m_pEffect2[seat]->SetImageOnly(m_pEffectPic[kEffectFrames + frame].Get());
}

void JPDlg2::HideEffects(int seat) {
    if (m_pEffect1[seat].Get()) m_pEffect1[seat]->Hide();
    if (m_pEffect2[seat].Get()) m_pEffect2[seat]->Hide();
}

// The second argument is unused. The step is the amount over 50, at least 1: 1000 rolls by 20, 30
// by 1.
void JPDlg2::StartRoll(int seat, std::uint32_t) {
    if (!InSeats(seat)) return;
    m_Rolling[seat] = true;
    m_RollState[seat] = 0;
    m_RollCounter[seat] = 0;
    SetEffectFrame(seat, 0);
    m_RollStep[seat] = std::max(m_Amount[seat] / kCountSteps, 1);
    m_Counted[seat] = 0;
    m_RollCode[seat] = ROLL_NONE;
}

int JPDlg2::AnimaStep(std::uint32_t now) {
    // Until 40 ms have passed the call does nothing and reports 0, even when no seat is rolling.
    if (static_cast<std::uint32_t>(now - m_LastRollTime) < kStepGap) return 0;
    bool anyRolling = false;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!m_Rolling[seat]) continue;
        anyRolling = true;
        int& counter = m_RollCounter[seat];
        switch (m_RollState[seat]) {
            case 0:  // the line appears
                ShowSeatLine(seat);
                m_RollState[seat] = 1;
                m_RollCode[seat] = ROLL_APPEAR;
                counter = 0;
                break;
            case 1: {  // the burst: frame 0 for one step, then each frame for two
                m_RollCode[seat] = ROLL_NONE;
                // Counter 1 gives frame 0, 2 and 3 frame 1, up to 10 and 11 frame 5; at 12 the
                // frame is 6, so the burst hides and the wait begins.
                const int frame = ++counter / 2;
                if (frame < kEffectFrames) {
                    SetEffectFrame(seat, frame);
                } else {
                    HideEffects(seat);
                    m_RollState[seat] = 2;
                    counter = 0;
                    m_RollPhaseTime = now;
                }
                break;
            }
            case 2:
                // m_RollPhaseTime is one time for all seats and holds when the last seat ended a
                // phase.
                if (static_cast<std::uint32_t>(now - m_RollPhaseTime) >= kBurstWait)
                    m_RollState[seat] = 3;
                break;
            case 3: {  // counting down; the step that reaches 0 counts the whole amount
                const long long step = m_RollStep[seat];
                // Example 1000 by 20: counters 0..49 show 1000, 980, down to 20; at 50 nothing is
                // left, so 0 shows, m_Counted becomes the whole 1000 and the hold begins. The
                // 64-bit product keeps step times counter from overflowing.
                const long long left = m_Amount[seat] - step * counter;
                m_RollCode[seat] = ROLL_COUNT;
                if (left > 0) {
                    m_Counted[seat] = static_cast<int>(step * counter);
                    ShowValue(seat, static_cast<int>(left));
                    ++counter;
                } else {
                    m_Counted[seat] = m_Amount[seat];
                    ShowValue(seat, 0);
                    m_RollState[seat] = 4;
                    counter = 0;
                    m_RollPhaseTime = now;
                }
                break;
            }
            case 4:  // the line holds 0, then every seat line goes
                m_RollCode[seat] = ROLL_NONE;
                m_Counted[seat] = 0;
                if (static_cast<std::uint32_t>(now - m_RollPhaseTime) >= kHoldWait) {
                    m_Rolling[seat] = false;
                    HideSeatLines();
                }
                break;
            default:
                m_RollCode[seat] = ROLL_APPEAR;
                m_Rolling[seat] = false;
                break;
        }
    }
    m_LastRollTime = now;
    return anyRolling ? 0 : 2;
}

// ---- The pool ----

int JPDlg2::AnimaPool(std::uint32_t now) {
    switch (m_PoolState) {
        case 0: {
            // Example 1000 to 1500 gives step 25 and 20 steps; 1000 to 1010 gives 0, so the step
            // becomes 1 and takes 10 steps. This state runs without waiting for the gap.
            const int diff = m_PoolTarget - m_PoolCurrent;
            m_PoolStep = diff / kPoolSteps;
            if (m_PoolStep == 0) m_PoolStep = diff < 0 ? -1 : 1;
            m_PoolStepCount = 0;
            m_PoolState = 1;
            return 0;
        }
        case 1: {
            if (static_cast<std::uint32_t>(now - m_PoolLastTime) < kStepGap) return 0;
            const long long v =
                m_PoolCurrent + static_cast<long long>(m_PoolStepCount) * m_PoolStep;
            // The step's sign decides which side counts as reached; an overshoot is never drawn,
            // the target is, e.g. 1000 to 1510 by 25 shows 1510 where 1525 would come.
            if ((m_PoolStep >= 0 && v >= m_PoolTarget) || (m_PoolStep < 0 && v <= m_PoolTarget)) {
                ShowValue(kPoolLine, m_PoolTarget);
                m_PoolState = 2;
                return 0;
            }
            ShowValue(kPoolLine, static_cast<int>(v));
            m_PoolLastTime = now;
            ++m_PoolStepCount;
            return 0;
        }
        // 2 is reported once; state 3 then returns 0 until SetPool starts again.
        case 2:
            m_PoolCurrent = m_PoolTarget;
            m_PoolState = 3;
            return 2;
        default:
            return 0;
    }
}

// ---- The marquee ----

void JPDlg2::ResetMarquee(const char* text) {
    m_MarqueeLastTime = 0;
    for (auto& label : m_pMarquee)
        if (label.Get()) label->SetText(text ? text : "");
    m_MarqueeWidth = m_pMarquee[0].Get() ? m_pMarquee[0]->TextWidth() : 0;
    for (int pass = 0; pass < kMarquees; ++pass)
        if (Label* label = m_pMarquee[pass].Get()) {
            if (pass == 0)
                label->Show();
            else
                label->Hide();
        }
    if (m_pMarqueeBack.Get()) m_pMarqueeBack->Show();
    m_MarqueeX = kMarqueeStart;
    m_MarqueePass = 0;
}

int JPDlg2::AnimaMarquee(std::uint32_t now) {
    // Nothing runs before the first text or after the third pass.
    if (m_MarqueePass >= kMarquees) return 1;
    if (static_cast<std::uint32_t>(now - m_MarqueeLastTime) < kStepGap) return 0;
    m_MarqueeX -= kMarqueeStep;
    // The pass ends once the text's right end has passed the left edge: a 300-wide text ends at x
    // -301, 220 steps (8800 ms) after 799.
    if (m_MarqueeX <= -m_MarqueeWidth) {
        ++m_MarqueePass;
        for (auto& label : m_pMarquee)
            if (label.Get()) label->Hide();
        m_MarqueeX = kMarqueeStart;
        if (m_MarqueePass >= kMarquees) {
            // After the last pass each label's window is put back to its start at x 799 with the
            // whole text, and the back hides.
            for (auto& label : m_pMarquee)
                if (Label* l = label.Get()) {
                    l->screenX = kMarqueeStart;
                    l->srcX = 0;
                    l->srcW = ToCoord(m_MarqueeWidth);
                }
            if (m_pMarqueeBack.Get()) m_pMarqueeBack->Hide();
            return 1;
        }
        if (m_pMarquee[m_MarqueePass].Get()) m_pMarquee[m_MarqueePass]->Show();
        if (m_pMarqueeBack.Get()) m_pMarqueeBack->Show();
    }
    // The running label, cut at both screen edges and at its text's end.
    if (Label* label = m_pMarquee[m_MarqueePass].Get()) {
        const int x = m_MarqueeX;
        // Example width 300: at x -100 the source starts 100 in and 200 columns remain; at x 500
        // it starts at 0 and 299 columns fit before column 799.
        const int srcX = x <= 0 ? std::min(-x, m_MarqueeWidth) : 0;
        int srcW = std::max(kMarqueeStart - x, 0);
        if (srcX + srcW > m_MarqueeWidth) srcW = m_MarqueeWidth - srcX;
        label->screenX = ToCoord(std::max(x, 0));
        label->srcX = ToCoord(srcX);
        label->srcW = ToCoord(srcW);
    }
    m_MarqueeLastTime = now;
    return 0;
}
