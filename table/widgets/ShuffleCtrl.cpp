#include "ShuffleCtrl.h"

#include <span>
#include <string>

#include "WidgetScript.h"
#include "ui/panel.h"

namespace {

constexpr std::uint32_t kShuffleGap = 80;
constexpr std::uint32_t kRiffleGap = 40;
// The riffle's second copy runs this many frames behind the first.
constexpr int kSecondBehind = 5;
// The riffle ends when the piles have shown this many cycles and the second copy its last frame.
constexpr int kRiffleCycles = 6;

}  // namespace

bool ShuffleCtrl::Build(WidgetScript& s, const Box&) {
    // "KEY = n pattern alpha-pattern", then one rectangle a line. Frame i takes its names from
    // the patterns filled with first + i; each of copies gets a picture of every frame.
    auto frames = [&](const char* key, std::span<OwnedPtr<Picture>* const> copies, int count,
                      int first) {
        int n = 0;
        std::string pattern, alphaPattern;
        if (!s.Key(key) || !s.ReadCount(n, count, count) || !s.Read(pattern, alphaPattern))
            return false;
        // The riffle's first line is not a frame's.
        if (first > 0) s.Next();
        for (int i = 0; i < count; ++i) {
            Box box;
            PicturePair names;
            const int number[] = {first + i};
            if (!s.Next(box)) return false;
            if (!FormatName(pattern, number, names.colour) ||
                !FormatName(alphaPattern, number, names.alpha))
                return s.Fail("a name pattern does not take one number");
            for (OwnedPtr<Picture>* copy : copies)
                if (!AddOwnPicture(*panel, copy[i], box, s.Archive(), names, false))
                    return s.Fail(("picture " + names.colour + " does not load").c_str());
        }
        return true;
    };
    OwnedPtr<Picture>* const shuffle[] = {m_pShuffle.data()};
    OwnedPtr<Picture>* const desk4[] = {m_pDesk4.data()};
    OwnedPtr<Picture>* const desk1[] = {m_pDesk1.data()};
    OwnedPtr<Picture>* const riffle[] = {m_pRiffle[0].data(), m_pRiffle[1].data()};
    if (!frames("SHUFFLE4_IMG", shuffle, kShuffleFrames, 0) ||
        !frames("DESK4_IMG", desk4, kPileFrames, 0) || !frames("DESK1_IMG", desk1, kPileFrames, 0))
        return false;
    // The riffle's patterns count from 1.
    if (!frames("SHUFFLE_IMG", riffle, kRiffleFrames, 1)) return false;
    ResetState();
    return true;
}

void ShuffleCtrl::Reset() {
    auto hide = [](auto& list) {
        for (auto& f : list)
            if (f.Get()) f->Hide();
    };
    hide(m_pDesk4);
    hide(m_pDesk1);
    hide(m_pRiffle[0]);
    hide(m_pRiffle[1]);
    hide(m_pShuffle);
}

void ShuffleCtrl::ResetState() {
    Reset();
    m_Phase = 0;
    m_First = m_Second = 0;
    m_Desk4 = m_Desk1 = 0;
}

void ShuffleCtrl::ShowFrame(OwnedPtr<Picture>& frame) {
    if (frame.Get()) frame->Show();
}

void ShuffleCtrl::RiffleFrame(std::uint32_t now) {
    const int c = m_Counter;
    Reset();
    m_Desk4 = m_Desk1 = c / kRiffleFrames;
    if (m_Desk4 < kPileFrames) {
        ShowFrame(m_pDesk4[m_Desk4]);
        ShowFrame(m_pDesk1[m_Desk1]);
    }
    m_First = c % kRiffleFrames;
    m_Second = c > kSecondBehind - 1 ? (c - kSecondBehind) % kRiffleFrames : 0;
    ShowFrame(m_pRiffle[0][m_First]);
    ShowFrame(m_pRiffle[1][m_Second]);
    m_Counter = c + 1;
    if (m_Counter / kRiffleFrames >= kRiffleCycles && m_Second == kRiffleFrames - 1) m_Phase = 4;
    // The top frames of the strip climb at the start of every cycle; the offset adds up (the
    // drawing clips it at the screen's edge).
    if (m_First == 0)
        for (auto& copy : m_pRiffle)
            for (int f = kFirstLifted; f < kRiffleFrames; ++f)
                if (Picture* p = copy[f].Get()) p->screenY = ToCoord(p->screenY - kLift);
    m_LastTime = now;
}

int ShuffleCtrl::AnimaShuffle(std::uint32_t now) {
    switch (m_Phase) {
        case 0:
            Reset();
            m_Step = 0;
            ShowFrame(m_pShuffle[0]);
            m_LastTime = now;
            m_Phase = 1;
            return SHUFFLE_START;
        case 1:
            if (now - m_LastTime < kShuffleGap) return SHUFFLE_IDLE;
            Reset();
            if (++m_Step >= kShuffleFrames) {
                m_Phase = 2;
            } else {
                ShowFrame(m_pShuffle[m_Step]);
                m_LastTime = now;
            }
            return SHUFFLE_IDLE;
        case 2:
            Reset();
            ShowFrame(m_pDesk1[0]);
            m_First = m_Second = m_Desk4 = m_Desk1 = m_Counter = 0;
            m_Phase = 3;
            return SHUFFLE_IDLE;
        case 3:
            if (now - m_LastTime < kRiffleGap) return SHUFFLE_IDLE;
            RiffleFrame(now);
            return m_Counter % 2 == 0 ? SHUFFLE_RIFFLE : SHUFFLE_IDLE;
        case 4:
            if (now - m_LastTime <= kRiffleGap) return SHUFFLE_IDLE;
            Reset();
            if (m_Desk1 < kPileFrames) ShowFrame(m_pDesk1[m_Desk1]);
            if (++m_First < kRiffleFrames - 1) ShowFrame(m_pRiffle[0][m_First]);
            if (++m_Second < kRiffleFrames - 1) ShowFrame(m_pRiffle[1][m_Second]);
            if (m_First > kRiffleFrames - 1 && m_Second > kRiffleFrames - 1) m_Phase = 5;
            m_LastTime = now;
            return SHUFFLE_CLOSING;
        case 5:
            m_Phase = 6;
            return SHUFFLE_END;
        default:
            return SHUFFLE_IDLE;
    }
}
