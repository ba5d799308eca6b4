/*
 * Builds a per-seat marker widget from its script: two sets of animated circle sprites, an empty
 * hit picture, a light bulb and a zero-padded number box for each seat. It then hides everything
 * and stops the countdown. After Build, the frame passes a millisecond clock to AnimaCircle and
 * TickCountdown. StartCountdown chooses the one seat whose bulb and number show, and TickCountdown
 * lowers that number once a second, returning the end code when it reaches zero and TICK_STOPPED
 * once it stops.
 */
#include "CurrentSeatCtrl.h"

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

// A step needs strictly more than these milliseconds since the last one, so 40 ms exactly does not
// step.
constexpr std::uint32_t kCircleGap = 40;
constexpr std::uint32_t kSecond = 1000;
constexpr int kDigitSpacing = -4;

// Takes clicks over its whole rectangle.
void TakeRectangleHits(Element& e) {
    e.enabled = 1;
    e.preciseHit = 0;
}

}  // namespace

bool CurrentSeatCtrl::Build(WidgetScript& s, const Box&) {
    PicturePair names;
    // A key's rectangle, then one line per seat moving it: the seat's rectangle.
    std::array<Box, kSeats> at{};
    // Fills the shared `at` with the key's rectangle moved by each seat's offset line, for example
    // base (100, 50) and offset (10, -5) give (110, 45). It fails on a missing key or fewer than
    // four offset lines. Every section below refills `at` just before it reads it.
    auto seats = [&](const char* key) {
        Box base;
        if (!s.Key(key, base)) return false;
        for (Box& b : at) {
            Point d;
            if (!s.Next(d)) return false;
            b = base.Moved(d.x, d.y);
        }
        return true;
    };
    auto circles = [&](const char* picKey, const char* key, OwnedPtr<Image>& picture,
                       auto& sprites) {
        // The picture key's name goes into the shared `names`, which is loaded before the seat
        // rectangles are read. Sprite i gets control id 2901 + i.
        if (!s.Key(picKey, names) || !s.Load(picture, names) || !seats(key)) return false;
        for (int i = 0; i < kSeats; ++i) {
            if (!AddFrameStrip(*panel, sprites[i], at[i], picture.Get(), true,
                               kFirstCircleControl + i))
                return false;
            TakeRectangleHits(*sprites[i]);
        }
        return true;
    };
    // The second set is built only when the first succeeds.
    if (!circles("CIRCLE_PIC", "CIRCLE_ANIMA", m_pCirclePic, m_pCircle) ||
        !circles("CIRCLE_PIC2", "CIRCLE_ANIMA2", m_pCirclePic2, m_pCircle2))
        return false;

    if (!seats("EMPTY_IMG")) return false;
    for (int i = 0; i < kSeats; ++i) {
        m_pEmpty[i].Assign(new Picture);
        const Rect r = at[i].ToRect();
        // Control ids run 2905..2908.
        m_pEmpty[i]->CreateEmpty(kFirstEmptyControl + i, &r, nullptr);
        m_pEmpty[i]->Show();
        TakeRectangleHits(*m_pEmpty[i]);
    }

    if (!s.Key("LIGHTBULB_PIC", names) || !s.Load(m_pBulbPic, names) ||
        !s.Key("COUNTDOWN_PIC", names) || !s.Load(m_pDigitPic, names))
        return false;
    if (!seats("LIGHTBULB_IMG")) return false;
    for (int i = 0; i < kSeats; ++i) {
        if (!AddPicture(*panel, m_pBulb[i], at[i], m_pBulbPic.Get())) return false;
        TakeRectangleHits(*m_pBulb[i]);
    }
    if (!seats("COUNTDOWN_NUM")) return false;
    for (int i = 0; i < kSeats; ++i) {
        if (!AddNumberBox(*panel, m_pCountdown[i], at[i], m_pDigitPic.Get(), kDigitSpacing, 1))
            return false;
        m_pCountdown[i]->SetFlags(NumberBox::kPadZeros);  // 5 shows as 05
        m_pCountdown[i]->SetNumber(0);
    }
    // Build always ends with everything hidden and no countdown.
    return HideAll();
}

bool CurrentSeatCtrl::HideAll() {
    HideCircles();
    StartCountdown(-1, 0, 0);
    return true;
}

void CurrentSeatCtrl::HideCircles() {
    for (auto* set : {&m_pCircle, &m_pCircle2})
        for (auto& sprite : *set)
            if (sprite.Get()) sprite->Hide();
}

void CurrentSeatCtrl::ShowCircle(std::uint16_t seat) {
    if (seat >= kSeats) return;
    // Every sprite of the second set is hidden before one is shown, so at most one is visible; the
    // first set is left as it was.
    for (auto& sprite : m_pCircle2)
        if (sprite.Get()) sprite->Hide();
    if (m_pCircle2[seat].Get()) m_pCircle2[seat]->Show();
}

bool CurrentSeatCtrl::AnimaCircle(std::uint32_t now) {
    // Unsigned subtraction survives clock wraparound: with the last step at 4294967290 and now at
    // 10, the gap is 16, so nothing steps.
    if (static_cast<std::uint32_t>(now - m_CircleTime) <= kCircleGap) return false;
    m_CircleTime = now;
    for (auto& sprite : m_pCircle2)
        if (sprite.Get() && sprite->IsVisible()) sprite->NextFrame();
    return false;
}

void CurrentSeatCtrl::StartCountdown(int seat, int seconds, int code) {
    // Invalid arguments return before anything is hidden, so the current countdown keeps running.
    if (seat < -1 || seat >= kSeats || seconds < 0) return;
    for (int i = 0; i < kSeats; ++i) {
        if (m_pBulb[i].Get()) m_pBulb[i]->Hide();
        if (m_pCountdown[i].Get()) m_pCountdown[i]->Hide();
    }
    m_SecondsLeft = 0;
    if (seat < 0) {
        m_CountdownSeat = -1;
        return;
    }
    m_CountdownSeat = seat;
    m_SecondsLeft = seconds;
    m_EndCode = code;
    if (m_pBulb[seat].Get()) m_pBulb[seat]->Show();
    if (NumberBox* number = m_pCountdown[seat].Get()) {
        number->SetNumber(seconds);
        number->Show();
    }
}

int CurrentSeatCtrl::TickCountdown(std::uint32_t now) {
    if (m_CountdownSeat < 0 || m_CountdownSeat >= kSeats) {
        StartCountdown(-1, 0, 0);
        return TICK_STOPPED;
    }
    // Starting with 3 seconds, successive due ticks go 2, 1, then 0 (returning the end code), then
    // TICK_STOPPED. Starting with 0 seconds, the first due tick stops without ever returning the
    // end code.
    if (static_cast<std::uint32_t>(now - m_StepTime) <= kSecond) return TICK_NOTHING;
    if (m_SecondsLeft <= 0) {
        StartCountdown(-1, 0, 0);
        return TICK_STOPPED;
    }
    m_StepTime = now;
    --m_SecondsLeft;
    if (NumberBox* number = m_pCountdown[m_CountdownSeat].Get()) number->SetNumber(m_SecondsLeft);
    return m_SecondsLeft == 0 ? m_EndCode : TICK_NOTHING;
}
