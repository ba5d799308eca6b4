/*
 * Builds the turn clock and the limit panel from the dialog's script, then drives the panel's
 * slide. PlaceLimit is the one place the limit picture is sized: it draws the leftmost width
 * pixels at screen column x and records the width in m_LimitWidth. StartLimitIn and StartLimitOut
 * set the starting width and stamp m_LimitTime. Repeated AnimaLimitIn or AnimaLimitOut calls with
 * the current time then add or take kLimitStep pixels per kLimitGap milliseconds until the panel
 * arrives. The two labels are shown only when a slide in finishes.
 */
#include "TimeInfoDlg.h"

#include <initializer_list>

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// The labels: yellow on a black key, 12 pixels high.
constexpr std::uint32_t kLabelColour = 0x00FFFF;  // RGB(255, 255, 0)
constexpr int kLabelHeight = 12;
constexpr int kDigitSpacing = -4;
// Collapsed, the limit picture stands at the last column; fully in, it ends there too.
constexpr int kCollapsedX = 799;
// With kLimitWidth 142 this is 657.
constexpr int kInX = 799 - TimeInfoDlg::kLimitWidth;

}  // namespace

bool TimeInfoDlg::Build(WidgetScript& s, const Box&) {
    Box clock, box;
    PicturePair names;
    // Three frames, one line each after the key.
    auto frames = [&](const char* key, auto& pictures) {
        if (!s.Key(key)) return false;
        for (auto& picture : pictures)
            if (!s.Next(names) || !s.Load(picture, names)) return false;
        return true;
    };
    // The clock picture shows the first of its three frames.
    if (!frames("CLOCK_PIC", m_pClockPic) || !s.Key("CLOCK_IMG", clock) ||
        !AddPicture(*panel, m_pClock, clock, m_pClockPic[0].Get()))
        return false;
    // The pointer and the seconds stand at the clock's corner, in sizes of their own.
    if (!s.Key("POINTER_PIC", names) || !s.Load(m_pPointerPic, names) ||
        !s.Key("POINTER_ANIMA", box) ||
        !AddFrameStrip(*panel, m_pPointer, Box{clock.x, clock.y, box.w, box.h},
                       m_pPointerPic.Get()))
        return false;
    // Both digit pictures are loaded, but the seconds box is made with the white ones; Start
    // points it back at them.
    if (!s.Key("CLOCKNUM_PICW", names) || !s.Load(m_pWhiteDigits, names) ||
        !s.Key("CLOCKNUM_PICR", names) || !s.Load(m_pRedDigits, names) ||
        !s.Key("CLOCKNUM_NUM", box) ||
        !AddNumberBox(*panel, m_pSeconds, Box{clock.x, clock.y, box.w, box.h}, m_pWhiteDigits.Get(),
                      kDigitSpacing, 1))
        return false;
    m_pSeconds->SetFlags(NumberBox::kPadZeros);
    m_pSeconds->SetNumber(0);
    if (!frames("GRAYCLOCK_PIC", m_pGreyClockPic) || !s.Key("GRAYCLOCK_IMG", box) ||
        !AddPicture(*panel, m_pGreyClock, box, m_pGreyClockPic[0].Get()))
        return false;
    if (!s.Key("LIMIT_IMG", box, names) ||
        !AddOwnPicture(*panel, m_pLimit, box, s.Archive(), names))
        return false;
    if (!s.Key("LIMIT_LAB", box)) return false;
    // Label i stands kLabelGap pixels lower per index: with LIMIT_LAB at y 100, the labels sit at
    // y 100 and 129.
    for (int i = 0; i < 2; ++i) {
        m_pLimitLabel[i].Assign(new Label);
        const Rect r = box.Moved(0, i * kLabelGap).ToRect();
        if (!m_pLimitLabel[i]->Create(0, &r, nullptr, nullptr, " ", kLabelColour, 0, kLabelHeight,
                                      0, true, true, 0))
            return false;
        panel->AddChild(m_pLimitLabel[i].Get(), 0);
    }
    // Leaves the clock face hidden and the panel collapsed with width 0, so a freshly built dialog
    // shows nothing of either.
    return HideLimit();
}

