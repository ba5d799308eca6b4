/*
 * Builds the banker panel from its script and runs it as a state machine that the frame drives.
 * SetState records the moment of the deal and starts the dealer picture sliding open or closed.
 * AnimaSlide, called over and over with the clock, widens or narrows the drawn columns; once the
 * panel is fully open it calls ShowStateElements, which looks the state up in kLooks to choose the
 * caption, the number and the dealer picture. The countdown runs apart from the slide, on the
 * platform clock, through StartCountdown and TickCountdown. The set chosen by SetDealerSet selects
 * both the dealer pictures and the block of voice lines that GetSoundName reads.
 */
#include "BankerDlg.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// AnimaSlide takes a step only once at least this many milliseconds have passed since its last
// step.
constexpr std::uint32_t kSlideGap = 40;
// Columns added or taken away per step: a panel 300 wide opens as 80, 160, 240, and then 320
// passes the width and finishes.
constexpr int kSlideStep = 80;
// Lines 15..34 of a set speak the totals 2..21.
constexpr int kPointLineOffset = 13;

// What each state shows once the panel is open: a caption, a number (0 none, 1 the countdown,
// 2 the banker's total) and the dealer picture (-1 keeps the one shown).
struct StateLook {
    // A Caption index, or -1 for no caption.
    int caption;
    int number;
    int picture;
};
// Indexed directly by m_State, which SetState keeps within 0..12, so the table holds one row per
// state, in State order.
constexpr StateLook kLooks[] = {
    {-1, 0, -1},                        // 0
    {BankerDlg::CAP_COUNTDOWN2, 0, 0},  // 1 betting starts
    {BankerDlg::CAP_COUNTDOWN, 1, 0},   // 2 betting, counting down
    {BankerDlg::CAP_START, 0, 0},       // 3 the deal
    {BankerDlg::CAP_10POINT, 1, 1},     // 4 insurance, counting down
    {BankerDlg::CAP_MYTURN, 0, 0},      // 5 the banker's turn
    {BankerDlg::CAP_BJ, 0, 2},          // 6
    {BankerDlg::CAP_POINT, 2, -1},      // 7 the total (picture 1 for 19 and 20)
    {BankerDlg::CAP_HIT, 0, 0},         // 8
    {BankerDlg::CAP_HITAGAIN, 0, 0},    // 9
    {BankerDlg::CAP_OVER21, 0, 3},      // 10
    {BankerDlg::CAP_21POINT, 0, 2},     // 11
    {-1, 0, -1},                        // 12
};

}  // namespace

// Reads the rectangle and picture names, loads the picture into its slot, and only then adds the
// element that shows it; the chain stops at the first failure and returns false.
bool BankerDlg::ReadCaption(WidgetScript& s, const char* key, int caption) {
    Box box;
    PicturePair names;
    return s.Key(key, box, names) && s.Load(m_pCaptionPic[caption], names) &&
           AddPicture(*panel, m_pCaption[caption], box, m_pCaptionPic[caption].Get());
}

// Reads only a rectangle; the digits image is shared, so it must be loaded before any box that
// uses it.
bool BankerDlg::ReadNumber(WidgetScript& s, const char* key, OwnedPtr<NumberBox>& box,
                           Image* digits) {
    Box b;
    return s.Key(key, b) && AddNumberBox(*panel, box, b, digits, -8, 1);
}

