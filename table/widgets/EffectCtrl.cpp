/*
 * Drives the per-seat auto-play and reserve marks, built from the widget script into a panel of
 * pictures and digit boxes. The Set and Clear calls switch a seat's mark and its flag on or off
 * and stamp the time. Tick, polled by the frame, hides or renews an auto-play mark once its
 * display time has run out. Once a second has passed since SetReserve, Tick also advances the
 * reserve countdown through TickReserveCountdown. The countdown keeps, per seat, its start time,
 * its start seconds and the seconds last shown, so the number is redrawn when the whole seconds
 * change.
 */
#include "EffectCtrl.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

// Negative gap between the digit cells of the countdown, so neighbouring digits overlap by 4
// pixels.
constexpr int kNumberSpacing = -4;
constexpr int kSecondsPerMinute = 60;

// Tolerates null, so callers can hide a seat's parts without checking which of them exist.
void HideElement(Element* e) {
    if (e) e->Hide();
}

}  // namespace

bool EffectCtrl::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    // Reads the key's picture names into names and loads them into image. It gives false when
    // either the key or the load fails, which stops the chain below at the first failure.
    auto picture = [&](const char* key, OwnedPtr<Image>& image) {
        return s.Key(key, names) && s.Load(image, names);
    };
    if (!picture("PAUSE_PIC", m_pPauseImage) || !picture("PINCH_PIC", m_pPinchImage) ||
        !picture("RESERVE_PIC", m_pReserveImage) || !picture("MIN_PIC", m_pMinImage) ||
        !picture("SEC_PIC", m_pSecImage) || !picture("NUM_PIC", m_pDigits))
        return false;

    // One line per seat after each list key; the key's own value is not read.
    if (!AddPictureList(*panel, s, "EFFECT_IMG", m_pEffect, nullptr) ||
        !AddPictureList(*panel, s, "RESERVE_IMG", m_pReserve, nullptr))
        return false;
    // A seat's minutes sign and seconds sign share one rectangle, offset by kSignOffset.
    // ShowReserveTime shows only one of them at a time.
    if (!s.Key("MINSEC_IMG")) return false;
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!s.Next(box)) return false;
        const Box sign = box.Moved(kSignOffset.x, kSignOffset.y);
        if (!AddPicture(*panel, m_pMin[seat], sign, m_pMinImage.Get(), false) ||
            !AddPicture(*panel, m_pSec[seat], sign, m_pSecImage.Get(), false))
            return false;
    }
    if (!s.Key("COUNTDOWN_NUM")) return false;
    // Each seat's digits sit at its rectangle moved by kNumberOffset; a rectangle at (100, 200)
    // puts the number at (130, 236).
    for (int seat = 0; seat < kSeats; ++seat)
        if (!s.Next(box) ||
            !AddNumberBox(*panel, m_pNumber[seat], box.Moved(kNumberOffset.x, kNumberOffset.y),
                          m_pDigits.Get(), kNumberSpacing, 1, false))
            return false;
    // Names nothing plays; read all the same, each one word.
    return s.List("SOUND_FILENAME", m_SoundName) && HideAll();
}

const char* EffectCtrl::SoundName(int row, int column) const {
    // Sounds are kept row after row in one flat array of 8 × 65 names; row 2, column 3 is entry 2
    // × 65 + 3 = 133.
    if (row < 0 || row >= kSoundRows || column < 0 || column >= kSoundsPerRow) return nullptr;
    return m_SoundName[row * kSoundsPerRow + column].c_str();
}

bool EffectCtrl::HideAll() {
    // Only the auto-play marks are hidden here; the reserve marks and all per-seat flags keep
    // their state.
    for (auto& effect : m_pEffect)
        HideElement(effect.Get());
    return true;
}

void EffectCtrl::SetPinch(int seat) {
    if (!IsPlayerSeat(seat)) return;
    if (m_pEffect[seat].Get()) m_pEffect[seat]->SetImage(m_pPinchImage.Get(), nullptr);
    // Starts the display timer that Tick checks. When it runs out while the pinch flag is still
    // set, Tick sets the pinch picture again instead of hiding the mark.
    m_EffectTimes.Start(seat, plat::NowMs());
    m_Pinch[seat] = true;
}

void EffectCtrl::ClearPinch(int seat) {
    if (!IsPlayerSeat(seat)) return;
    // Hides the mark at once and clears the flag, so Tick, which only acts on a visible mark,
    // leaves the seat alone from then on.
    HideElement(m_pEffect[seat].Get());
    m_Pinch[seat] = false;
}

void EffectCtrl::ClearPause(int seat) {
    if (IsPlayerSeat(seat)) HideElement(m_pEffect[seat].Get());
}

