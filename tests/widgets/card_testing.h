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
        WadFile pool;
        ASSERT_TRUE(pool.Open("resource/pool.wad"));
        for (int p = 0; p < POOL_COUNT; ++p) {
            const PictureFiles names = PoolPicture(p);
            poolPics_[p].Assign(new Image);
            ASSERT_TRUE(poolPics_[p]->LoadFromWadKeyed(&pool, names.colour.c_str(),
                                                       names.alpha.c_str(), 0, 31, 1));
            pool_[p] = poolPics_[p].Get();
        }
        std::string error;
        ASSERT_TRUE(shared_.Load(kSeatCardResArchive, error)) << error;
        tables_ = shared_.Tables();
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

    // The pictures before the rows that show them.
    std::array<OwnedPtr<Image>, POOL_COUNT> poolPics_;
    SeatCardPictureSet shared_;
    std::array<Image*, POOL_COUNT> pool_{};
    SeatCardPictures tables_;
    std::array<std::unique_ptr<SeatCards>, 5> rows_;
};

}  // namespace widget_testing
