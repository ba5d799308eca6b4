// The card rows and the deal control over the generator's archives: the pool's card sheets and
// the seat-card tables loaded as the frame loads them, the rows of the four seats and the
// banker built from their scripts (with a script changed where a test says so).
#pragma once
#include <array>
#include <memory>
#include <string>

#include "DealCtrl2.h"
#include "SeatCards.h"
#include "WidgetTable.h"
#include "widget_testing.h"

namespace widget_testing {

// Card codes by suit and rank: Card(3, 1) is the ace of spades.
constexpr int Card(int suit, int rank) {
    return suit << 4 | rank;
}

class CardTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteArchive("pool.wad");
        WriteArchive("seatcardres.wad");
        WadFile pool, res;
        ASSERT_TRUE(pool.Open("resource/pool.wad"));
        ASSERT_TRUE(res.Open("resource/seatcardres.wad"));
        for (int p = 0; p < POOL_COUNT; ++p) {
            const PictureFiles names = PoolPicture(p);
            pool_[p] = Load(pool, names.colour, names.alpha);
        }
        for (int r = 0; r < SeatCardPictures::kEffectRows; ++r)
            for (int f = 0; f < 6; ++f)
                tables_.effect[r][f] = Load(res, Name("seat_effect", r, f + 1), "");
        for (int r = 0; r < SeatCardPictures::kScoreRows; ++r)
            for (int f = 0; f < 5; ++f)
                tables_.score[r][f] = Load(res, Name("seat_score", r, f + 1), "");
        for (int k = 0; k < SeatCardPictures::kTexts; ++k)
            tables_.text[k] = Load(res, "hand_text" + std::to_string(k) + ".bmp", "");
        for (int k = 0; k < SeatCardPictures::kTells; ++k)
            tables_.tell[k] = Load(res, "tell" + std::to_string(k) + ".bmp", "");
    }

    // The archive of a place: seats 0..3, the banker 4.
    static std::string ArchiveOf(int place) {
        return place == 4 ? std::string("bankercard.wad")
                          : "seatcard" + std::to_string(place) + ".wad";
    }
    static int DialogOf(int place) { return place == 4 ? IDD_BANKERCARDS : IDD_SEATCARDS0 - place; }

    // A row built from its archive with the script as edit leaves it; null when Create fails.
    std::unique_ptr<SeatCards> Row(int place,
                                   const std::function<std::string(std::string)>& edit = {},
                                   const SeatCardPictures* tables = nullptr,
                                   Image* const* pool = nullptr) {
        WriteArchive(ArchiveOf(place), edit);
        auto row = std::make_unique<SeatCards>(&screen_, DialogOf(place));
        row->SetBanker(place == 4);
        row->SetResources(pool ? pool : pool_.data());
        row->SetResourceTables(tables ? *tables : tables_);
        const std::string path = WidgetPath(DialogOf(place));
        const bool built = place == 4 ? row->CreateBanker(path.c_str()) : row->Create(path.c_str());
        if (!built) return nullptr;
        screen_.AddEntry(row->panel.Get(), CHILD_PANEL);
        row->Show();
        return row;
    }
    // All five rows, seats then the banker.
    void Rows() {
        for (int place = 0; place < 5; ++place) {
            rows_[place] = Row(place);
            ASSERT_NE(rows_[place], nullptr) << place;
        }
    }
    // A hand put straight into a row (as a late arrival's picture of the round is).
    static void Deal(SeatCards& row, std::initializer_list<int> group0,
                     std::initializer_list<int> group1 = {}) {
        row.ClearHand();
        for (int c : group0)
            row.AddCard(0, c);
        for (int c : group1)
            row.AddCard(1, c);
        row.Refresh();
        row.RefreshAll();
    }
    static Point At(const Element* e) { return {e->screenX, e->screenY}; }

    std::array<Image*, POOL_COUNT> pool_{};
    SeatCardPictures tables_;
    std::array<std::unique_ptr<SeatCards>, 5> rows_;

private:
    static std::string Name(const char* base, int row, int frame) {
        return base + std::to_string(row) + "_" + std::to_string(frame) + ".bmp";
    }
    // A picture pair of the archive (alpha "" for the colour's name with "a").
    Image* Load(WadFile& wad, const std::string& colour, const std::string& alpha) {
        std::string a = alpha;
        if (a.empty()) a = colour.substr(0, colour.size() - 4) + "a.bmp";
        auto image = std::make_unique<Image>();
        if (!image->LoadFromWadKeyed(&wad, colour.c_str(), a.c_str(), 0, 31, 1)) {
            ADD_FAILURE() << colour;
            return nullptr;
        }
        images_.push_back(std::move(image));
        return images_.back().get();
    }
    std::vector<std::unique_ptr<Image>> images_;
};

}  // namespace widget_testing
