// The chip dialog (dialog 57): every chip on the table. For each seat and hand group (group 1
// holds the second hand after a split) a stack of the player's bet, one of the insurance and one
// of the banker's payout, each with an amount box on a plate. Amounts are split into chip
// pictures of nine denominations. The chip animations move these stacks: a bet shown chip by
// chip, insurance to its place and back, a lost stack to the banker, a payout from the banker,
// a settled stack fading; each step reports to the frame by its result.
//
// A stack is (seat 0..3, group 0..1); where stacks are kept in one array, index = seat * 2 +
// group.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;
class WidgetScript;

class ChipDlg : public ScriptWidget {
public:
    static constexpr int kSeats = 4;
    static constexpr int kGroups = 2;
    static constexpr int kStacks = kSeats * kGroups;
    static constexpr int kKinds = 9;  // denominations
    static constexpr int kPlayerChips = 10;
    static constexpr int kInsurChips = 10;
    static constexpr int kBankerChips = 15;
    static constexpr int kPlayerPath = 12;
    static constexpr int kShortPath = 8;  // insurance and banker paths
    // Where every lost stack goes: the banker's chips.
    static constexpr Point kBankerPlace{380, 150};

    // Results of the animation steps.
    static constexpr int ANIMA_IDLE = -2;       // no animation of the kind runs
    static constexpr int ANIMA_WAIT = -3;       // nothing for the caller this time
    static constexpr int ANIMA_STEP = -1;       // a chip was shown or a fade began
    static constexpr int ANIMA_DONE = 3;        // one stack finished: GetLastMsg
    static constexpr int ANIMA_INSUR_FULL = 4;  // a ten-chip insurance stack is complete

    // The chip pictures of a stack (index 0 at the bottom), its amount box and plate, and how
    // many chips of each denomination it shows.
    template <int N>
    struct Stack {
        std::array<OwnedPtr<Picture>, N> chip;
        OwnedPtr<NumberBox> amountBox;
        OwnedPtr<Picture> plate;
        std::array<int, kKinds> count{};
    };

    // Hidden, and appended to the screen's drawing list at once.
    ChipDlg(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kAtOnce) {}

    // ---- Amounts (seat 0..3, group 0..1; others change nothing). None redraws.
    void SetMoney(int seat, int group, int money);
    void AddMoney(int seat, int group, int money);
    void SetBankerMoney(int seat, int group, int money);
    void SetInsurMoney(int seat, int group, int money);
    // After a split: group 1 takes a positive group-0 amount.
    void CopyBetToSplit(int seat);
    // Every amount 0, every animation stopped, every stack redrawn.
    void ResetAll();
    bool Initialize();

    // ---- Redrawing: seat -1 for all (group -1 for both); other values change nothing.
    void RefreshChip(int seat);
    void RefreshBankerChip(int seat, int group);
    void RefreshInsurChip(int seat = -1);

    // ---- Animations: a start and its step (called with the time; results above). Starts with
    // a seat or group out of range change nothing. msg comes back with GetLastMsg.
    void SetAnimaBetting(int seat, int money, int msg);
    int AnimaBetting(std::uint32_t now);
    void SetAnimaChip_P2I(int seat, int money, int msg);
    int AnimaChip_P2I(std::uint32_t now);
    // The seat's insurance stake is still on its way (false for a seat out of range).
    bool IsInsurMoving(int seat) const {
        return seat >= 0 && seat < kSeats && m_bStartAnimaInsur[seat];
    }
    void SetAnimaChip_I2P(int seat, int money, int msg);
    int AnimaChip_I2P(std::uint32_t now);
    void SetAnimaChip_P2B(int seat, int group, int money, int msg);
    int AnimaChip_P2B(std::uint32_t now);
    void SetAnimaChip_B2P(int seat, int group, int money, int msg);
    int AnimaChip_B2P(std::uint32_t now);
    void SetAnimaChip_O2D(int seat, int group, int extra, int msg);
    int AnimaChip_O2D(std::uint32_t now);
    // The record of the animation that finished last.
    void SetLastMsg(int seat, int group, int msg);
    void GetLastMsg(int& seat, int& group, int& msg) const;

