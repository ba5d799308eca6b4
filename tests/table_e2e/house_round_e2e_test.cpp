// The member plays rounds at the house's table with the mouse, under the X server: chips and OK
// for the bet, the insurance offer, hit, stand, double and split on the action buttons. The
// house deals from a stacked shoe (and deals special hands when asked), so each round brings
// what the member is to click; every request must be accepted, and after each round the money
// on the seat panels, read back from the window, must be the house's own account. The exit
// button asks in a round (the member stays) and closes the table after the last. Auto-play is
// started from the tool bar before a bet (refused, and answered) and in a turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layout.h"
#include "plat/clock.h"
#include "plat/font.h"
#include "window_test.h"

namespace {

namespace fs = std::filesystem;
using table_e2e::OpaquePixels;
using table_e2e::Pixel;
using table_e2e::ReadFile;
using testing_support::Shell;

constexpr int kSeat = 1;  // where the house seats the first member
// The box log's line of the exit button's question in a round, answered no.
const std::string kExitQuestion =
    reinterpret_cast<const char*>(u8"OstrelＢＪ館\t確定離開遊戲！\t7\n");
constexpr int kStartMoney = 100000;

// Action numbers of the turn request.
constexpr int kHit = 0, kStand = 1, kDouble = 2, kSplit = 3;

struct Step {
    const char* button;  // the action button's picture in autoselect.wad
    int action, group;
};

struct Round {
    std::vector<int> chips;  // the bet dialog's chip buttons clicked, left to right 0..2
    int bet;
    bool insure;
    std::vector<Step> steps;
    int money;  // the member's money after the round
};

// The shoe's first cards, in the order dealt (suit * 16 + rank; clubs, diamonds, hearts, spades):
// per round a burnt card, the member, the banker's up card, the member, the banker's hole card,
// then the draws. With no bots the member is the only seat dealt.
constexpr const char* kStack =
    // 1: 10 and 6 against the banker's ace (soft 17 under it); insured, hit a 3 to 19, stand.
    "2 10 33 22 54 3\n"
    // 2: 6 and 5 against a 10 (7 under it); double, a 9 to 20.
    "18 6 26 5 7 41\n"
    // 3: two 8s against a 6 (10 under it); split: 8+3 and 8+10; hit the first to 20 with a 9,
    // stand both; the banker draws a king and busts.
    "34 8 38 24 42 19 58 25 13\n";

// Chips of the dialog for a minimum bet of 100: 50, 100 and 500.
const std::vector<Round> kRounds = {
    {{2, 1}, 600, true, {{"as_hit", kHit, 0}, {"as_stand", kStand, 0}}, kStartMoney - 300 + 600},
    {{2}, 500, false, {{"as_double", kDouble, 0}}, kStartMoney + 300 + 1000},
    {{2},
     500,
     false,
     {{"as_split", kSplit, 0},
      {"as_hit", kHit, 0},
      {"as_stand", kStand, 0},
      {"as_stand", kStand, 1}},
     kStartMoney + 1300 + 1000},
};

// An 800x600 copy of the window, 0xRRGGBB a pixel.
struct Capture {
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * 800 + x]; }
};

