// The cards of one row (dialogs 999 to 996 for seats 0 to 3, 995 for the banker): the hand
// groups as card pictures, their totals, the blackjack texts, one tell at a time, the effects of
// the special hands and the win, lose and push marks; and the moves of the cards on the table:
// the split of a pair, the collect of a group to the discard point and the clean-all at the end
// of a round. A seat shows group 0 and, after a split, group 1, up to 5 cards each; the banker
// one row of up to 10. The frame drives it and reads its card lists; it never calls the frame.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "HandRules.h"
#include "ScriptWidget.h"
#include "WidgetTable.h"
#include "ui/image.h"
#include "ui/owned_ptr.h"
#include "ui/picture_elements.h"

class Screen;
struct Box;

// The seat cards' shared picture tables (the frame's, loaded from resource//seatcardres.wad):
// effects of the special hands (4 rows of up to 9 frames), scores (3 rows of up to 9), hand
// texts and tells. Places the script left unfilled are null.
struct SeatCardPictures {
    static constexpr int kEffectRows = 4;
    static constexpr int kScoreRows = 3;
    static constexpr int kFrames = 9;
    static constexpr int kTexts = 4;
    static constexpr int kTells = 6;
    Image* effect[kEffectRows][kFrames] = {};
    Image* score[kScoreRows][kFrames] = {};
    Image* text[kTexts] = {};
    Image* tell[kTells] = {};
};

// The seat cards' shared pictures, owned: what the frame loads once and hands to every row.
struct SeatCardPictureSet {
    OwnedPtr<Image> effect[SeatCardPictures::kEffectRows][SeatCardPictures::kFrames];
    OwnedPtr<Image> score[SeatCardPictures::kScoreRows][SeatCardPictures::kFrames];
    OwnedPtr<Image> text[SeatCardPictures::kTexts];
    OwnedPtr<Image> tell[SeatCardPictures::kTells];

    // Reads the pictures the script of path names (its archive resource//seatcardres.wad):
    // "EFFECTPIC = rows c0..c3" and "SCOREPIC = rows c0..c2", each followed by a line of two
    // name templates a row (picture j of c loaded from them filled with j = 1..c), and the four
    // and six picture pairs after TEXT_PIC and TELL_PIC. False at the first failure (its reason
    // in error); what loaded by then stays.
    bool Load(const char* path, std::string& error);
    SeatCardPictures Tables() const;
};

class SeatCards : public ScriptWidget {
public:
    static constexpr int kGroups = 2;      // groups with pictures
    static constexpr int kListGroups = 4;  // groups of the card lists (only 0 and 1 fill)
    static constexpr int kSlots = 10;      // card pictures a group
    static constexpr int kSeatCards = 5;   // the cards a seat group holds
    static constexpr int kBankerCards = 10;
    static constexpr int kSplitPictures = 4;  // slots 0 and 1 of groups 0 and 1
    // Where collected cards go.
    static constexpr Point kDiscard{100, 50};
    // Every move divides its distance into this many steps.
    static constexpr int kMoveSteps = 7;

    // The tells (ShowTell): 2 a double, 4 a surrender, 5 a bust.
    enum Tell : int { TELL_DOUBLE = 2, TELL_SURRENDER = 4, TELL_BUST = 5 };
    // Score results (SetScoreResult).
    enum Result : int { RESULT_NONE = -1, RESULT_WIN = 0, RESULT_LOSE = 1, RESULT_PUSH = 2 };
    // Where the animations stand.
    static constexpr std::uint16_t kIdle = 100;
    static constexpr std::uint16_t kCleanAllIdle = 5;

    SeatCards(Screen* screen, int dialogId) : ScriptWidget(screen, dialogId, Listing::kByFrame) {}

    // The rows keep the base Show: shown, a row goes below every other panel.
    void Show() override { DialogBase::Show(); }

    // The pictures the frame shares among the rows, handed over before Create: the pool
    // pictures in PoolPicture order (card sheet, back, grey sheet, grey back, jackpot sheet,
    // grey jackpot sheet), then the seat-card tables.
    void SetResources(Image* const pool[POOL_COUNT]);
    void SetResourceTables(const SeatCardPictures& tables);
    // Which row Create builds: a seat's (the start) or the banker's.
    void SetBanker(bool banker) { isBanker = banker; }
    // SetBanker(true), then Create from the banker's script ("resource//bankercard.scp").
    bool CreateBanker(const char* path);

