// The shuffle display (dialog 59): when the shoe is renewed, 17 shuffle frames, then a riffle in
// which the two piles advance through their seven frames while two copies of a nine-frame riffle
// strip run one behind the other, then a short closing run. Every frame is a picture of its own,
// hidden until its turn. The frame polls AnimaShuffle every 20 ms and plays the sounds its codes
// ask for; the end code makes it release the widget and answer the server.
#pragma once
#include <array>
#include <cstdint>

#include "ScriptWidget.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;

class ShuffleCtrl : public ScriptWidget {
public:
    static constexpr int kShuffleFrames = 17;
    static constexpr int kRiffleFrames = 9;
    static constexpr int kPileFrames = 7;
    // The riffle frames that climb at the start of every nine-frame cycle, and by how much.
    static constexpr int kFirstLifted = 6;
    static constexpr int kLift = 4;
    // AnimaShuffle's codes.
    enum Code : int {
        SHUFFLE_IDLE = 0,
        SHUFFLE_END = 2,      // the animation is over
        SHUFFLE_START = 3,    // the shuffle starts (its sound)
        SHUFFLE_RIFFLE = 4,   // a riffle beat (the deal sound)
        SHUFFLE_CLOSING = 5,  // a closing beat (the deal sound)
    };

    // Shown at once (the frame shows it on loading), and appended to the screen's drawing list.
    ShuffleCtrl(Screen* screen, int dialogId)
        : ScriptWidget(screen, dialogId, Listing::kAtOnce, Start::kShown) {}

    // Every frame hidden, back to the start.
    void ResetState();
    // Every frame hidden.
    void Reset();
    // One step with the time: a code above.
    int AnimaShuffle(std::uint32_t now);

    int Phase() const { return m_Phase; }

    std::array<OwnedPtr<Picture>, kShuffleFrames> m_pShuffle;
    std::array<OwnedPtr<Picture>, kPileFrames> m_pDesk4, m_pDesk1;
    // The riffle strip twice: copy 0 runs ahead, copy 1 five frames behind it.
    std::array<std::array<OwnedPtr<Picture>, kRiffleFrames>, 2> m_pRiffle;

private:
    // Builds the 49 frames from the script ("resource\shufflectrl.wad"), then ResetState. The
    // frame counts must be 17, 7, 7 and 9, and each name pattern must hold one integer.
    bool Build(WidgetScript& s, const Box& group) override;

    void ShowFrame(OwnedPtr<Picture>& frame);
    void RiffleFrame(std::uint32_t now);

    int m_Step = 0;
    int m_First = 0, m_Second = 0;
    int m_Desk4 = 0, m_Desk1 = 0;
    std::uint32_t m_LastTime = 0;
    int m_Phase = 0;
    int m_Counter = 0;
};