    // The stacks' paths (screen points), computed by Create.
    Point PlayerPathPoint(int stack, int k) const { return m_PlayerPath[stack][k]; }
    Point InsurPathPoint(int seat, int k) const { return m_InsurPath[seat][k]; }
    Point BankerPathPoint(int stack, int k) const { return m_BankerPath[stack][k]; }

    // Pictures before the elements that show them.
    std::array<OwnedPtr<Image>, kKinds> m_pChipImage;  // smallest denomination first
    OwnedPtr<Image> m_pDigitImage;
    OwnedPtr<Image> m_pPlateImage;
    std::array<Stack<kPlayerChips>, kStacks> m_Player;
    std::array<Stack<kInsurChips>, kStacks> m_Insur;  // group 0 the bet, group 1 its payout
    std::array<Stack<kBankerChips>, kStacks> m_Banker;

    // What a seat's stacks hold: its bet (group 0) or its split hand (group 1); 0 for a seat or
    // group out of range.
    std::int32_t Money(int seat, int group) const {
        return seat >= 0 && seat < kSeats && group >= 0 && group < kGroups ? m_Money[seat][group]
                                                                           : 0;
    }

    std::int32_t m_Money[kSeats][kGroups] = {};  // group 0 is the seat's bet
    std::vector<std::int32_t> m_MoneyUnit;       // the denominations, ascending
    std::int32_t m_BankerMoney[kSeats][kGroups] = {};
    std::int32_t m_InsurMoney[kSeats][kGroups] = {};

private:
    // Builds every stack from the script (its archive "resource\chipdlg.wad"); all empty after.
    bool Build(WidgetScript& s, const Box& group) override;

    bool ReadChipSet(WidgetScript& s, const char* key, int lines);
    bool ReadStackParts(WidgetScript& s, const char* key, int lines);
    void ComputePaths();
    template <int N>
    void RefreshStack(Stack<N>& stack, int amount);
    template <int N>
    void PlaceStack(Stack<N>& stack, Point at, Point boxOffset, Point plateOffset);
    template <int N>
    int Reveal(Stack<N>& stack, bool& complete);

    std::array<std::array<Point, kPlayerPath>, kStacks> m_PlayerPath{};
    std::array<std::array<Point, kShortPath>, kSeats> m_InsurPath{};
    std::array<Point, kSeats> m_InsurPayOffset{};
    std::array<std::array<Point, kShortPath>, kStacks> m_BankerPath{};
    Point m_ChipOffset;

    // Betting.
    std::array<bool, kSeats> m_Betting{};
    std::uint32_t m_BettingTime = 0;
    std::array<int, kSeats> m_BettingMsg{};
    // Insurance to its place and back (per seat).
    std::array<bool, kSeats> m_bStartAnimaInsur{};
    std::array<std::uint32_t, kSeats> m_InsurTime{};
    std::array<int, kSeats> m_InsurState{}, m_InsurStep{}, m_InsurMsg{};
    // Player to banker (per stack).
    std::array<bool, kStacks> m_bStartAnimaChip{};
    std::array<std::uint32_t, kStacks> m_ChipTime{};
    std::array<int, kStacks> m_ChipState{}, m_ChipStep{}, m_ChipMsg{};
    // Banker to player, and the fade (per stack; both hand back m_StackMsg).
    std::array<bool, kStacks> m_bStartAnimaBanker{};
    std::array<std::uint32_t, kStacks> m_BankerTime{};
    std::array<int, kStacks> m_BankerState{}, m_BankerStep{};
    std::array<bool, kStacks> m_Fade{};
    std::array<std::uint32_t, kStacks> m_FadeTime{};
    std::array<int, kStacks> m_FadeState{}, m_FadeStep{};
    std::array<int, kStacks> m_StackMsg{};
    int m_LastRecord[3] = {0, 0, 0};
    std::array<bool, kSeats> m_InsurPlaced{};
};
