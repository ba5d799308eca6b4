// The chip dialog over the generator's archive (denominations 1, 5, 10, 50, 100, 500, 1000,
// 5000 and 10000), for the stack and the animation tests.
#pragma once
#include "ChipDlg.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace widget_testing {

class ChipTest : public WidgetTest {
protected:
    bool Build(const std::function<std::string(std::string)>& edit = {}) {
        WriteArchive("chipdlg.wad", edit);
        chips_ = std::make_unique<ChipDlg>(&screen_, IDD_CHIP);
        return chips_->Create("resource\\chipdlg.wad");
    }
    ChipDlg::Stack<ChipDlg::kPlayerChips>& Player(int seat, int group) {
        return chips_->m_Player[seat * 2 + group];
    }
    ChipDlg::Stack<ChipDlg::kInsurChips>& Insur(int seat, int group) {
        return chips_->m_Insur[seat * 2 + group];
    }
    ChipDlg::Stack<ChipDlg::kBankerChips>& Banker(int seat, int group) {
        return chips_->m_Banker[seat * 2 + group];
    }
    // The denominations a stack's pictures show, bottom first, and how many are visible.
    template <int N>
    std::vector<int> Shown(const ChipDlg::Stack<N>& stack) const {
        std::vector<int> out;
        for (const auto& c : stack.chip) {
            if (!c->IsVisible()) continue;
            for (int kind = 0; kind < ChipDlg::kKinds; ++kind)
                if (c->image == chips_->m_pChipImage[kind].Get())
                    out.push_back(chips_->m_MoneyUnit[kind]);
        }
        return out;
    }
    static Point At(const Element* e) { return {e->screenX, e->screenY}; }
    // A step of an animation kind after ms more.
    int Step(int (ChipDlg::*step)(std::uint32_t), std::uint32_t ms) {
        clock_.Advance(ms);
        return (chips_.get()->*step)(clock_.NowMs());
    }
    std::array<int, 3> Last() const {
        std::array<int, 3> r{};
        chips_->GetLastMsg(r[0], r[1], r[2]);
        return r;
    }

    std::unique_ptr<ChipDlg> chips_;
};

}  // namespace widget_testing