    // ---- The hand ----
    // Appends a card to group 0 or 1 and lays the pictures out again (hidden until RefreshAll).
    // A group already holding its most cards, a card code without a picture and another group
    // are refused.
    void AddCard(int group, int card);
    // Lays the card pictures out from the lists; they stay hidden.
    void Refresh();
    // Shows one card picture per card, places group 0's row, then the totals.
    void RefreshAll();
    // Recomputes and shows the totals, the blackjack text and the bust tell.
    void RefreshPoint();
    // Empties both groups and hides every mark.
    void ClearHand();
    // The row of the jackpot's winner: its cards come from the jackpot sheets until ClearHand.
    void SetJackpot() { m_Jackpot = true; }
    // How many cards group 0 or 1 can still take.
    int Room(int group) const;
    int Limit() const { return isBanker ? kBankerCards : kSeatCards; }

    // ---- Marks ----
    // Tell 0..5 fades in, stays and goes (AnimaTell every 40 ms; always 0).
    void ShowTell(int tell);
    void AnimaTell(std::uint32_t now);
    // Effect 0..3 of a special hand (0 three sevens, 1 the spades blackjack, 2 five cards,
    // 3 a blackjack); other kinds are ignored. AnimaEffect gives 2 when it has gone.
    void SetEffect(int kind);
    int AnimaEffect(std::uint32_t now);
    void ResetScore();
    // Result 0 win, 1 lose, 2 push of group 0 or 1; restarts both groups' score frames.
    void SetScoreResult(int group, int result);
    // The score frames of a group: 4 when its result shows, 2 at its last frame (the chips
    // move), 3 when the hand is done, 0 otherwise.
    int AnimaScore(int group, std::uint32_t now);
    void HideGroupScore(int group);

    // ---- Moves ----
    // The group the collect and the clean-all work on (0..3).
    void SetCurrGroup(int group);
    int GetCurrGroup() const { return m_CurrGroup; }
    // The split: the second card of group 0 moves to group 1 (AnimaSplit every 40 ms gives 2
    // once when it has arrived). A hand of fewer than two cards moves nothing and gives 2 at
    // once, so that the split is still answered.
    void InitanimaSplit(std::uint32_t now);
    std::uint16_t AnimaSplit(std::uint32_t now);
    // The split pictures back home, hidden.
    void ResetSplitCards();
    // The collect of the current group: grey copies fly to the discard point and fade. Mode 0
    // holds them in place first. AnimaClean gives 2 when the last has gone.
    void InitAnimaClean(std::uint32_t start, int mode);
    std::uint16_t AnimaClean(std::uint32_t now);
    // The clean-all of a seat's two groups, one after the other, once the frame set
    // m_AnimaCleanAllStep to 0; 2 from its end on.
    void InitAnimaCleanAll(std::uint32_t now);
    std::uint16_t AnimaCleanAll(std::uint32_t now);

    // ---- Where the next card goes ----
    // The slot the next card of a group takes: its count, at most the last slot a hand shows.
    int GetDealPos(int group) const;
    // The point a card aims at for slot of group: 23 left of and 30 above the slot's picture.
    // Out of range, x and y are left as they are.
    void GetCardScreenPos(int group, int slot, int& x, int& y) const;

    bool IsBanker() const { return isBanker; }
    Point CardCell(int card) const;
    // Picture of slot of group (0..9), or null.
    Picture* CardPicture(int group, int slot) const;

    // ---- Read and written by the frame directly ----
    std::array<std::vector<CardCode>, kListGroups> m_Cards;
    // The message that closed a group (212 a stand, 218 a double, 210 split aces); 0 while open.
    std::array<int, kGroups> m_GroupStatus{};
    std::array<int, kGroups> m_ScoreResult{RESULT_NONE, RESULT_NONE};
    bool m_Jackpot = false;
    std::uint16_t m_AnimaCleanAllStep = kCleanAllIdle;

