// The cards of one row (dialogs 999 to 996 for seats 0 to 3, 995 for the banker).
// This shell carries the operations the main frame calls; the widget itself is built from its
// script later, and until then its Create fails and its operations change nothing.
#pragma once
#include <cstdint>

#include "WidgetTable.h"
#include "ui/dialog_base.h"

class Image;
class Screen;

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

class SeatCards : public DialogBase {
public:
    SeatCards(Screen* screen, int dialogId) : DialogBase(screen) { InitWidget(dialogId, false); }

    // The rows keep the base Show: shown, a row goes below every other panel.
    void Hide() override { HideKeepOrder(); }

    // The pictures the frame shares among the rows, handed over before Create.
    void SetResources(Image* const pool[POOL_COUNT]) { (void)pool; }
    void SetResourceTables(const SeatCardPictures& tables) { (void)tables; }
    void SetBanker(bool banker) { isBanker = banker; }

    using DialogBase::Create;
    bool Create(const char* path) {
        (void)path;
        return false;
    }
    bool CreateBanker(const char* path) {
        (void)path;
        return false;
    }
    void AddCard(int group, int card) { (void)group, (void)card; }
    void Refresh() {}
    void RefreshAll() {}
    void RefreshPoint() {}
    void ClearHand() {}
    int GetDealPos(int group) const {
        (void)group;
        return 0;
    }
    void SetEffect(int kind) { (void)kind; }
    void SetCurrGroup(int group) { (void)group; }
    void ShowTell(int tell) { (void)tell; }
    // Marks the row as the jackpot winner's.
    void SetJackpot() {}
    // Starts the clean-up move of the current group's cards.
    void InitAnimaClean(std::uint32_t now, int value) { (void)now, (void)value; }
    // Puts the group marks back in place and hides them.
    void ResetSplitCards() {}
    // Clears both groups' score marks.
    void ResetScore() {}
    // Sets a group's score mark (0 win, 1 lose, 2 push).
    void SetScoreResult(int group, int mark) { (void)group, (void)mark; }
    // Hides the group's score picture.
    void HideGroupScore(int group) { (void)group; }
    // Starts moving the second card to group 1.
    void InitanimaSplit(std::uint32_t now) { (void)now; }
    // The steps the frame's seat-card tick drives: the card move, the tell, the effect.
    int AnimaClean(std::uint32_t now) {
        (void)now;
        return 0;
    }
    void AnimaTell(std::uint32_t now) { (void)now; }
    int AnimaEffect(std::uint32_t now) {
        (void)now;
        return 0;
    }

    bool isBanker = false;
};
