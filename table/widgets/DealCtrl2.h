// The deal control (dialog 52): the cards the frame queues fly one at a time from the shoe to
// the four seats, the banker or the waste pile, as pre-placed frame pictures; a face-up card
// then turns over its slot and lands in its row's SeatCards, which shows the special hand the
// frame names for it (the round's hands tell which). Every step reports to the frame by its
// result.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "HandRules.h"
#include "ScriptWidget.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;
class SeatCards;
class WidgetScript;

class DealCtrl2 : public ScriptWidget {
public:
    static constexpr int kTargets = 6;  // seats 0..3, the banker, the waste pile
    static constexpr int kBanker = 4;
    static constexpr int kWaste = 5;
    static constexpr int kMaxFrames = 16;
    static constexpr int kMaxTurnImages = 12;
    static constexpr int kTurnSteps = 8;  // the turn shows the first eight
    static constexpr std::uint32_t kStepGap = 40;
    static constexpr std::uint32_t kTurnOnlyWait = 2000;

    // One queued card.
    struct Item {
        int card;    // a card code, or -1 face down
        int target;  // 0..5
        int group;
        int state;   // below
        int payout;  // what the banker pays at once if it completes a special hand
        // The cards of its hand in the round's record once it has landed (its place there
        // plus one; 0 when it counts in no hand).
        int handCards;
    };
    enum ItemState : int {
        ITEM_QUEUED = 0,
        ITEM_DEALING = 1,
        ITEM_PLACED = 2,
        ITEM_TURN_ONLY = 3,  // lies on the table already; only turned
        ITEM_HELD = 4,       // held for the jackpot
    };
    // Animation steps.
    enum Step : std::uint16_t {
        STEP_FLY = 0,
        STEP_WAIT = 1,
        STEP_TURN = 2,
        STEP_END = 3,
        STEP_JACKPOT = 666,
    };
    // Results of UpdateDealItemList.
    enum Update : int {
        UPDATE_NONE = 0,
        UPDATE_NEXT = 1,  // the finished head was removed; more wait
        UPDATE_DONE = 2,  // the finished head was removed; the queue is empty
        UPDATE_FLY = 3,   // the head card left the shoe
        UPDATE_TURN = 5,  // a card on the table starts its turn
    };
    // Results of AnimaDealCard.
    enum Anima : int {
        ANIMA_NONE = 0,
        ANIMA_FIRST_FRAME = 1,
        ANIMA_LANDED = 2,
        ANIMA_FACE = 3,
        ANIMA_JACKPOT = 5,
    };
    // The special hands a landed card shows (SPECIAL_*).
    using enum SpecialHandKind;

    // Listed on the screen at once; its hidden flag stays clear (Create hides the panel).
    DealCtrl2(Screen* screen, int dialogId)
        : ScriptWidget(screen, dialogId, Listing::kAtOnce, Start::kShown) {}

    // The rows of targets 0..4; stops at the first missing one and says false.
    bool SetSeatCards(SeatCards* const rows[5]);

    // Queues a card to fly to target's group. A card without a picture (other than -1), a
    // target outside 0..5, a target without its row, and a group the target does not show
    // (a seat shows 0 and 1, the banker and the waste 0) are refused with a trace.
    void AddDealItem(int card, int target, int group, int payout, int handCards = 0);
    // Queues a card that lies on the table already (the banker's hidden card): it only turns,
    // after a wait, at the slot its card list leaves free.
    void AddPlacedDealItem(int card, int target, int group, int handCards = 0);
    // Moves the queue on (UPDATE_*).
    int UpdateDealItemList();
    // One step of the head card's animation (ANIMA_*).
    int AnimaDealCard(std::uint32_t now);
    // Puts the landed head card into its row, which shows the special hand it makes (SPECIAL_*,
    // as the frame names it); the jackpot's card is held at the head. Returns the special hand
    // shown, or SPECIAL_NONE when nothing was placed in a row. Only the card being dealt is
    // placed: a head that has not flown yet is left to fly.
    int FinishHeadItem(int special = SPECIAL_NONE);
    // The head item; false when the queue is empty.
    bool GetHeadItem(Item& item) const;
    // Empties the queue and forgets the deal message; an animation under way goes on.
    void ClearDealItemList();
    // Puts every queued card not yet placed into its row at once and empties the queue.
    void CompleteAllDealItem();
    // The jackpot hold: the deal waits (ANIMA_JACKPOT) until ReleaseJackpot.
    void ArmJackpot();
    void ReleaseJackpot();

    void SetDealMsg(int messageId) { m_DealMsg = messageId; }
    int GetDealMsg() const { return m_DealMsg; }
    void ClearDealMsg() { m_DealMsg = 0; }
    int GetLastSeat() const { return m_LastTarget; }
    int GetLastGroup() const { return m_LastGroup; }
    // The last card's Item::handCards: how much of its hand has landed with it.
    int GetLastHandCards() const { return m_LastHandCards; }

    // The queue and where the animation stands, for the frame's checks and the tests.
    const std::vector<Item>& Items() const { return m_Items; }
    bool IsRunning() const { return m_Running; }
    std::uint16_t GetStep() const { return m_AnimaDealCardStep; }
    int FrameIndex() const { return m_FrameIndex; }
    int TurnIndex() const { return m_TurnIndex; }
    int FrameCount(int target) const;
    int CurrentTarget() const { return m_Target; }

    // Pictures before the elements that show them.
    std::array<OwnedPtr<Image>, kMaxTurnImages> m_pTurnImage;
    std::array<std::array<OwnedPtr<Picture>, kMaxFrames>, kTargets> m_pFrame;
    std::array<OwnedPtr<Picture>, kTargets> m_pTurn;

private:
    // Builds the flight frames and the turn pictures from the script ("resource//dealctrl2.scp").
    bool Build(WidgetScript& s, const Box& group) override;

    bool ReadFrames(WidgetScript& s, const char* key, int target);
    void Queue(int card, int target, int group, int payout, int state, int handCards);
    SeatCards* Row(int target) const;
    void InitAnimaDealCard(std::uint32_t now, int target, int group, int position, bool jump);
    // Hides every flight frame and puts every turn picture back on turn image 0, hidden.
    void ResetPictures();
    void HideFrames(int target);
    void HideTurn(int target);
    // Where the turn picture of target goes for slot of group, moved by offset.
    void PlaceTurn(int target, int group, int position, Point offset);

    std::array<int, kTargets> m_FrameCount{};
    int m_TurnImages = 0;
    int m_Target = 0, m_Group = 0, m_Position = 0;
    std::uint32_t m_DealLastTime = 0;
    int m_FrameIndex = 0, m_TurnIndex = 0;
    bool m_Running = false;
    std::array<SeatCards*, 5> m_Rows{};
    std::vector<Item> m_Items;
    int m_DealMsg = 0;
    int m_LastTarget = 0, m_LastGroup = 0, m_LastHandCards = 0;
    std::uint16_t m_AnimaDealCardStep = STEP_FLY;
    bool m_Jump = false;
};
