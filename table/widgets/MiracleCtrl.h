// The miracles (dialog 24): one of seven pictures shown over a seat for two seconds while the
// kind's sound plays (the frame plays it by the name the control keeps). The frame marks the
// seat busy while the picture shows and polls Tick every 160 ms.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ScriptWidget.h"
#include "SeatTimes.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class MiracleCtrl : public ScriptWidget {
public:
    static constexpr int kSeats = kSeatCount;
    static constexpr int kKinds = 7;
    static constexpr std::uint32_t kDisplayTime = 2000;

    // Hidden; the frame puts the panel on the screen at the end of loading.
    MiracleCtrl(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // Hides the four seat pictures. Always true.
    bool HideAll();
    using ScriptWidget::Show;
    // Kind 0..6 over seat 0..3 from now on the clock; anything else changes nothing. The busy
    // flag is not touched.
    void Show(int seat, int kind);
    void SetBusy(int seat);
    // Hides the seat's picture and frees the seat at once (its player has left); a seat
    // outside 0..3 changes nothing.
    void HideSeat(int seat);
    // True for a seat outside 0..3.
    bool IsBusy(int seat) const;
    // Hides the pictures shown more than 2000 ms before now and frees their seats; frees a seat
    // whose picture is hidden. Always false.
    bool Tick(std::uint32_t now);
    // The sound of kind 0..6 ("" when the script left it empty); null for another kind.
    const char* GetSoundName(int kind) const;
    bool IsShowing(int seat) const;

    std::array<OwnedPtr<Image>, kKinds> m_pKindImage;
    std::array<std::string, kKinds> m_SoundName;
    std::array<OwnedPtr<Picture>, kSeats> m_pSeat;

private:
    // Builds the pictures from the script ("resource//miraclectrl.scp"), then HideAll.
    bool Build(WidgetScript& s, const Box& group) override;

    SeatTimes m_Times{kDisplayTime};
    std::array<bool, kSeats> m_Busy{};
};