bool BankerDlg::Build(WidgetScript& s, const Box&) {
    Box banker;
    PicturePair names;
    std::string colourTemplate, alphaTemplate;
    Unused count;
    // Dealer picture p of set s: the template A filled with (s, p), its alpha B with s.
    if (!s.Key("BANKER_PIC", count, colourTemplate, alphaTemplate)) return false;
    // Slot set * kPicturesPerSet + picture: set 2, picture 3 fills slot 11, the last of the
    // twelve; DealerPicture reads the same layout.
    for (int set = 0; set < kSets; ++set)
        for (int picture = 0; picture < kPicturesPerSet; ++picture) {
            std::string colour, alpha;
            const int both[] = {set, picture};
            if (!FormatName(colourTemplate, both, colour) ||
                !FormatName(alphaTemplate, std::span(both, 1), alpha))
                return s.Fail("a name template does not fit");
            if (!s.Load(m_pDealerPic[set * kPicturesPerSet + picture], colour, alpha)) return false;
        }

    // The sliding dealer starts closed: no column drawn. A slide needs two columns at least.
    if (!s.Key("BANKER_IMG", banker)) return false;
    if (banker.w < 2) return s.Fail("the slide is narrower than two pixels");
    // The element starts with picture 0 of set 0; SetDealerPicture swaps images later without
    // moving the slide.
    if (!AddPicture(*panel, m_pBanker, banker, m_pDealerPic[0].Get())) return false;
    m_SlideWidth = banker.w;
    // srcW 0 with srcX at the last column draws nothing, the same place a finished close leaves
    // it, so the first opening starts from zero width.
    m_pBanker->srcW = 0;
    m_pBanker->srcX = static_cast<std::int16_t>(ToCoord(m_SlideWidth - 1));

    // Both digit images are loaded here, before ReadNumber hands them to the number boxes.
    if (!s.Key("BIGNUM_PIC", names) || !s.Load(m_pBigDigits, names)) return false;
    if (!s.Key("SMALLNUM_PIC", names) || !s.Load(m_pSmallDigits, names)) return false;
    if (!ReadCaption(s, "10POINT_IMG", CAP_10POINT) ||
        !ReadCaption(s, "21POINT_IMG", CAP_21POINT) ||
        !ReadCaption(s, "COUNTDOWN_IMG", CAP_COUNTDOWN) ||
        !ReadCaption(s, "COUNTDOWN2_IMG", CAP_COUNTDOWN2) ||
        !ReadNumber(s, "COUNTDOWN_NUM1", m_pCountdownNum1, m_pSmallDigits.Get()) ||
        !ReadNumber(s, "COUNTDOWN_NUM2", m_pCountdownNum2, m_pBigDigits.Get()) ||
        !ReadCaption(s, "BJ_IMG", CAP_BJ) || !ReadCaption(s, "YES_IMG", CAP_YES) ||
        !ReadCaption(s, "OVER21_IMG", CAP_OVER21) || !ReadCaption(s, "MYTURN_IMG", CAP_MYTURN) ||
        !ReadCaption(s, "START_IMG", CAP_START) || !ReadCaption(s, "HIT_IMG", CAP_HIT) ||
        !ReadCaption(s, "HITAGAIN_IMG", CAP_HITAGAIN) || !ReadCaption(s, "POINT_IMG", CAP_POINT) ||
        !ReadNumber(s, "POINT_NUM", m_pPointNum, m_pSmallDigits.Get()))
        return false;

    // The voice lines: the 126 values after the key, sets 0, 1 and 2 in turn. A shorter list
    // reads its last value again, then that value's further words, then leaves lines empty.
    if (!s.Key("SOUND")) return false;
    for (std::string& name : m_SoundName) {
        s.Next();
        s.ReadOptional(name);
    }
    // Reset leaves the panel closing from zero width, so the first AnimaSlide step after 40 ms
    // finishes at once and returns 2.
    return Reset();
}

bool BankerDlg::Reset() {
    HideStateElements();
    m_Opening = false;
    m_SlideDone = false;
    return true;
}

void BankerDlg::HideStateElements() {
    for (auto& caption : m_pCaption)
        if (caption.Get()) caption->Hide();
    for (NumberBox* n : {m_pCountdownNum1.Get(), m_pCountdownNum2.Get(), m_pPointNum.Get()})
        if (n) n->Hide();
}

void BankerDlg::SetState(int state, int value) {
    // States outside 0..12 are ignored entirely, which also keeps m_State a valid index into
    // kLooks.
    if (state < STATE_NONE || state > STATE_CLOSE) return;
    m_State = state;
    m_StateValue = value;
    // Any open state restarts the slide toward open. If the panel is already fully open, the next
    // step passes the width at once, finishes and shows the new state's elements.
    if (state >= STATE_BET && state <= STATE_21) {
        m_SlideDone = false;
        m_Opening = true;
    } else if (state == STATE_CLOSE) {
        m_SlideDone = false;
        m_Opening = false;
        // Closing also puts the dealer back to picture 0 of the current set before the slide
        // narrows.
        SetDealerPicture(0);
    }
    // The elements hide on every change and show again only when AnimaSlide finishes opening;
    // state 0 ends here with nothing shown.
    HideStateElements();
}

void BankerDlg::ShowStateElements() {
    HideStateElements();
    const StateLook& look = kLooks[m_State];
    if (look.caption >= 0 && m_pCaption[look.caption].Get()) m_pCaption[look.caption]->Show();
    if (look.number == 1 && m_pCountdownNum1.Get()) m_pCountdownNum1->Show();
    if (look.number == 2 && m_pPointNum.Get()) {
        m_pPointNum->SetNumber(m_StateValue);
        m_pPointNum->Show();
    }
    // Picture -1 keeps the current image. For the total state, 19 and 20 switch to picture 1, and
    // any other total leaves the picture as it was.
    if (look.picture >= 0)
        SetDealerPicture(look.picture);
    else if (m_State == STATE_POINT && (m_StateValue == 19 || m_StateValue == 20))
        SetDealerPicture(1);
}