class HouseRoundE2e : public table_e2e::WindowTest {
protected:
    bool Grab(Window w, Capture& out) {
        XImage* image = XGetImage(display_, w, 0, 0, 800, 600, AllPlanes, ZPixmap);
        if (!image) return false;
        auto channel = [](unsigned long v, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1))
                mask >>= 1, ++shift;
            return static_cast<std::uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        out.rgb.resize(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const unsigned long v = XGetPixel(image, x, y);
                out.rgb[static_cast<std::size_t>(y) * 800 + x] =
                    channel(v, image->red_mask) << 16 | channel(v, image->green_mask) << 8 |
                    channel(v, image->blue_mask);
            }
        XDestroyImage(image);
        return true;
    }

    void ClickExit(Window w) {
        const mkres::Box& group = mkres::kExitGroup;
        const mkres::Box& b = mkres::kExitButton;
        Click(w, group.x + b.x + b.w / 2, group.y + b.y + b.h / 2);
    }

    void Click(Window w, int x, int y) {
        ASSERT_TRUE(Shell("xdotool mousemove --window " + std::to_string(w) + " " +
                          std::to_string(x) + " " + std::to_string(y) +
                          " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1"));
    }

    // Where the pixels (placed at the origin) show whole, moved by at most the search box;
    // false when nowhere within timeout_ms.
    bool Find(Window w, const std::vector<Pixel>& pixels, const mkres::Box& search,
              std::uint32_t timeout_ms, mkres::Spot* at) {
        const std::uint32_t start = plat::NowMs();
        Capture shot;
        do {
            if (!Grab(w, shot)) return false;
            for (int dy = search.y; dy < search.y + search.h; ++dy)
                for (int dx = search.x; dx < search.x + search.w; ++dx) {
                    bool all = true;
                    for (const Pixel& p : pixels) {
                        const int x = p.x + dx, y = p.y + dy;
                        if (x < 0 || y < 0 || x >= 800 || y >= 600 ||
                            !table_e2e::Near(shot.At(x, y), p.rgb)) {
                            all = false;
                            break;
                        }
                    }
                    if (all) {
                        *at = {dx, dy};
                        return true;
                    }
                }
            plat::SleepMs(150);
        } while (plat::NowMs() - start < timeout_ms);
        return false;
    }

    // An action button's face at the origin, and where in the member's action block it may
    // stand, wherever the number of buttons and the hand's cards put it.
    std::vector<Pixel> ActionFace(const char* button) {
        const fs::path actions = zone_ / "vxk40217" / "resource" / "autoselect.wad";
        const std::string colour = std::string(button) + ".bmp";
        const std::string alpha = std::string(button) + "a.bmp";
        return OpaquePixels(actions, colour.c_str(), alpha.c_str(), 0, 0, mkres::kActionButton.x,
                            mkres::kActionButton.y, 0, 0);
    }
    static mkres::Box ActionArea() {
        const mkres::Spot block = mkres::kActionBlock[kSeat];
        return {block.x, block.y - 40, mkres::kActionBackW - mkres::kActionButton.x,
                mkres::kActionBackH + 40 - mkres::kActionButton.y};
    }

    // Clicks the member's action button once it stands in its block.
    void ClickAction(Window w, const char* button) {
        const std::vector<Pixel> face = ActionFace(button);
        ASSERT_GT(face.size(), 1000u) << button;
        mkres::Spot at{};
        ASSERT_TRUE(Find(w, face, ActionArea(), 10000, &at)) << button;
        Click(w, at.x + mkres::kActionButton.x / 2, at.y + mkres::kActionButton.y / 2);
    }

    // The lit pixels of the seat panel's money line, cut to their bounding box: from the
    // window (the line's yellow), or from the text drawn with the label's font.
    using Mask = std::vector<std::string>;
    static Mask Cut(const std::vector<std::vector<bool>>& lit) {
        int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
        for (int y = 0; y < static_cast<int>(lit.size()); ++y)
            for (int x = 0; x < static_cast<int>(lit[y].size()); ++x)
                if (lit[y][x]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        Mask m;
        for (int y = y0; y <= y1; ++y) {
            std::string row;
            for (int x = x0; x <= x1; ++x)
                row += lit[y][x] ? '#' : '.';
            m.push_back(row);
        }
        return m;
    }

    static Mask TextMask(const std::string& text) {
        // The label's font and its one pixel between characters.
        auto font = plat::CreateFont({"新細明體", 12, 0, 400});
        constexpr int kW = 200, kH = 24;
        std::vector<std::uint16_t> pixels(kW * kH);
        plat::DrawTextLine(*font, text, 2, 2, 1, {pixels.data(), kW, kH, kW}, 0x7FFF);
        std::vector<std::vector<bool>> lit(kH, std::vector<bool>(kW));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                lit[y][x] = pixels[static_cast<std::size_t>(y) * kW + x] != 0;
        return Cut(lit);
    }

    Mask MoneyMask(Window w, int seat) {
        Capture shot;
        if (!Grab(w, shot)) return {};
        const mkres::Spot panel = mkres::kSeatPanel[seat];
        const mkres::Box& box = mkres::kSeatMoney;
        std::vector<std::vector<bool>> lit(box.h, std::vector<bool>(box.w));
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x)
                lit[y][x] =
                    table_e2e::Near(shot.At(panel.x + box.x + x, panel.y + box.y + y), 0xFFFF00);
        return Cut(lit);
    }

    // Whether the seat's panel shows this money within timeout_ms, as the table writes it.
    bool MoneyShown(Window w, int money, std::uint32_t timeout_ms, Mask* last, int seat = kSeat) {
        std::string digits = std::to_string(money), text;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
            text += digits[i];
        }
        const Mask wanted = TextMask("$ " + text);
        if (wanted.empty()) return false;
        const std::uint32_t start = plat::NowMs();
        do {
            *last = MoneyMask(w, seat);
            if (*last == wanted) return true;
            plat::SleepMs(200);
        } while (plat::NowMs() - start < timeout_ms);
        return false;
    }

    // The server's lines that have come so far, into log_.
    void DrainServer() {
        while (auto line = server_->ReadLine(100))
            log_ += *line + "\n";
    }

    // The money of each seat's player in the account the house wrote after round r.
    std::map<int, int> Accounts(int r) {
        std::map<int, int> money;
        const std::string head = "ACCOUNT " + std::to_string(r) + " ";
        for (std::size_t at = log_.find(head); at != std::string::npos;
             at = log_.find(head, at + 1)) {
            int freeid = 0, seat = -1, amount = 0;
            if (std::sscanf(log_.c_str() + at + head.size(), "%d %d %d", &freeid, &seat, &amount) ==
                    3 &&
                seat >= 0)
                money[seat] = amount;
        }
        return money;
    }

    // The house on a stacked shoe with these options, the lobby and the table seated at it; the
    // table's window, 0 when any of it fails.
    Window OpenHouse(const char* stackText, std::vector<std::string> options) {
        const fs::path stack = root_ / "stack.txt";
        std::ofstream(stack) << stackText;
        options.insert(options.begin(), {"--house", "--stack", stack.string()});
        if (!StartServer(options)) return 0;
        StartLobby();
        if (!AwaitServer("SEAT 10001 1", 90000)) {
            ADD_FAILURE() << log_ << ReadFile(root_ / "trace.txt") << ReadFile(zone_ / "lobby.log");
            return 0;
        }
        return TableWindow();
    }

    // The member's bet for the round the house has opened: the chips clicked once the bet
    // dialog stands still, then OK below the seat; the house takes the bet.
    void Bet(Window w, const std::vector<int>& chips, int amount) {
        AwaitBetDialog(w);
        if (HasFatalFailure()) return;
        PlaceBet(w, chips, amount);
    }

    // The round the house has opened, once its bet dialog stands still (its rim's left edge
    // shows).
    void AwaitBetDialog(Window w) {
        const std::vector<Pixel> rim =
            OpaquePixels(zone_ / "vxk40217" / "resource" / "betdlg.wad", "bet_back.bmp",
                         "bet_backa.bmp", 0, 20, 3, 120, mkres::kBetBase.x, mkres::kBetBase.y);
        ASSERT_GT(rim.size(), 100u);
        ASSERT_TRUE(AwaitServer("SEND 1 103 238", 60000)) << log_;
        std::string miss;
        EXPECT_EQ(Shown(w, rim, 10000, &miss), rim.size()) << miss;
        plat::SleepMs(300);
    }

    void PlaceBet(Window w, const std::vector<int>& chips, int amount) {
        for (int chip : chips) {
            const mkres::Box& b = mkres::kBetSelect[chip];
            Click(w, mkres::kBetBase.x + b.x + b.w / 2, mkres::kBetBase.y + b.y + b.h / 2);
            plat::SleepMs(500);
        }
        const mkres::Spot okRow = mkres::SeatButtonsPoint(kSeat);
        Click(w, okRow.x + mkres::kBetOk.x + mkres::kBetOk.w / 2,
              okRow.y + mkres::kBetOk.y + mkres::kBetOk.h / 2);
        ASSERT_TRUE(AwaitServer("ACCEPTED 1 239 0 4 " + std::to_string(amount), 20000)) << log_;
    }

    // The member takes the insurance the house offers, once the offer shows.
    void Insure(Window w) {
        ASSERT_TRUE(AwaitServer("SEND 1 103 226 1 32", 60000)) << log_;
        const mkres::Box& group = mkres::kInsurGroup;
        const mkres::Box& yes = mkres::kInsurYes;
        const std::vector<Pixel> face =
            OpaquePixels(zone_ / "vxk40217" / "resource" / "insurancedlg.wad", "insur_yes.bmp",
                         "insur_yesa.bmp", 0, 0, yes.w, yes.h, group.x + yes.x, group.y + yes.y);
        std::string miss;
        EXPECT_EQ(Shown(w, face, 5000, &miss), face.size()) << miss;
        Click(w, group.x + yes.x + yes.w / 2, group.y + yes.y + yes.h / 2);
        ASSERT_TRUE(AwaitServer("ACCEPTED 1 227 4 1 1", 10000)) << log_;
    }

    static std::string Shape(const Mask& m) {
        std::string s;
        for (const std::string& row : m)
            s += row + "\n";
        return s;
    }
};