void TimeInfoDlg::Start(int seconds) {
    if (m_pSeconds.Get() && m_pWhiteDigits.Get()) m_pSeconds->image = m_pWhiteDigits.Get();
    // Only the low 16 bits are kept: 65537 gives 1, and -1 gives 65535.
    m_Seconds = seconds & 0xFFFF;
    m_StartTime = plat::NowMs();
    m_Started = true;
}

void TimeInfoDlg::Stop() {
    for (Element* e : std::initializer_list<Element*>{m_pClock.Get(), m_pGreyClock.Get(),
                                                      m_pSeconds.Get(), m_pPointer.Get()})
        if (e) e->Hide();
}

void TimeInfoDlg::PlaceLimit(int width, int x) {
    m_LimitWidth = width;
    Picture* limit = m_pLimit.Get();
    // The width is recorded before this check, so the slide steps still advance and finish without
    // the picture.
    if (!limit) return;
    // srcX 0 with srcW width draws the picture's leftmost width pixels.
    limit->screenX = ToCoord(x);
    limit->srcX = 0;
    limit->srcW = ToCoord(width);
    limit->Show();
}

void TimeInfoDlg::ShowLabels(bool show) {
    for (auto& label : m_pLimitLabel)
        if (label.Get()) {
            if (show)
                label->Show();
            else
                label->Hide();
        }
}

bool TimeInfoDlg::HideLimit() {
    Stop();
    PlaceLimit(0, kCollapsedX);
    ShowLabels(false);
    m_LimitTime = 0;
    return true;
}

void TimeInfoDlg::StartLimitIn(std::uint32_t now) {
    PlaceLimit(0, kCollapsedX);
    ShowLabels(false);
    m_LimitTime = now;
}

void TimeInfoDlg::StartLimitOut(std::uint32_t now) {
    PlaceLimit(kLimitWidth, 800 - kLimitWidth);
    ShowLabels(false);
    m_LimitTime = now;
}

int TimeInfoDlg::AnimaLimitIn(std::uint32_t now) {
    // Unsigned subtraction survives the millisecond counter wrapping: m_LimitTime 4294967290 and
    // now 34 give 40, which is enough for a step.
    if (static_cast<std::uint32_t>(now - m_LimitTime) < kLimitGap) return -1;
    // From 0 the widths run 29, 58, 87, 116; the next step would be 145, which is at least 142, so
    // the fifth step lands at full width and returns 1.
    const int width = m_LimitWidth + kLimitStep;
    if (width >= kLimitWidth) {
        // In: the picture ends at the last column, and the bets show.
        PlaceLimit(kLimitWidth, kInX);
        ShowLabels(true);
        return 1;
    }
    // The left edge at 800 - width keeps the right edge at column 799 while the panel grows.
    PlaceLimit(width, 800 - width);
    m_LimitTime = now;
    return -1;
}

int TimeInfoDlg::AnimaLimitOut(std::uint32_t now) {
    if (static_cast<std::uint32_t>(now - m_LimitTime) < kLimitGap) return -1;
    // From 142 the widths run 113, 84, 55, 26; then -3 collapses the panel and returns 1.
    const int width = m_LimitWidth - kLimitStep;
    if (width <= 0) {
        PlaceLimit(0, kCollapsedX);
        ShowLabels(false);
        return 1;
    }
    PlaceLimit(width, 800 - width);
    m_LimitTime = now;
    return -1;
}

void TimeInfoDlg::SetLimit(int maxBet, int minBet) {
    if (m_pLimitLabel[0].Get()) m_pLimitLabel[0]->SetNumber(maxBet);
    if (m_pLimitLabel[1].Get()) m_pLimitLabel[1]->SetNumber(minBet);
}

void TimeInfoDlg::HideLimitLabels() {
    ShowLabels(false);
}

void TimeInfoDlg::HideLimitPanel() {
    // m_LimitWidth is left as it was; the next StartLimitIn or StartLimitOut resets it.
    if (m_pLimit.Get()) m_pLimit->Hide();
    ShowLabels(false);
}

bool TimeInfoDlg::IsLimitIn() const {
    // Only a finished slide in shows the labels, so this is true from AnimaLimitIn's arrival until
    // something hides them.
    return m_pLimitLabel[0].Get() && m_pLimitLabel[0]->IsVisible();
}
