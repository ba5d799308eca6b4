#include "MiracleCtrl.h"

#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

bool IsSeat(int seat) {
    return seat >= 0 && seat < MiracleCtrl::kSeats;
}

}  // namespace

MiracleCtrl::MiracleCtrl(Screen* screen, int dialogId)
    : ScriptWidget(screen, dialogId, Listing::kByFrame) {
    m_DisplayTime.fill(kDisplayTime);
}

bool MiracleCtrl::Build(WidgetScript& s, const Box&) {
    Box box;
    PicturePair names;
    // One line per kind or per seat after each list key; the key's own value is not read.
    if (!s.Key("MIRACLE_PIC")) return false;
    for (auto& image : m_pKindImage)
        if (!s.Next(names) || !s.Load(image, names)) return false;
    if (!s.Key("MIRACLE_IMG")) return false;
    for (auto& seat : m_pSeat)
        if (!s.Next(box) || !AddPicture(*panel, seat, box, nullptr)) return false;
    if (!s.Key("SOUND")) return false;
    for (std::string& name : m_SoundName)
        if (!s.Next(name)) return false;
    return HideAll();
}

bool MiracleCtrl::HideAll() {
    for (auto& seat : m_pSeat)
        if (seat.Get()) seat->Hide();
    return true;
}

void MiracleCtrl::Show(int seat, int kind) {
    if (!IsSeat(seat) || kind < 0 || kind >= kKinds || !m_pSeat[seat].Get()) return;
    m_pSeat[seat]->SetImage(m_pKindImage[kind].Get(), nullptr);
    m_ShownAt[seat] = plat::NowMs();
}

void MiracleCtrl::SetBusy(int seat) {
    if (IsSeat(seat)) m_Busy[seat] = true;
}

bool MiracleCtrl::IsBusy(int seat) const {
    return !IsSeat(seat) || m_Busy[seat];
}

bool MiracleCtrl::IsShowing(int seat) const {
    return IsSeat(seat) && m_pSeat[seat].Get() && m_pSeat[seat]->IsVisible();
}

bool MiracleCtrl::Tick(std::uint32_t now) {
    for (int seat = 0; seat < kSeats; ++seat) {
        // A seat marked busy without a picture (nothing was shown) would stay busy for good.
        if (!IsShowing(seat)) {
            m_Busy[seat] = false;
            continue;
        }
        if (now - m_ShownAt[seat] <= m_DisplayTime[seat]) continue;
        m_pSeat[seat]->Hide();
        m_Busy[seat] = false;
    }
    return false;
}

const char* MiracleCtrl::GetSoundName(int kind) const {
    return kind >= 0 && kind < kKinds ? m_SoundName[kind].c_str() : nullptr;
}