    // Pictures before the elements that show them.
    OwnedPtr<Image> m_pDigitPic;
    OwnedPtr<Image> m_pSeparatorPic;
    std::array<OwnedPtr<Picture>, kGroups * kSlots> m_pCard;  // group * 10 + slot
    std::array<OwnedPtr<Picture>, kSplitPictures> m_pSplit;   // group * 2 + slot
    std::array<OwnedPtr<Picture>, kSlots> m_pCollect;
    std::array<OwnedPtr<NumberBox>, kGroups> m_pSoft, m_pHard;
    std::array<OwnedPtr<Picture>, kGroups> m_pSeparator, m_pHandText;
    OwnedPtr<Picture> m_pTell;
    std::array<OwnedPtr<Picture>, kGroups> m_pScore;
    OwnedPtr<Picture> m_pEffect;

    // Where the animations stand, for the tests.
    std::uint16_t TellState() const { return m_TellState; }
    std::uint16_t EffectState() const { return m_EffectState; }
    std::uint16_t ScoreState(int group) const { return m_ScoreState[group & 1]; }
    std::uint16_t CollectState() const { return m_CollectState; }
    bool IsSplitIdle() const { return m_SplitIdle; }

private:
    // Builds the row from its script (a seat's "resource//seatcard%d.scp"); hidden after. The
    // banker's row lays its totals elsewhere.
    bool Build(WidgetScript& s, const Box& group) override;
    bool AddCardPictures(const Box& paint, Point slotStep, Point groupStep);
    bool AddTotals(const Box& paint, Point slotStep, Point groupStep, bool banker);
    // The card picture of slot i of group g takes card (its cell of the right sheet).
    void ShowCardOn(Picture& p, int card, bool grey) const;
    // The group's totals, text and separator hidden.
    void HideTotals(int group);
    // Places group 0's totals from the card homes (a seat's, after a refresh).
    void PlaceTotals();
    // Starts the move of count cards of group to the discard point (collect and clean-all).
    void StartCollect(int group, int count, bool keepPictures);
    // One move step of the collected cards over delays; true when the last has gone.
    bool MoveCollected(std::array<int, kSlots>& delays, int count);
    // Empties group's list and hides its pictures and totals.
    void EmptyGroup(int group);
    int Shown(int group) const;

    // The shared pictures.
    Image* m_pSheet = nullptr;
    Image* m_pBack = nullptr;
    Image* m_pGreySheet = nullptr;
    Image* m_pGreyBack = nullptr;
    Image* m_pJackpotSheet = nullptr;
    Image* m_pGreyJackpotSheet = nullptr;
    SeatCardPictures m_Tables;

    Point m_CardSize;
    std::array<int, kGroups * kSlots> m_HomeX{};
    std::array<Point, kSplitPictures> m_SplitHome{};
    int m_OpeningShift = 0;
    std::array<int, SeatCardPictures::kScoreRows> m_ScoreFrames{};
    std::array<int, SeatCardPictures::kEffectRows> m_EffectFrames{};
    int m_CurrGroup = 0;
    bool isBanker = false;

    // Split.
    bool m_SplitIdle = true;
    bool m_SplitNothing = false;  // a hand too short to split: nothing moves
    std::uint32_t m_SplitTime = 0;
    Point m_SplitStepA, m_SplitStepB;
    Point m_SplitTargetA, m_SplitTargetB;
    // Collect (and the clean-all's moves, which share its pictures and steps).
    std::uint16_t m_CollectState = kIdle;
    std::uint32_t m_CollectStart = 0;
    std::array<Point, kSlots> m_CollectStep{};
    std::array<int, kSlots> m_CollectDelay{};
    int m_CollectCount = 0;
    std::uint32_t m_CleanAllTime = 0;
    std::array<int, kSlots> m_CleanAllDelay{};
    int m_CleanAllCount = 0;
    // Tell, effect and scores.
    std::uint16_t m_TellState = kIdle;
    std::uint32_t m_TellTime = 0;
    std::uint16_t m_EffectState = kIdle;
    std::uint32_t m_EffectTime = 0;
    int m_EffectKind = 0;
    int m_EffectFrame = 0;
    std::array<std::uint16_t, kGroups> m_ScoreState{2, 2};
    std::array<int, kGroups> m_ScoreFrame{};
    std::uint32_t m_ScoreTime = 0;
};