TEST_F(HouseRoundE2e, TheMemberBetsInsuresHitsStandsDoublesAndSplitsWithTheMouse) {
    // The member's one box, the question of the exit button in a round, is answered no.
    setenv("QNV_BOX_ANSWERS", "7", 1);
    const Window window =
        OpenHouse(kStack, {"--bots", "0", "--seed", "5", "--action-time", "20", "--pause", "0.4",
                           "--special-rate", "0", "--rounds", std::to_string(kRounds.size())});
    ASSERT_NE(window, 0u);
    // The money the account starts with, before any round.
    Mask shown;
    EXPECT_TRUE(MoneyShown(window, kStartMoney, 20000, &shown)) << Shape(shown);

    for (std::size_t r = 0; r < kRounds.size(); ++r) {
        const Round& round = kRounds[r];
        SCOPED_TRACE("round " + std::to_string(r + 1));
        Bet(window, round.chips, round.bet);
        if (HasFatalFailure()) return;
        if (round.insure) Insure(window);
        if (HasFatalFailure()) return;

        for (const Step& step : round.steps) {
            ASSERT_TRUE(AwaitServer("SEND 1 103 207 1 " + std::to_string(step.group), 60000))
                << log_;
            if (r == 1) {
                // In the round, the exit button asks first; answered no, the member plays on.
                ClickExit(window);
                const std::uint32_t start = plat::NowMs();
                while (ReadFile(root_ / "boxes.log").empty() && plat::NowMs() - start < 10000)
                    plat::SleepMs(100);
                EXPECT_EQ(ReadFile(root_ / "boxes.log"), kExitQuestion);
            }
            plat::SleepMs(400);  // the last action's buttons make way for this turn's
            ClickAction(window, step.button);
            ASSERT_TRUE(AwaitServer("ACCEPTED 1 236 " + std::to_string(step.action) + " 1 " +
                                        std::to_string(step.group),
                                    25000))
                << step.button << "\n"
                << log_;
        }

        const std::string account = "ACCOUNT " + std::to_string(r + 1) + " 10001 1 ";
        ASSERT_TRUE(AwaitServer(account, 90000)) << log_;
        const std::size_t line = log_.rfind(account);
        const int money = std::atoi(log_.c_str() + line + account.size());
        EXPECT_EQ(money, round.money);
        EXPECT_TRUE(MoneyShown(window, money, 20000, &shown)) << money << "\n" << Shape(shown);
    }

    // Nothing the member sent was refused, and no answer came late.
    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;

    // Between rounds the exit button closes the table without asking.
    ClickExit(window);
    EXPECT_TRUE(TableEnded(15000)) << ReadFile(root_ / "trace.txt");
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), kExitQuestion);
}

