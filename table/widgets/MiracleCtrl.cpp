/*
 * Puts a miracle picture over a seat and takes it down after the display time. Build reads the
 * kind pictures, the seat pictures and the sound names, then hides the seats. Show swaps a kind's
 * picture onto a seat and starts that seat's timer in the shared SeatTimes. Tick, polled by the
 * frame, hides the seats whose time is over. SetBusy sets the busy flags; HideSeat clears them,
 * and so does Tick once a seat's picture is no longer visible.
 */
#include "MiracleCtrl.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

bool MiracleCtrl::Build(WidgetScript& s, const Box&) {
    // One line per kind or per seat after each list key.
    return s.LoadList("MIRACLE_PIC", m_pKindImage) &&
           AddPictureList(*panel, s, "MIRACLE_IMG", m_pSeat, nullptr) &&
           s.List("SOUND", m_SoundName) && HideAll();
}

bool MiracleCtrl::HideAll() {
    for (auto& seat : m_pSeat)
        if (seat.Get()) seat->Hide();
    return true;
}

void MiracleCtrl::Show(int seat, int kind) {
    if (!IsPlayerSeat(seat) || kind < 0 || kind >= kKinds || !m_pSeat[seat].Get()) return;
    m_pSeat[seat]->SetImage(m_pKindImage[kind].Get(), nullptr);
    m_Times.Start(seat, plat::NowMs());
}

void MiracleCtrl::SetBusy(int seat) {
    if (IsPlayerSeat(seat)) m_Busy[seat] = true;
}

void MiracleCtrl::HideSeat(int seat) {
    if (!IsPlayerSeat(seat)) return;
    if (m_pSeat[seat].Get()) m_pSeat[seat]->Hide();
    m_Busy[seat] = false;
}

bool MiracleCtrl::IsBusy(int seat) const {
    // A seat outside 0..3 reports busy, so it is never treated as free.
    return !IsPlayerSeat(seat) || m_Busy[seat];
}

bool MiracleCtrl::IsShowing(int seat) const {
    return IsPlayerSeat(seat) && m_pSeat[seat].Get() && m_pSeat[seat]->IsVisible();
}

bool MiracleCtrl::Tick(std::uint32_t now) {
    for (int seat = 0; seat < kSeats; ++seat) {
        // A seat marked busy without a picture (nothing was shown) would stay busy for good.
        if (!IsShowing(seat)) {
            m_Busy[seat] = false;
            continue;
        }
        if (m_Times.Over(seat, now)) HideSeat(seat);
    }
    return false;
}

const char* MiracleCtrl::GetSoundName(int kind) const {
    return kind >= 0 && kind < kKinds ? m_SoundName[kind].c_str() : nullptr;
}
