// The hall's demo table under the X server, dealt: the cards fly to the member's seat and the
// banker's, and the window shows them with their total; the pixels read back from the window
// are the card sheet's and the totals' digits of the pack. The dealt message is answered when
// the cards have landed.
#include <gtest/gtest.h>

#include <vector>

#include "layout.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using table_e2e::Received;
using table_e2e::Sent;

// Where the layout puts the cards: the member's seat 1 holds two cards, a step apart, centred on
// its hand's centre; the banker's second card lies a step right of his row's start; cards are
// cells of the sheet.
constexpr int kCardW = mkres::kCard.x, kCardH = mkres::kCard.y;
constexpr int kStep = mkres::kCardStep;
constexpr int kMemberX = mkres::kHandCentre[1].x - mkres::kHandWidth / 2;
constexpr int kMemberY = mkres::kHandCentre[1].y;
constexpr int kBankerSecondX = mkres::kBankerHand.x - mkres::kHandWidth / 2 + kStep;
constexpr int kBankerY = mkres::kBankerHand.y;
// The total's digits: 20 x 26 cells drawn 14 apart, the box 64 wide and right-aligned from
// 10 left of the hand's first card, 20 below its top.
constexpr int kDigitW = 20, kDigitH = 26, kDigitAdvance = 14;

class CardsE2e : public table_e2e::WindowTest {
protected:
    // The pixels of a card's cell from row fromRow down (below its totals), at its place.
    std::vector<Pixel> CardPixels(int rank, int suit, int x, int y, int fromRow) const {
        const int cx = (rank - 1) * kCardW, cy = suit * kCardH;
        return OpaquePixels(zone_ / "vxk40217" / "resource" / "pool.wad", "middlepool.bmp",
                            "middlepoola.bmp", cx, cy + fromRow, cx + kCardW, cy + kCardH, x - cx,
                            y - cy);
    }
};

TEST_F(CardsE2e, TheDealtCardsAndTheirTotalShowAtTheSeatAndTheBanker) {
    ASSERT_TRUE(
        StartServer({"--script", GAMESERVER_SCRIPTS "/demo_table.txt", "--timeout", "120"}));
    StartLobby();
    ASSERT_TRUE(AwaitServer(Sent(1, SC_DEALCARD))) << log_;
    // The deal is answered once its cards have landed, about five seconds after it came, not
    // at once: half that leaves room for a busy machine that reads the deal's line late.
    const std::uint32_t dealt = plat::NowMs();
    ASSERT_TRUE(AwaitServer(Received(1, CS_FINISH_DEAL, "1"))) << log_;
    EXPECT_GE(plat::NowMs() - dealt, 2500u);
    ASSERT_TRUE(AwaitServer(Received(1, CS_HIT_REPLY, "1"))) << log_;
    const Window window = TableWindow();
    ASSERT_NE(window, 0u);

    // The member's eight of diamonds on top of the eight of clubs, whose left strip shows.
    std::vector<Pixel> member = CardPixels(8, 1, kMemberX + kStep, kMemberY, 50);
    const std::vector<Pixel> under = CardPixels(8, 0, kMemberX, kMemberY, 50);
    for (const Pixel& p : under)
        if (p.x < kMemberX + kStep) member.push_back(p);
    // The banker's hidden card turns up the two of hearts where it lay (his totals lie over
    // its upper part).
    const std::vector<Pixel> banker = CardPixels(2, 2, kBankerSecondX, kBankerY, 70);
    // The member's total, 16: the one (its cell up to where the six's begins), then the six.
    const fs::path seat = zone_ / "vxk40217" / "resource" / "seatcard1.wad";
    const int digitsX = kMemberX - 10 + 64 - 2 * kDigitAdvance, digitsY = kMemberY + 20;
    std::vector<Pixel> total =
        OpaquePixels(seat, "card_digits.bmp", "card_digitsa.bmp", kDigitW, 0,
                     kDigitW + kDigitAdvance, kDigitH, digitsX - kDigitW, digitsY);
    const std::vector<Pixel> six =
        OpaquePixels(seat, "card_digits.bmp", "card_digitsa.bmp", 6 * kDigitW, 0, 7 * kDigitW,
                     kDigitH, digitsX + kDigitAdvance - 6 * kDigitW, digitsY);
    total.insert(total.end(), six.begin(), six.end());
    ASSERT_GT(member.size(), 2000u);
    ASSERT_GT(banker.size(), 1000u);
    ASSERT_GT(total.size(), 40u);

    std::string miss;
    EXPECT_EQ(Shown(window, member, &miss), member.size()) << miss;
    EXPECT_EQ(Shown(window, total, &miss), total.size()) << miss;
    EXPECT_EQ(Shown(window, banker, &miss), banker.size()) << miss;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

}  // namespace