// Bob (seat 2) and Carol (seat 3) play beside the member; every seat's panel must show the
// house's account after each round.
// 1: the banker's ace has a king under it. The member (19) and Bob (a twenty) insure, Carol
//    (18) does not; the busy house sends both insurance payouts and the banker's finish in one
//    write, and the payouts still reach the money.
// 2: the house deals the member two sevens and the third to the member's hit: three sevens,
//    paid as the card lands, the money on the panel long before the scores.
constexpr const char* kBusyStack =
    "2 10 26 42 33 9 61 24 61\n"  // 19, 20 and 18 against the banker's ace and king
    "3 4 25 41 29 5 57 56 23\n";  // Bob 18, Carol 17, the banker 17; the member's two go under

TEST_F(HouseRoundE2e, ASpecialHandAndABusyInsuranceRoundShowEverySeatsMoney) {
    const Window window =
        OpenHouse(kBusyStack, {"--bots", "2", "--seed", "3", "--action-time", "20", "--pause", "1",
                               "--bot-delay", "1.5", "--specials", "none,sevens", "--busy", "1",
                               "--rounds", "2"});
    ASSERT_NE(window, 0u);
    Mask shown;

    auto everySeatShowsItsAccount = [&](int round) {
        ASSERT_TRUE(AwaitServer("ROUND " + std::to_string(round) + " END", 90000)) << log_;
        const std::map<int, int> accounts = Accounts(round);
        ASSERT_EQ(accounts.size(), 3u) << log_;
        for (const auto& [seat, money] : accounts)
            EXPECT_TRUE(MoneyShown(window, money, 20000, &shown, seat))
                << "seat " << seat << ": " << money << "\n"
                << Shape(shown);
    };

    // Round 1: insurance, the payouts and the finish in one write.
    Bet(window, {2, 1}, 600);
    if (HasFatalFailure()) return;
    Insure(window);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer("SEND 1 103 244 4 0 300 ", 60000)) << log_;
    // The next line is Bob's payout and the one after it the finish: one write.
    ASSERT_TRUE(AwaitServer("SEND 1 103 244 4 0 ", 5000)) << log_;
    ASSERT_TRUE(AwaitServer("SEND 1 103 244 5 ", 5000)) << log_;
    everySeatShowsItsAccount(1);
    EXPECT_EQ(Accounts(1)[kSeat], kStartMoney);  // 600 lost, 300 insured, 900 back

    // Round 2: three sevens, paid as the third lands.
    Bet(window, {2}, 500);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer("SEND 1 103 207 1 0", 60000)) << log_;
    plat::SleepMs(400);
    ClickAction(window, "as_hit");
    ASSERT_TRUE(AwaitServer("ACCEPTED 1 236 0 1 0", 25000)) << log_;
    ASSERT_TRUE(AwaitServer("SEND 1 103 209 1 0 39 0 ", 10000)) << log_;
    const std::size_t sevens = log_.size();
    EXPECT_TRUE(MoneyShown(window, kStartMoney - 500 + 2000, 6000, &shown)) << Shape(shown);
    DrainServer();
    EXPECT_EQ(log_.find("SEND 1 103 247", sevens), std::string::npos) << "the scores came first";
    everySeatShowsItsAccount(2);
    EXPECT_EQ(Accounts(2)[kSeat], kStartMoney + 1500);

    EXPECT_EQ(log_.find("REFUSED 1 "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
}

// Auto-play as a new member tries it: 代打, then START, while the bet dialog still stands and no
// chip has been placed. The house refuses a request without a bet, and its answer gives the tool
// bar's button back. Started again in the member's turn (a 10 and a 2 against a 7), auto-play
// takes the turn at once: the buttons go, and the 12 is hit with the 5 below the dialog's point
// of 17, long before the turn's time would have run out.
constexpr const char* kAutoPlayStack = "2 10 39 18 58 37\n";

class HouseAutoPlayE2e : public HouseRoundE2e {
protected:
    // The tool bar's auto-play place shows this button's face (frame 0 normal, 3 disabled).
    std::vector<Pixel> ToolFace(const char* file, int frame) {
        const mkres::Box b = mkres::ToolButton(0);
        const std::string colour = std::string(file) + ".bmp";
        const std::string alpha = std::string(file) + "a.bmp";
        return OpaquePixels(zone_ / "vxk40217" / "resource" / "function.wad", colour.c_str(),
                            alpha.c_str(), 0, frame * b.h, b.w, (frame + 1) * b.h,
                            mkres::kToolGroup.x + b.x, mkres::kToolGroup.y + b.y - frame * b.h);
    }

    // 代打 on the tool bar, then START once the auto-play dialog shows it.
    void StartAutoPlay(Window w) {
        const mkres::Box open = mkres::ToolButton(0);
        Click(w, mkres::kToolGroup.x + open.x + open.w / 2,
              mkres::kToolGroup.y + open.y + open.h / 2);
        const mkres::Box& start = mkres::kPinchStart;
        const std::vector<Pixel> face =
            OpaquePixels(zone_ / "vxk40217" / "resource" / "pinchdlg.wad", "pinch_start.bmp",
                         "pinch_starta.bmp", 0, 0, start.w, start.h, start.x, start.y);
        ASSERT_GT(face.size(), 1000u);
        std::string miss;
        ASSERT_EQ(Shown(w, face, 10000, &miss), face.size()) << miss;
        Click(w, start.x + start.w / 2, start.y + start.h / 2);
    }
};

TEST_F(HouseAutoPlayE2e, RefusedBeforeABetItGivesTheButtonBackAndStartedInTheTurnItPlaysIt) {
    const Window window =
        OpenHouse(kAutoPlayStack, {"--bots", "0", "--seed", "5", "--action-time", "30", "--pause",
                                   "0.4", "--special-rate", "0", "--rounds", "1"});
    ASSERT_NE(window, 0u);
    const std::vector<Pixel> enabled = ToolFace("fn_pinchopen", 0);
    const std::vector<Pixel> disabled = ToolFace("fn_pinchopen", 3);
    const std::vector<Pixel> stop = ToolFace("fn_pinchclose", 0);
    ASSERT_GT(enabled.size(), 1000u);
    std::string miss;

    // Betting, before a chip: the request carries no bet and is refused, and answered.
    AwaitBetDialog(window);
    if (HasFatalFailure()) return;
    StartAutoPlay(window);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer("SEND 1 103 166 1 10001 ", 10000)) << log_;
    ASSERT_TRUE(AwaitServer("REFUSED 1 (auto-play bets", 5000)) << log_;
    EXPECT_EQ(Shown(window, enabled, 5000, &miss), enabled.size())
        << miss << "; greyed: " << table_e2e::Matching(display_, window, disabled, nullptr);

    // The bet dialog stayed: the member bets as usual.
    PlaceBet(window, {2}, 500);
    if (HasFatalFailure()) return;

    // The member's turn, with its buttons; auto-play started now plays it.
    ASSERT_TRUE(AwaitServer("SEND 1 103 207 1 0", 60000)) << log_;
    const std::vector<Pixel> hit = ActionFace("as_hit");
    mkres::Spot at{};
    ASSERT_TRUE(Find(window, hit, ActionArea(), 10000, &at));
    StartAutoPlay(window);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(AwaitServer("ACCEPTED 1 123 1 1 17 5 ", 10000)) << log_;
    const std::uint32_t started = plat::NowMs();
    ASSERT_TRUE(AwaitServer("SEND 1 103 209 1 0 37 ", 5000)) << log_;
    EXPECT_LT(plat::NowMs() - started, 5000u);
    EXPECT_NE(log_.find("SEND 1 103 166 1 10001 5 1 0"), std::string::npos) << log_;

    // The window: 停止代打 in the button's place, no action buttons, the 5 of hearts at the seat.
    EXPECT_EQ(Shown(window, stop, 5000, &miss), stop.size()) << miss;
    const int cardW = mkres::kCard.x, cardH = mkres::kCard.y;
    // The sheet's cell of the 5 of hearts, below where the hand's total lies over it.
    const int cx = 4 * cardW, cy = 2 * cardH;
    const std::vector<Pixel> five =
        OpaquePixels(zone_ / "vxk40217" / "resource" / "pool.wad", "middlepool.bmp",
                     "middlepoola.bmp", cx, cy + 50, cx + cardW, cy + cardH, -cx, -cy);
    ASSERT_GT(five.size(), 1000u);
    const mkres::Spot hand = mkres::kHandCentre[kSeat];
    EXPECT_TRUE(Find(window, five, {hand.x - 2 * cardW, hand.y - 30, 3 * cardW, 60}, 10000, &at));
    EXPECT_FALSE(Find(window, hit, ActionArea(), 0, &at));
    EXPECT_FALSE(Find(window, ActionFace("as_stand"), ActionArea(), 0, &at));

    ASSERT_TRUE(AwaitServer("ROUND 1 END", 60000)) << log_;
    EXPECT_EQ(log_.find("TIMEOUT 1 "), std::string::npos) << log_;
    EXPECT_EQ(ReadFile(root_ / "boxes.log"), "");
    ClickExit(window);
    EXPECT_TRUE(TableEnded(15000)) << ReadFile(root_ / "trace.txt");
}

}  // namespace