void EffectCtrl::SetReserve(int seat, int seconds) {
    if (!IsPlayerSeat(seat)) return;
    if (m_pReserve[seat].Get()) m_pReserve[seat]->SetImage(m_pReserveImage.Get(), nullptr);
    // Tick measures its one-second gap from this stamp and does not move it. After the first
    // second, each Tick call renews the image and advances the countdown.
    m_RefreshTime[seat] = plat::NowMs();
    m_Reserve[seat] = true;
    StartReserveCountdown(seat, seconds);
}

// Hides the reserve mark together with its whole countdown; the flags are left to the caller.
void EffectCtrl::HideReserveParts(int seat) {
    HideElement(m_pReserve[seat].Get());
    HideElement(m_pSec[seat].Get());
    HideElement(m_pMin[seat].Get());
    HideElement(m_pNumber[seat].Get());
}

void EffectCtrl::ClearReserve(int seat) {
    if (!IsPlayerSeat(seat)) return;
    HideReserveParts(seat);
    m_Reserve[seat] = false;
}

void EffectCtrl::StartReserveCountdown(int seat, int seconds) {
    if (!IsPlayerSeat(seat)) return;
    // Keeps only the low 16 bits of seconds: 70000 becomes 4464 and -1 becomes 65535.
    const int s = static_cast<std::uint16_t>(seconds);
    m_StartSeconds[seat] = s;
    m_ShownSeconds[seat] = s;
    // The start value is drawn at once, so the countdown shows before the first Tick.
    ShowReserveTime(seat, s);
    m_StartTime[seat] = plat::NowMs();
    m_Counting[seat] = true;
}

void EffectCtrl::ShowReserveTime(int seat, int seconds) {
    if (!IsPlayerSeat(seat)) return;
    // From 60 seconds on, the number shows whole minutes with the minutes sign; below that it
    // shows seconds with the seconds sign. So 125 shows 2 minutes, 45 shows 45 seconds, and zero
    // or less shows 0 with the seconds sign.
    const bool minutes = seconds >= kSecondsPerMinute;
    if (Picture* p = m_pMin[seat].Get()) minutes ? p->Show() : p->Hide();
    if (Picture* p = m_pSec[seat].Get()) minutes ? p->Hide() : p->Show();
    if (NumberBox* n = m_pNumber[seat].Get()) {
        n->SetNumber(seconds <= 0 ? 0 : minutes ? seconds / kSecondsPerMinute : seconds);
        n->Show();
    }
}

bool EffectCtrl::TickReserveCountdown(int seat) {
    if (!IsPlayerSeat(seat) || !m_Counting[seat]) return false;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock.
    // With a start of 90 s and 30500 ms elapsed, 90 - 30 = 60 seconds are left, which
    // ShowReserveTime draws as 1 minute.
    const std::uint32_t elapsed = plat::NowMs() - m_StartTime[seat];
    long long left = static_cast<long long>(m_StartSeconds[seat]) - elapsed / 1000;
    // On reaching zero the countdown stops and 0 is drawn. The check below still reports true once
    // if the last shown value was above zero.
    if (left <= 0) {
        left = 0;
        ShowReserveTime(seat, 0);
        m_Counting[seat] = false;
    }
    // No redraw while the whole seconds left are unchanged, so most calls within one second return
    // false.
    if (left == m_ShownSeconds[seat]) return false;
    m_ShownSeconds[seat] = static_cast<int>(left);
    ShowReserveTime(seat, m_ShownSeconds[seat]);
    return true;
}

bool EffectCtrl::Tick(std::uint32_t now) {
    for (int seat = 0; seat < kSeats; ++seat) {
        Picture* effect = m_pEffect[seat].Get();
        // Over is judged against the now passed in by the caller, not a fresh reading of the
        // clock.
        if (effect && effect->IsVisible() && m_EffectTimes.Over(seat, now)) {
            if (m_Pinch[seat])
                effect->SetImage(m_pPinchImage.Get(), nullptr);
            else
                effect->Hide();
        }
        Picture* reserve = m_pReserve[seat].Get();
        // The reserve parts refresh only while the reserve mark is visible. If the reserve flag
        // was cleared in the meantime, the whole countdown is hidden here instead.
        if (reserve && reserve->IsVisible() && now - m_RefreshTime[seat] >= kRefreshTime) {
            if (m_Reserve[seat]) {
                reserve->SetImage(m_pReserveImage.Get(), nullptr);
                TickReserveCountdown(seat);
            } else {
                HideReserveParts(seat);
            }
        }
    }
    return false;
}