std::int16_t BankerDlg::AnimaSlide(std::uint32_t now) {
    if (m_SlideDone || !m_pBanker.Get()) return 0;
    // Unsigned subtraction keeps the gap correct when the clock wraps. The step time is stored
    // only after a partial step, not on the finishing one.
    if (static_cast<std::uint32_t>(now - m_SlideTime) < kSlideGap) return 0;
    Picture& p = *m_pBanker;
    // drawn is the visible width. srcX = w - drawn keeps the right-hand end of the picture
    // visible: width 300 with 160 drawn gives srcX 140.
    int drawn = p.srcW;
    const int w = m_SlideWidth;
    if (m_Opening) {
        drawn += kSlideStep;
        // On reaching or passing the width the picture is clamped to w - 1 columns from column 0
        // and the state's elements appear; 1 is returned on this step alone.
        if (drawn >= w) {
            p.srcW = ToCoord(w - 1);
            p.srcX = 0;
            m_SlideDone = true;
            ShowStateElements();
            return 1;
        }
    } else {
        drawn -= kSlideStep;
        // Closing mirrors opening: at zero width the picture is emptied and 2 is returned once.
        // Later calls return 0 because m_SlideDone is set.
        if (drawn <= 0) {
            p.srcW = 0;
            p.srcX = ToCoord(w - 1);
            m_SlideDone = true;
            return 2;
        }
    }
    p.srcW = ToCoord(drawn);
    p.srcX = ToCoord(w - drawn);
    m_SlideTime = now;
    return 0;
}

void BankerDlg::StartCountdown(std::uint16_t seconds) {
    // The shown seconds start equal to the start value, so the first change TickCountdown reports
    // is the first whole second that passes.
    m_CountdownStart = m_CountdownShown = seconds;
    if (m_pCountdownNum1.Get()) m_pCountdownNum1->SetNumber(seconds);
    m_CountdownTime = plat::NowMs();
    m_CountdownRunning = true;
}

bool BankerDlg::TickCountdown() {
    if (!m_CountdownRunning) return false;
    const std::uint32_t elapsed = plat::NowMs() - m_CountdownTime;
    // Only whole seconds count: starting at 10, 3500 ms elapsed gives 7 left.
    int left = m_CountdownStart - static_cast<int>(elapsed / 1000);
    // When time runs out the countdown stops, and every later call returns false at the first
    // check, so zero is reported at most once.
    if (left <= 0) {
        left = 0;
        if (m_pCountdownNum1.Get()) m_pCountdownNum1->SetNumber(0);
        m_CountdownRunning = false;
    }
    // Between whole seconds nothing changes, and false is returned without touching the display.
    if (left == m_CountdownShown) return false;
    m_CountdownShown = left;
    if (m_pCountdownNum1.Get()) {
        m_pCountdownNum1->SetNumber(left);
        m_pCountdownNum1->Show();
    }
    // Each reported change shows the small-digit box and hides the big one.
    if (m_pCountdownNum2.Get()) m_pCountdownNum2->Hide();
    return true;
}

void BankerDlg::SetDealerSet(int set) {
    // Sets outside the range are ignored, so m_DealerSet always indexes inside the picture and
    // voice-line arrays.
    if (set < 0 || set >= kSets) return;
    m_DealerSet = set;
    SetDealerPicture(0);
}

const char* BankerDlg::GetSoundName(std::uint16_t line) const {
    if (line >= kLinesPerSet) return nullptr;
    return m_SoundName[m_DealerSet * kLinesPerSet + line].c_str();
}

const char* BankerDlg::GetPointSoundName(int point) const {
    if (point < 2 || point > 21) return nullptr;
    return GetSoundName(static_cast<std::uint16_t>(point + kPointLineOffset));
}

Image* BankerDlg::DealerPicture(int set, int picture) const {
    if (set < 0 || set >= kSets || picture < 0 || picture >= kPicturesPerSet) return nullptr;
    return m_pDealerPic[set * kPicturesPerSet + picture].Get();
}

void BankerDlg::SetDealerPicture(int picture) {
    // The picture changes; where the slide stands does not.
    if (m_pBanker.Get()) m_pBanker->SetImageOnly(DealerPicture(m_DealerSet, picture));
}
