// Messages whose seat (or hand group) lies outside the table, with the widgets built from the
// build's pack: no seat's cards, chips, bets, payouts or money change, and every answer the
// message asks for still goes, at once or once the clock has run.
#include "AllWidgets.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;

class SeatFields : public SeatedTest {
protected:
    void SetUp() override {
        SeatedTest::SetUp();
        Panel(1);
        Panel(2);
        Server("238");
        Server("243 1 0 200 100 0");
        Server("154 0 0 0 0 0 1 2 8 24 0 0 0 2 2 10 7 0 0 0 3 0 0 0 0 4 2 49 -1 308 0 0 0 0");
        LetCardsLand();
        Pass(500);
        sentBefore_ = zone_.Sent().size();
    }
    void TearDown() override {
        SeatedTest::TearDown();
        ResetTableRecords();
    }
    // Everything a seat has at the table, for every seat.
    std::vector<int> Seats() const {
        std::vector<int> all;
        const ChipDlg& chips = *frame_->m_pChipDlg;
        for (int seat = 0; seat < 4; ++seat) {
            for (int group = 0; group < 2; ++group) {
                all.push_back(frame_->m_Payout.Bet(seat, group));
                all.push_back(frame_->m_Payout.Payout(seat, group));
                all.push_back(chips.m_Money[seat][group]);
                all.push_back(chips.m_BankerMoney[seat][group]);
                all.push_back(chips.m_InsurMoney[seat][group]);
                for (const auto& cards : {frame_->m_pSeatCards[seat]->m_Cards[group],
                                          std::vector<int>(frame_->m_Hands[seat].group[group])})
                    all.insert(all.end(), cards.begin(), cards.end());
                all.push_back(-99);  // between hands
            }
            all.push_back(frame_->m_Payout.InsuranceBet(seat));
            all.push_back(frame_->m_Payout.InsurancePayout(seat));
            all.push_back(static_cast<int>(frame_->m_SeatToMoneyIO[seat]));
        }
        all.push_back(frame_->m_pInfoDialog[1]->shownMoney);
        all.push_back(frame_->m_pInfoDialog[2]->shownMoney);
        return all;
    }
};

TEST_F(SeatFields, NothingOfAnySeatChangesAndTheAnswersStillGo) {
    const struct {
        const char* message;
        Strings answers;
    } cases[] = {
        // Turns and insurance questions ask for nothing.
        {"207 9 0 15 20 9 1 2 8 24 0 0 0", {}},
        {"208 0 0 -3 0 15 20 -3 1 2 8 24 0 0 0", {}},
        {"226 9 32", {}},
        {"226 -1 64", {}},
        // Insurance and even-money answers of the server: its seat comes back.
        {"232 1 229 9 100", {"233 9 229"}},
        {"232 0 229 -3 0", {"233 -3 229"}},
        {"232 1 230 6 200", {"233 6 231"}},
        {"232 0 230 6 0", {"233 6 231"}},
        // The actions: the own seat's acknowledgement, once the (absent) card has landed.
        {"209 9 0 5 0 300 0 0", {"211 1"}},
        {"209 1 4 5 0 300 0 0", {"211 1"}},
        {"216 -2 0 5 0 300 0 0", {"217 1"}},
        {"210 9 0 3 45 0 306", {"211 1"}},
        {"212 9 4", {"213 1"}},
        {"212 1 7", {"213 1"}},
        {"214 9 0 0 0 308 0", {"215 1"}},
        {"218 8 0 26 0 305 0 400", {"219 1"}},
        {"218 1 3 26 0 305 0 400", {"219 1"}},
        {"220 8 0 0 0", {"221 1"}},
        // Instant wins: the seat of the event, with nothing to pay.
        {"222 9 0 3 300", {"223 9"}},
        {"222 1 5 3 300", {"223 1"}},
        {"224 9 0 3 400", {"118 9"}},
        {"225 7 0 2 600", {"118 7"}},
        // The banker pays no insurance to a seat that is not there.
        {"244 4 0 50 300 9", {}},
        // Bets and their chips of seats that are not there.
        {"240 10001 7 300", {}},
        {"241 9 600", {}},
    };
    const std::vector<int> seats = Seats();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::size_t before = Sends().size();
        Server(c.message);
        Pass(3000);
        const Strings sent = Sends();
        EXPECT_EQ(Strings(sent.begin() + static_cast<long>(before), sent.end()), c.answers);
        EXPECT_EQ(Seats(), seats);
    }
    EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
