// The table's layout, as the generated pack places every widget: the frame plays the phases a
// member sees (betting, the insurance offer, a turn with split hands at each seat, the tool
// bar's dialogs, the result) with the member at each seat of a four-player table and at the
// one-player table's seat, and in each phase no widget may cover the pixels of another (nor a
// seat's bubble, stakes or ring another seat's), nor the room's name and the deal shoe printed
// on the felt, unless the table of intended overlaps below lists the pair. Each phase is looked at
// twice: with a chat bubble of four lines over every seat that can speak, and with an emotion
// there. Each phase is also kept as a golden picture (QNV_BLESS=1 rewrites them). In a room of
// the largest bets every amount must show whole inside its plate and the window, and each
// seat's stakes stand nearer its own circle and panel than any other seat's.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "AllWidgets.h"
#include "EmotionCtrl.h"
#include "PhraseCtrl.h"
#include "golden.h"
#include "layout.h"
#include "session_testing.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;

// What a phase shows: one mask of drawn pixels per widget, and the felt's marks.
struct Part {
    std::string name;  // the widget's class, and for a seat's widget "own" or "other"
    std::vector<std::uint8_t> drawn;         // 800 x 600: 1 where it draws
    int x0 = 800, y0 = 600, x1 = 0, y1 = 0;  // the drawn pixels' bounds (x1, y1 past them)
    int seat = -1;                           // a seat's widget or bubble: its seat

    void Draw(int x, int y) {
        drawn[static_cast<std::size_t>(y) * 800 + x] = 1;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
};

// The screen rectangle that a panel's visible elements may draw into (a few pixels spare).
void Reach(const Element& e, int& x0, int& y0, int& x1, int& y1) {
    if (const auto* panel = dynamic_cast<const Panel*>(&e)) {
        for (const Panel::Child& c : panel->Children())
            if (c.element->visible) Reach(*c.element, x0, y0, x1, y1);
        return;
    }
    x0 = std::min(x0, e.screenX - 4);
    y0 = std::min(y0, e.screenY - 4);
    x1 = std::max(x1, e.screenX + e.width + 4);
    y1 = std::max(y1, e.screenY + e.height + 4);
}

// A felt mark a player reads: the room's name and the shoe the cards leave from.
struct FeltMark {
    const char* name;
    mkres::Box box;
};

// Pairs that overlap on purpose, in a phase ("": any): the upper part may cover the lower one
// ("*" ends a prefix).
struct Intended {
    const char* phase;
    const char* upper;
    const char* lower;
    const char* why;
    bool sameSeat = false;  // only over the lower part of its own seat
};
const Intended kIntended[] = {
    {"", "SystemDlg", "*", "the settings the member opened stand over the table until closed"},
    {"", "ExplainDlg", "*", "so does the rules book"},
    {"", "PinchDlg", "*", "and the auto-play dialog, which shades the whole table"},
    {"", "EmoDlg", "* other", "a picker opens over other seats, never the member's own"},
    {"", "EmoDlg", "ChipDlg*", "their chips (the own ones stand on the own circle)"},
    {"", "MiracleDlg", "* other", "likewise the miracle menu"},
    {"", "MiracleDlg", "ChipDlg*", "likewise"},
    {"", "ChipDlg own", "felt own circle", "the bet stands on its circle"},
    {"", "CurrentSeatCtrl own", "felt own circle", "the ring runs round the acting seat's circle"},
    {"", "CurrentSeatCtrl *", "ChipDlg *", "and its bet", true},
    {"", "CurrentSeatCtrl *", "CurrentSeatCtrl", "and the seconds on its circle"},
    {"", "CurrentSeatCtrl", "felt own circle", "the seconds stand on the acting seat's circle"},
    {"", "JPDlg2 *", "ChipDlg *", "a seat's jackpot rolls over its circle and the bet there", true},
    {"", "JPDlg2 own", "felt own circle", "likewise"},
    {"betting", "BetDlg", "CurrentSeatCtrl *", "the bet's buttons lie on the rim of that ring"},
    {"", "MiracleCtrl", "felt own circle", "a miracle plays over its seat's circle a moment"},
    {"", "MiracleCtrl", "ChipDlg*", "and its bet"},
    {"", "PhraseCtrl *", "InfoDialog *", "a seat's bubble stands on its panel beside the face",
     true},
    {"", "EmotionCtrl *", "InfoDialog *", "likewise", true},
    {"result", "ChipDlg*", "SeatCards *", "the payouts fly between the banker and the seats"},
    {"result", "SeatCards *", "felt own circle", "a hand's mark reaches a neighbour's rim"},
};

}  // namespace

namespace frame_testing {

class TableLayout : public SessionTest {
protected:
    static constexpr std::int64_t kMoney = 100000;
    static constexpr const char* kNames[4] = {"Dave", "me", "Bob", "Carol"};

    // The member at seat own of a four-player jackpot table, the others played by Bob, Carol
    // and Dave.
    void SeatedAt(int own) {
        own_ = own;
        speakers_ = {0, 1, 2, 3};
        g_SeatCtrl = SeatCtrl{};
        g_ServerInfo = ServerInfo{};
        Joined();
        Server("142 0 0");
        Server("131 0 " + limits_ + " 20 T R 0 0 0 0 4 1 0");
        std::string list = "139 4";
        std::string seats = "205 0 0 4";
        for (int seat = 0; seat < 4; ++seat) {
            const int id = FreeId(seat);
            const std::string name = seat == own ? "me" : kOthers[seat];
            list += " " + std::to_string(id) + " " + name + " 0";
            seats += " 1 " + std::to_string(id);
        }
        Server(list);
        for (int seat = 0; seat < 4; ++seat) {
            const int id = FreeId(seat);
            const std::string name = seat == own ? "me" : kOthers[seat];
            Server("144 " + std::to_string(id) + " 1 5 " + name + " " + std::to_string(3 + seat) +
                   " 0 " + std::to_string(id) + " 0");
            Server("145 " + std::to_string(id) + " 0 18 " + std::to_string(kMoney) +
                   " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " + std::to_string(seat % 4) + " 0 0");
        }
        Server(seats);
        Server("185 1234567");
        Pass(2000);
    }
    int FreeId(int seat) const { return seat == own_ ? 10001 : 1002 + seat; }

    // The member alone at a one-player table, at seat 2, where it plays all four boxes; the
    // betting time has begun, unless the member sits down in a round.
    void SeatedAtOnePlayerTable(bool betting = true) {
        own_ = 2;
        speakers_ = {2};
        g_SeatCtrl = SeatCtrl{};
        g_ServerInfo = ServerInfo{};
        Joined();
        Server("142 0 0");
        Server("131 0 " + limits_ + " 20 T R 0 0 0 0 1 1 0");
        Server("139 1 10001 me 0");
        Server("144 10001 1 5 me 5 0 10001 0");
        Server("145 10001 0 18 " + std::to_string(kMoney) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
        Server("205 0 0 1 0 0 0 0 1 10001 0 0");
        Server("185 1234567");
        Pass(2000);
        if (!betting) return;
        Server("133");
        Server("238");
        Pass(1000);
    }

    // The drawn pixels of each widget on the screen now, and the felt's marks.
    std::vector<Part> Parts() {
        Screen& screen = *frame_->Widgets().m_pScreen;
        std::vector<Part> parts;
        auto mark = [&](const std::string& name, const mkres::Box& box) {
            Part p{"felt " + name, std::vector<std::uint8_t>(800 * 600)};
            for (int y = box.y; y < box.y + box.h; ++y)
                for (int x = box.x; x < box.x + box.w; ++x)
                    p.Draw(x, y);
            parts.push_back(std::move(p));
        };
        for (const FeltMark& m : kFeltMarks)
            mark(m.name, m.box);
        // The member's own circle, where the own chips stand and the own miracles play.
        const mkres::Spot c = mkres::kSeatCircle[own_];
        const int r = mkres::kSeatCircleRadius;
        mark("own circle", {c.x - r, c.y - r, 2 * r, 2 * r});
        // Each widget drawn alone (DrawAlone). The bubbles of each seat count as a part of their
        // own, and so do the stakes of each seat (its bet, split and insurance stacks with their
        // amounts) and the ring round its circle, so that one seat's chips lying over another's
        // show, and a ring only runs over its own seat's chips.
        auto draw = [&](Element& e, Part p) {
            DrawAlone(e, p);
            if (p.x0 < p.x1) parts.push_back(std::move(p));
        };
        for (const Screen::Entry& e : screen.Entries()) {
            if (!e.element->visible) continue;
            Part whole = PartOf(e.element);
            auto* panel = dynamic_cast<::Panel*>(e.element);
            const auto bySeat = SeatElementsOf(panel);
            if (!bySeat) {
                draw(*e.element, std::move(whole));
                continue;
            }
            // Seat by seat, then what belongs to no seat: the others' elements hidden meanwhile.
            std::vector<std::uint8_t> shown;
            for (const Panel::Child& c : panel->Children())
                shown.push_back(c.element->visible);
            for (int seat = -1; seat < 4; ++seat) {
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    const Element* child = panel->Children()[i].element;
                    int owner = -1;
                    for (int s = 0; s < 4; ++s)
                        if (std::ranges::count((*bySeat)[static_cast<std::size_t>(s)], child))
                            owner = s;
                    VisibleFlag(*panel, i) = owner == seat ? shown[i] : 0;
                }
                Part p = whole;
                if (seat >= 0) {
                    p.name += seat == own_ ? " own" : " other";
                    p.seat = seat;
                }
                draw(*panel, std::move(p));
            }
            for (std::size_t i = 0; i < shown.size(); ++i)
                VisibleFlag(*panel, i) = shown[i];
        }
        return parts;
    }
    static std::uint8_t& VisibleFlag(const ::Panel& panel, std::size_t i) {
        return panel.Children()[i].element->visible;
    }

    // The elements of each seat, for the widgets that hold all four seats' bubbles, stakes (the
    // banker's payouts too, counted out at the stacks they pay), jackpot lines or rings round
    // the acting seat (the seconds beside them belong to none: they may stand over no chips, not
    // even their seat's).
    std::optional<std::array<std::vector<const Element*>, 4>> SeatElementsOf(const ::Panel* panel) {
        const TableWidgets& w = frame_->Widgets();
        const DialogBase* d = panel ? panel->Owner() : nullptr;
        if (!d) return std::nullopt;
        std::array<std::vector<const Element*>, 4> seats;
        if (d == w.m_pChipDlg.Get()) {
            const ChipDlg& chips = *w.m_pChipDlg;
            auto add = [](std::vector<const Element*>& to, const auto& stack) {
                for (const auto& c : stack.chip)
                    to.push_back(c.Get());
                to.push_back(stack.amountBox.Get());
                to.push_back(stack.plate.Get());
            };
            for (std::size_t s = 0; s < 4; ++s)
                for (std::size_t g = 0; g < 2; ++g) {
                    add(seats[s], chips.m_Player[s * 2 + g]);
                    add(seats[s], chips.m_Insur[s * 2 + g]);
                    add(seats[s], chips.m_Banker[s * 2 + g]);
                }
            return seats;
        }
        if (d == w.m_pJPDlg.Get()) {
            const JPDlg2& jackpot = *w.m_pJPDlg;
            for (std::size_t s = 0; s < 4; ++s) {
                seats[s] = {jackpot.m_pBack[s].Get(), jackpot.m_pEffect1[s].Get(),
                            jackpot.m_pEffect2[s].Get()};
                for (const auto& digit : jackpot.m_pDigit[s])
                    seats[s].push_back(digit.Get());
                for (const auto& dot : jackpot.m_pDot[s])
                    seats[s].push_back(dot.Get());
            }
            return seats;
        }
        if (d == w.m_pCurrentSeatCtrl.Get()) {
            const CurrentSeatCtrl& marks = *w.m_pCurrentSeatCtrl;
            for (std::size_t s = 0; s < 4; ++s)
                seats[s] = {marks.m_pCircle[s].Get(), marks.m_pCircle2[s].Get()};
            return seats;
        }
        if (d == w.m_pPhraseCtrl.Get()) {
            for (std::size_t s = 0; s < 4; ++s)
                seats[s] = {w.m_pPhraseCtrl->m_pBubble[s].Get(), w.m_pPhraseCtrl->m_pText[s].Get()};
            return seats;
        }
        if (d == w.m_pEmotionCtrl.Get()) {
            const EmotionCtrl& e = *w.m_pEmotionCtrl;
            for (std::size_t s = 0; s < 4; ++s)
                seats[s] = {e.m_pBubble[s].Get(), e.m_pEmotion[s].Get(), e.m_pText[s].Get()};
            return seats;
        }
        return std::nullopt;
    }

    // A widget's part, named by its class, and for a seat's widget by whose seat it is.
    Part PartOf(Element* e) const {
        const auto* panel = dynamic_cast<::Panel*>(e);
        const DialogBase* d = panel ? panel->Owner() : nullptr;
        Part p;
        p.name = "element";
        if (!d) return p;
        const WidgetInfo* info = FindWidget(d->id);
        p.name = info ? info->className : "dialog " + std::to_string(d->id);
        if (d->id == IDD_BANKERCARDS) {
            p.name += " banker";
            return p;
        }
        if (d->id <= IDD_SEATCARDS0 && d->id > IDD_SEATCARDS0 - 4) p.seat = IDD_SEATCARDS0 - d->id;
        if (d->id >= IDD_SEATINFO0 && d->id < IDD_SEATINFO0 + 4) p.seat = d->id - IDD_SEATINFO0;
        if (p.seat >= 0) p.name += p.seat == own_ ? " own" : " other";
        return p;
    }

    // The overlaps of the phase that the table of intended ones does not list (with only, those
    // of the parts whose names start so).
    std::string Overlaps(const std::string& phase, const std::vector<std::string>& only = {}) {
        const std::vector<Part> parts = Parts();
        std::ostringstream out;
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b) {
                const Part &pa = parts[a], &pb = parts[b];
                int n = 0, x0 = 800, y0 = 600, x1 = -1, y1 = -1;
                for (int y = std::max(pa.y0, pb.y0); y < std::min(pa.y1, pb.y1); ++y)
                    for (int x = std::max(pa.x0, pb.x0); x < std::min(pa.x1, pb.x1); ++x) {
                        const std::size_t i = static_cast<std::size_t>(y) * 800 + x;
                        if (!pa.drawn[i] || !pb.drawn[i]) continue;
                        ++n;
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
                if (n == 0 || IsIntended(phase, parts[b], parts[a])) continue;
                auto named = [&](const std::string& start) {
                    return pa.name.starts_with(start) || pb.name.starts_with(start);
                };
                if (!only.empty() && std::ranges::none_of(only, named)) continue;
                out << phase << ": " << Named(parts[b]) << " over " << Named(parts[a]) << ", " << n
                    << " px in (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")\n";
            }
        return out.str();
    }

    static std::string Named(const Part& p) {
        return p.seat < 0 ? p.name : p.name + " (seat " + std::to_string(p.seat) + ")";
    }

    // A pattern matches a name, or its start when it ends in "*", or its end when it starts
    // with "*".
    static bool Matches(std::string_view pattern, std::string_view name) {
        if (pattern == "*") return true;
        if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
        if (pattern.starts_with('*')) return name.ends_with(pattern.substr(1));
        return pattern == name;
    }
    static bool IsIntended(const std::string& phase, const Part& upper, const Part& lower) {
        for (const Intended& i : kIntended)
            if ((!*i.phase || phase.starts_with(i.phase)) && Matches(i.upper, upper.name) &&
                Matches(i.lower, lower.name) && (!i.sameSeat || upper.seat == lower.seat))
                return true;
        return false;
    }

    void Golden(const std::string& name) {
        frame_->Widgets().m_pScreen->Invalidate();
        const std::string diff = widget_testing::CompareGolden(name, *frame_->Widgets().m_pScreen);
        EXPECT_EQ(diff, "") << name;
    }

    static constexpr FeltMark kFeltMarks[] = {{"room name", mkres::kRoomName},
                                              {"shoe", mkres::kShoe}};
    static constexpr const char* kOthers[4] = {"Dave", "Alice", "Bob", "Carol"};
    // ---- The phases, each from the one before ----

    // The shoe renewed, then betting: the banker counts down over the bet dialog, the others'
    // bets stand on their circles, the limit panel is in, one player talks and shows an
    // emotion, another casts a miracle, and the jackpot's marquee crosses the screen.
    void Betting() {
        Server("133");
        Server("156 312");
        Pass(4000);
        Server("238");
        for (int seat = 0; seat < 4; ++seat)
            if (seat != own_) {
                Server("241 " + std::to_string(seat) + " " + std::to_string(100 * (seat + 2)));
                Server("240 " + std::to_string(FreeId(seat)) + " " + std::to_string(seat) + " " +
                       std::to_string(100 * (seat + 2)));
            }
        const int talker = (own_ + 1) % 4, caster = (own_ + 2) % 4;
        Server("149 " + std::to_string(FreeId(talker)) + " 大家好，祝各位好運！");
        Server("179 " + std::to_string(FreeId(caster)) + " 1 哈哈，來吧！");
        Server("175 " + std::to_string(FreeId(caster)) + " 0");
        Server("137 恭喜Carol贏得彩金１２３４５６７元！");
        Pass(1200);
    }
    // The bets closed and the cards dealt, the banker's ace up: a pair at every seat, or a two
    // and a three. Each seat bets bet, or 200 at seat 0, 300 at seat 1 and so on.
    using Hands = std::array<std::array<int, 2>, 4>;  // each seat's two cards
    void Dealt(bool pairs = true, int bet = 0) {
        Hands hands;
        for (int seat = 0; seat < 4; ++seat)
            hands[static_cast<std::size_t>(seat)] =
                pairs ? std::array{8 + seat, 24 + seat} : std::array{2, 19};
        Dealt(hands, bet);
    }
    void Dealt(const Hands& hands, int bet = 0) {
        std::string bets = "243 1";
        for (int seat = 0; seat < 4; ++seat)
            bets += " " + std::to_string(bet > 0 ? bet : 100 * (seat + 2));
        Server(bets);
        std::string deal = "154";
        for (int seat = 0; seat < 4; ++seat) {
            const auto& cards = hands[static_cast<std::size_t>(seat)];
            deal += " " + std::to_string(seat) + " 2 " + std::to_string(cards[0]) + " " +
                    std::to_string(cards[1]) + " 0 0 0";
        }
        Server(deal + " 4 2 49 -1 300 0 0 0 0");
        LetCardsLand();
        Pass(500);
    }
    // The banker's ace asks the member for insurance, or a seat of the member's for even money.
    void InsuranceOffer() {
        Server("254 5");
        Server("226 " + std::to_string(own_) + " 32");
        Pass(200);
    }
    void EvenMoneyOffer(int seat) {
        Server("254 5");
        Server("226 " + std::to_string(seat) + " 64");
        Pass(200);
    }
    // The member's neighbour insures; the others decline.
    void InsuranceOver() {
        for (int seat = 0; seat < 4; ++seat)
            Server(seat == (own_ + 1) % 4
                       ? "232 1 229 " + std::to_string(seat) + " " + std::to_string(50 * (seat + 2))
                       : "232 0 229 " + std::to_string(seat) + " 0");
        Server("234");
        Pass(500);
    }
    // Every seat splits its pair (once), each hand then drawn to the counts given, turn by turn
    // as the server plays them.
    void SplitHands(int group0, int group1) {
        for (int seat = 0; seat < 4; ++seat) {
            const std::string s = std::to_string(seat);
            const SeatCards& row = *frame_->Widgets().m_pSeatCards[seat];
            if (row.m_Cards[1].empty()) {
                Turn(seat, 0);
                Server("214 " + s + " 0 0 0 296 0");
                Pass(800);
                Server("210 " + s + " 0 33 17 0 294");  // an ace to each hand
                LetCardsLand();
            }
            const int counts[2] = {group0, group1};
            for (int group = 0; group < 2; ++group) {
                Turn(seat, group);
                const auto& cards = row.m_Cards[static_cast<std::size_t>(group)];
                // Small cards (2, 3, 4), so that no hand busts and leaves.
                for (int n = static_cast<int>(cards.size()); n < counts[group]; ++n)
                    Hit(seat, group, (group ? 32 : 48) + n);
            }
        }
        Pass(500);
    }
    void Hit(int seat, int group, int card) {
        Server("209 " + std::to_string(seat) + " " + std::to_string(group) + " " +
               std::to_string(card) + " 0 290 0 0");
        LetCardsLand();
    }
    // The turn of a seat's group with the cards the row holds, offered what the house offers:
    // every action on a first pair, hit, double and stand on two cards of a split, hit and stand
    // on more.
    void Turn(int seat, int group) {
        const SeatCards& row = *frame_->Widgets().m_pSeatCards[seat];
        const std::size_t count = row.m_Cards[static_cast<std::size_t>(group)].size();
        const int offered = count > 2 ? 5 : row.m_Cards[1].empty() ? 31 : 7;
        std::string cards;
        for (const auto& list : row.m_Cards) {
            cards += " " + std::to_string(list.size());
            for (int c : list)
                cards += " " + std::to_string(c);
        }
        const std::string s = std::to_string(seat);
        Server("207 " + s + " " + std::to_string(group) + " " + std::to_string(offered) + " 20 " +
               s + " 1" + cards);
        Pass(300);
    }

    // The member stands on both hands; the banker turns his hole card and draws to 19.
    void BankerPlays() {
        const std::string s = std::to_string(own_);
        Server("212 " + s + " 0");
        Server("212 " + s + " 1");
        Pass(300);
        Server("254 10");
        Server("244 6 0 0 290");
        Server("244 0 0 6 289");
        Pass(1500);
        Server("244 1 0 2 288");
        LetCardsLand();
        Server("244 2 0 0 288");
        Server("244 5 0 0 288");
        Pass(1500);
    }
    // The round scored: every hand's mark, the chips paid and taken.
    void Scored() {
        std::string text = "247";
        const int totals[8] = {18, 20, 19, 16, 20, 21, 17, 19};
        for (int t : totals)
            text += " " + std::to_string(t);
        text += " 19";
        const int kinds[8] = {1, 3, 2, 1, 3, 3, 1, 2};
        for (int k : kinds)
            text += " " + std::to_string(k);
        for (int seat = 0; seat < 4; ++seat)
            for (int group = 0; group < 2; ++group)
                text += " " + std::to_string(100 * (seat + 2));
        Server(text);
        Pass(2500);
    }
    void Click(int controlId) {
        frame_->OnLButtonUp(controlId);
        Pass(300);
    }

    // The bubbles every seat that speaks shows at once: a chat line as long as the chat box
    // takes (four lines in its bubble), or an emotion with its words. Whatever bubble showed
    // before goes first; kNone leaves none.
    enum class Bubbles { kNone, kChat, kEmotion };
    void Show(Bubbles kind) {
        PhraseCtrl& chat = *frame_->Widgets().m_pPhraseCtrl;
        EmotionCtrl& emotions = *frame_->Widgets().m_pEmotionCtrl;
        const std::uint32_t later = clock_.NowMs() + 10 * PhraseCtrl::kLongTime;
        chat.Tick(later);
        emotions.Tick(later);
        for (int seat : speakers_)
            if (kind == Bubbles::kChat) {
                chat.SetBubbleText(seat,
                                   "大家好，祝各位好運！今天手氣如何？"
                                   "我們一起加油，莊家快點爆牌吧！");
                chat.ShowBubble(seat, 0);
            } else if (kind == Bubbles::kEmotion) {
                emotions.Show(seat, 13, "哈哈，來吧！");
            }
    }
    // The shown bubbles that do not lie whole on the screen.
    std::string OffScreen(const std::string& phase) {
        std::string found;
        const std::array<const ::Panel*, 2> widgets = {
            frame_->Widgets().m_pPhraseCtrl->panel.Get(),
            frame_->Widgets().m_pEmotionCtrl->panel.Get()};
        for (const ::Panel* panel : widgets)
            for (const Panel::Child& c : panel->Children()) {
                const Element& e = *c.element;
                if (e.visible && (e.screenX < 0 || e.screenY < 0 || e.screenX + e.width > 800 ||
                                  e.screenY + e.height > 600))
                    found += phase + ": a bubble's element off the screen at (" +
                             std::to_string(e.screenX) + ", " + std::to_string(e.screenY) + ")\n";
            }
        return found;
    }
    // The phase's overlaps with each kind of bubble over every seat that speaks; the bubbles
    // are gone after it. The phase's golden picture is taken before (and golden names one
    // of the phase with each kind of bubble).
    std::string Look(const std::string& phase, const std::string& golden = "",
                     const std::string& bubbles = "") {
        if (!golden.empty()) Golden(golden);
        std::string found;
        for (Bubbles kind : {Bubbles::kChat, Bubbles::kEmotion}) {
            Show(kind);
            const char* with = kind == Bubbles::kChat ? "chat" : "emotion";
            found += Overlaps(phase + " with " + with + " bubbles") + OffScreen(phase);
            if (!bubbles.empty()) Golden(bubbles + "_" + with);
        }
        Show(Bubbles::kNone);
        return found;
    }

    // ---- Amounts whole, and each seat's stakes by its own seat ----

    static mkres::Box BoxOf(const Element& e) { return {e.screenX, e.screenY, e.width, e.height}; }
    static bool Inside(const mkres::Box& in, const mkres::Box& out) {
        return in.w <= 0 || (in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w &&
                             in.y + in.h <= out.y + out.h);
    }
    static bool Meet(const mkres::Box& a, const mkres::Box& b) {
        return a.w > 0 && b.w > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
               b.y < a.y + a.h;
    }
    static std::string Text(const mkres::Box& b) {
        return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ")-(" +
               std::to_string(b.x + b.w) + ", " + std::to_string(b.y + b.h) + ")";
    }
    // An element drawn alone over two plain grounds: each pixel it draws (one that differs from
    // a ground) marked in p. Only the rectangle its elements reach is looked at.
    void DrawAlone(Element& e, Part& p) {
        int x0 = 800, y0 = 600, x1 = 0, y1 = 0;
        Reach(e, x0, y0, x1, y1);
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, 800);
        y1 = std::min(y1, 600);
        if (x0 >= x1 || y0 >= y1) return;
        p.drawn.assign(800 * 600, 0);
        std::vector<std::uint16_t>& pixels = scratch_;
        pixels.resize(800 * 600);
        for (std::uint16_t ground : {std::uint16_t{0x7C1F}, std::uint16_t{0x03E0}}) {
            for (int y = y0; y < y1; ++y)
                std::fill_n(&pixels[static_cast<std::size_t>(y) * 800 + x0], x1 - x0, ground);
            e.Draw(DrawTarget{pixels.data(), 1600, 800, 600});
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (pixels[static_cast<std::size_t>(y) * 800 + x] != ground) p.Draw(x, y);
        }
    }
    // The bounds of what an element alone draws on the screen (w 0 when nothing).
    mkres::Box Drawn(Element& e) {
        Part p;
        DrawAlone(e, p);
        return p.x0 < p.x1 ? mkres::Box{p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0}
                           : mkres::Box{0, 0, 0, 0};
    }

    // Every amount shown whole: each shown amount of the chips has its digits inside its own
    // plate (the box's digit cells, and the pixels they draw within the rim), and the plate lies
    // inside the window; standing, it meets no other shown plate nor amount (a sliding one may
    // pass over them). The limit panel's bets show their whole text inside its picture; a
    // jackpot line's digits and dots stand inside the line.
    std::string Amounts(const std::string& phase, bool standing = true) {
        const TableWidgets& w = frame_->Widgets();
        const mkres::Box window{0, 0, 800, 600};
        std::ostringstream out;
        struct Amount {
            std::string name;
            mkres::Box cells, digits, plate;  // the box's digit cells, their drawn pixels
            bool plated;
        };
        std::vector<Amount> shown;
        ChipDlg& chips = *w.m_pChipDlg;
        auto collect = [&](const char* kind, int i, auto& stack) {
            NumberBox* box = stack.amountBox.Get();
            Picture* plate = stack.plate.Get();
            if (!box || !box->IsVisible()) return;
            const int n = static_cast<int>(box->digits.size());
            const mkres::Box cells{
                box->screenX + (box->align == 1 ? box->startOffset : 0), box->screenY,
                (n - 1) * (box->cellWidth + box->spacing) + box->cellWidth, box->cellHeight};
            shown.push_back({std::string(kind) + " of seat " + std::to_string(i / 2) + " group " +
                                 std::to_string(i % 2) + " (" + std::to_string(box->value) + ")",
                             cells, Drawn(*box), BoxOf(*plate), plate->IsVisible()});
        };
        for (int i = 0; chips.panel->IsVisible() && i < ChipDlg::kStacks; ++i) {
            collect("bet", i, chips.m_Player[i]);
            collect("insurance", i, chips.m_Insur[i]);
            collect("payout", i, chips.m_Banker[i]);
        }
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const Amount& m = shown[a];
            if (!m.plated) {
                out << phase << ": the " << m.name << " shows without its plate\n";
                continue;
            }
            const mkres::Box rim{m.plate.x + 2, m.plate.y + 1, m.plate.w - 4, m.plate.h - 2};
            if (!Inside(m.plate, window))
                out << phase << ": the " << m.name << "'s plate " << Text(m.plate)
                    << " leaves the window\n";
            if (!Inside(m.digits, rim) || !Inside(m.cells, m.plate))
                out << phase << ": the " << m.name << "'s digits " << Text(m.digits)
                    << " (their cells " << Text(m.cells) << ") leave its plate " << Text(m.plate)
                    << "\n";
            for (std::size_t b = 0; standing && b < shown.size(); ++b) {
                if (b == a) continue;
                if (b > a && shown[b].plated && Meet(shown[b].plate, m.plate))
                    out << phase << ": the " << m.name << "'s plate meets the " << shown[b].name
                        << "'s\n";
                if (Meet(shown[b].digits, m.plate))
                    out << phase << ": the " << shown[b].name << "'s digits lie on the " << m.name
                        << "'s plate\n";
            }
        }
        const TimeInfoDlg& limits = *w.m_pTimeInfoDlg;
        for (const auto& label : limits.m_pLimitLabel) {
            if (!limits.panel->IsVisible() || !label->IsVisible()) continue;
            // The label's whole text: none of it cut by the label's box or the window.
            const mkres::Box panel = BoxOf(*limits.m_pLimit), drawn = Drawn(*label);
            const mkres::Box text{label->screenX, drawn.y, label->TextWidth(), drawn.h};
            if (!limits.m_pLimit->IsVisible() || label->srcX != 0 ||
                label->srcW < label->TextWidth() || !Inside(text, panel) || !Inside(panel, window))
                out << phase << ": the limit " << label->text << " " << Text(text)
                    << " leaves its panel " << Text(panel) << "\n";
        }
        const JPDlg2& jackpot = *w.m_pJPDlg;
        for (int line = 0; jackpot.panel->IsVisible() && line < JPDlg2::kLines; ++line) {
            if (!jackpot.m_pBack[line]->IsVisible()) continue;
            const mkres::Box back = BoxOf(*jackpot.m_pBack[line]);
            bool whole = Inside(back, window);
            for (const auto& digit : jackpot.m_pDigit[line])
                if (digit->IsVisible()) whole = whole && Inside(BoxOf(*digit), back);
            for (const auto& dot : jackpot.m_pDot[line])
                if (dot->IsVisible()) whole = whole && Inside(BoxOf(*dot), back);
            if (!whole)
                out << phase << ": jackpot line " << line << "'s digits leave it " << Text(back)
                    << "\n";
        }
        return out.str();
    }

    // Each seat's stakes nearer its own seat than any other's: the bounds of each shown stack
    // (its chips and plate) measured to a seat's circle and to its panel when it shows, the
    // nearer of the two.
    std::string Nearness(const std::string& phase) {
        const TableWidgets& w = frame_->Widgets();
        std::ostringstream out;
        auto distance = [&](const mkres::Box& b, int seat) {
            auto gap = [](int lo, int hi, int v) { return std::max({lo - v, v - hi, 0}); };
            const mkres::Spot c = mkres::kSeatCircle[seat];
            const double dx = gap(b.x, b.x + b.w, c.x), dy = gap(b.y, b.y + b.h, c.y);
            double d = std::max(0.0, std::hypot(dx, dy) - mkres::kSeatCircleRadius);
            const InfoDialog* info = w.m_pInfoDialog[seat].Get();
            if (info && info->panel->IsVisible()) {
                const mkres::Box p = BoxOf(*info->panel);
                const double px = std::max({p.x - (b.x + b.w), b.x - (p.x + p.w), 0});
                const double py = std::max({p.y - (b.y + b.h), b.y - (p.y + p.h), 0});
                d = std::min(d, std::hypot(px, py));
            }
            return d;
        };
        ChipDlg& chips = *w.m_pChipDlg;
        auto check = [&](const char* kind, int i, auto& stack) {
            int x0 = 800, y0 = 600, x1 = 0, y1 = 0;
            auto add = [&](const Element* e) {
                if (!e || !e->IsVisible()) return;
                x0 = std::min<int>(x0, e->screenX), y0 = std::min<int>(y0, e->screenY);
                x1 = std::max(x1, e->screenX + e->width), y1 = std::max(y1, e->screenY + e->height);
            };
            for (const auto& c : stack.chip)
                add(c.Get());
            add(stack.plate.Get());
            if (x0 >= x1) return;
            const mkres::Box b{x0, y0, x1 - x0, y1 - y0};
            const int seat = i / 2;
            const double own = distance(b, seat);
            for (int other = 0; other < 4; ++other)
                if (other != seat && distance(b, other) <= own)
                    out << phase << ": the " << kind << " of seat " << seat << " group " << i % 2
                        << " " << Text(b) << " stands " << distance(b, other) << " px from seat "
                        << other << ", " << own << " px from its own\n";
        };
        for (int i = 0; chips.panel->IsVisible() && i < ChipDlg::kStacks; ++i) {
            check("bet", i, chips.m_Player[i]);
            check("insurance", i, chips.m_Insur[i]);
            check("payout", i, chips.m_Banker[i]);
        }
        return out.str();
    }

    // The checks of amounts at a moment: the overlaps of what shows amounts (the chips, the
    // jackpot's lines, the seconds, the limit panel; without bubbles), the amounts whole and the
    // stakes by their seats.
    std::string Check(const std::string& phase) {
        return Overlaps(phase, {"ChipDlg", "JPDlg2", "CurrentSeatCtrl", "TimeInfoDlg"}) +
               Amounts(phase) + Nearness(phase);
    }
    // The phase with both kinds of bubbles, then the amounts and the stakes by their seats.
    std::string LookWhole(const std::string& phase, const std::string& golden = "") {
        return Look(phase, golden) + Amounts(phase) + Nearness(phase);
    }

    // What the widgets that show amounts show now: each element's visibility, place and alpha,
    // or with amountsOnly only the amounts and plates, lines and seconds that show and where.
    std::vector<int> Shows(bool amountsOnly) {
        const TableWidgets& w = frame_->Widgets();
        std::vector<int> out;
        auto add = [&](const Element* e) {
            out.insert(out.end(), {e->visible, e->screenX, e->screenY, amountsOnly ? 0 : e->alpha});
        };
        auto amount = [&](const auto& stack) {
            add(stack.plate.Get());
            out.push_back(stack.amountBox->visible ? stack.amountBox->value : -1);
        };
        if (amountsOnly) {
            for (const auto& stack : w.m_pChipDlg->m_Player)
                amount(stack);
            for (const auto& stack : w.m_pChipDlg->m_Insur)
                amount(stack);
            for (const auto& stack : w.m_pChipDlg->m_Banker)
                amount(stack);
            for (const auto& back : w.m_pJPDlg->m_pBack)
                add(back.Get());
            for (const auto& effect : w.m_pJPDlg->m_pEffect1)
                add(effect.Get());
            for (const auto& bulb : w.m_pCurrentSeatCtrl->m_pBulb)
                add(bulb.Get());
            return out;
        }
        for (const Panel::Child& c : w.m_pChipDlg->panel->Children())
            add(c.element);
        // The jackpot's lines, not its marquee, which runs on meanwhile.
        const JPDlg2& jackpot = *w.m_pJPDlg;
        for (int line = 0; line < JPDlg2::kLines; ++line) {
            add(jackpot.m_pBack[line].Get());
            for (const auto& digit : jackpot.m_pDigit[line])
                add(digit.Get());
        }
        return out;
    }
    bool Fading() {
        for (const Panel::Child& c : frame_->Widgets().m_pChipDlg->panel->Children())
            if (c.element->IsVisible() && c.element->alpha < 255) return true;
        return false;
    }
    // Runs the table for ms and checks its amounts as they go: whenever what shows of them has
    // changed, that each is whole; and each arrangement that comes to stand (nothing of the
    // chips and the jackpot moved or faded for three steps of 40 ms, a slide moving every 80),
    // the checks above.
    std::string Standing(const std::string& phase, std::uint32_t ms) {
        std::string found;
        std::vector<int> last, shown, checked;
        int still = 0;
        for (std::uint32_t t = 0; t < ms; t += 40) {
            Pass(40);
            std::vector<int> now = Shows(false), amounts = Shows(true);
            if (amounts != shown) found += Amounts(phase + " (moving)", false);
            shown = amounts;
            still = now == last ? still + 1 : 0;
            last = std::move(now);
            if (still < 3 || Fading() || amounts == checked) continue;
            checked = std::move(amounts);
            ++standings_;
            found += Check(phase);
        }
        return found;
    }

    // ---- The largest amounts: a room whose bets reach 100,000, the chips 10,000 ----
    static constexpr int kLargestBet = 100000;
    static constexpr int kDoubled = 2 * kLargestBet;
    static constexpr int kLargestInsurance = kLargestBet / 2;
    // Three sevens on a doubled hand at the highest caste: the stake 5.5 times over.
    static constexpr int kLargestPayout = 900000;
    static constexpr int kJackpotWin = 1234567;

    // Betting in the room: the others' bets of the most stand on their circles, the limit panel
    // is in.
    void LargestBets() {
        Server("133");
        Server("156 312");
        Pass(4000);
        Server("238");
        for (int seat = 0; seat < 4; ++seat)
            if (seat != own_ && speakers_.size() > 1) {
                Server("241 " + std::to_string(seat) + " " + std::to_string(kLargestBet));
                Server("240 " + std::to_string(FreeId(seat)) + " " + std::to_string(seat) + " " +
                       std::to_string(kLargestBet));
            }
        Pass(3000);
    }
    // The bets closed at the most, with these hands dealt (no jackpot), the banker's ace up.
    void DealtLargest(int rank) {
        Hands hands;
        for (int seat = 0; seat < 4; ++seat)
            hands[static_cast<std::size_t>(seat)] = {rank, 16 + rank};
        Dealt(hands, kLargestBet);
    }
    // Every seat insures with the most; the stakes slide to their places.
    void InsuredLargest() {
        InsuranceOffer();
        for (int seat = 0; seat < 4; ++seat)
            Server("232 1 229 " + std::to_string(seat) + " " + std::to_string(kLargestInsurance));
        Pass(8000);
    }
    // The seat splits its pair, each hand takes a card of the rank, then doubles it with a card
    // of the rank (three sevens pay at once the most) or with a two; after each double the
    // table runs and its amounts are checked when stand, the seat's next hand already acting.
    std::string SplitAndDouble(int seat, int rank, int payout) {
        const std::string s = std::to_string(seat);
        std::string found;
        Turn(seat, 0);
        Server("214 " + s + " 0 0 0 296 0");
        Pass(800);
        Server("210 " + s + " 0 " + std::to_string(32 + rank) + " " + std::to_string(48 + rank) +
               " 0 294");
        LetCardsLand();
        for (int group = 0; group < 2; ++group) {
            Turn(seat, group);
            const int card = payout > 0 ? rank : 2 + 16 * group;
            Server("218 " + s + " " + std::to_string(group) + " " + std::to_string(card) +
                   " 0 290 " + std::to_string(payout) + " " + std::to_string(kDoubled));
            LetCardsLand();
            if (group == 0) Turn(seat, 1);
            if (payout > 0)
                found += Standing(
                    "three sevens of seat " + s + " group " + std::to_string(group) + " paid",
                    6000);
        }
        Pass(300);
        return found;
    }
    // The round over and the next one's betting begun.
    void NextRound() {
        Pass(20000);
        Server("246");
        Server("133");
        Server("238");
        Pass(500);
    }
    int standings_ = 0;                   // the arrangements Standing has checked
    std::vector<std::uint16_t> scratch_;  // a screen to draw one element on

    int own_ = 1;
    std::vector<int> speakers_ = {0, 1, 2, 3};  // the seats that show bubbles
    std::string limits_ = "100 5000";           // the room's smallest and largest bet
};

TEST_F(TableLayout, TheTableInEachPhaseCoversNothingAPlayerReads) {
    std::string found;
    auto look = [&](const std::string& phase, int own) {
        found += Look(phase + " at seat " + std::to_string(own), own == 1 ? "phase_" + phase : "",
                      own == 1 && phase == "turn_split_full" ? "phase_bubbles" : "");
    };
    for (int own = 0; own < 4; ++own) {
        SeatedAt(own);
        Betting();
        look("betting", own);
        Dealt();
        InsuranceOffer();
        look("insurance", own);
        InsuranceOver();
        SplitHands(2, 2);
        Turn(own, 0);
        look("turn_split", own);
        SplitHands(4, 4);
        Turn(own, 1);
        look("turn_split_full", own);
        BankerPlays();
        // The tool bar's dialogs, each with what it shows at the member's seat.
        Click(IDC_EMOTION);
        Click(IDC_EMO_FIRST + 3);
        look("emotion_picker", own);
        Click(IDC_EMO_CLOSE);
        Pass(3000);
        Click(IDC_MIRACLE);
        Click(IDC_MIRACLE_FIRST + 2);
        look("miracle_menu", own);
        Click(IDC_MIRACLE_CLOSE);
        Click(IDC_SYSTEM);
        look("settings", own);
        Click(IDC_SYSTEM);
        // The book turns open and shut over a few frames.
        Click(IDC_RULE);
        Pass(1000);
        look("rules_book", own);
        Click(IDC_EXPLAIN_CLOSE);
        Pass(1000);
        Click(IDC_PINCH_OPEN);
        look("auto_play", own);
        Click(IDC_PINCH_CANCEL);
        Pass(3000);
        Scored();
        look("result", own);
        // The next round: four small cards in the member's hand.
        Pass(20000);
        Server("246");
        Server("133");
        Server("238");
        Pass(500);
        Dealt(false);
        Turn(own, 0);
        Hit(own, 0, 50);
        Hit(own, 0, 51);
        Turn(own, 0);
        look("turn_four_cards", own);
        frame_.reset();
        lobby_.reset();
        Pump();
    }
    EXPECT_EQ(found, "");
}

// The insurance offer stands until the questions end: beside it every seat's stake, each the
// tallest the table's maximum allows (ten chips), the member's own too, and the bets as tall.
// No seat's stake lies over another seat's, then nor in the turns, when every seat has split
// its pair and the insurance stands beside split stacks as tall, whichever seat's ring and
// seconds show.
TEST_F(TableLayout, TheInsuranceOfferCoversNoStake) {
    constexpr int kTallest = 2475;  // ten chips, the most a stack shows
    SeatedAt(1);
    Betting();
    Dealt(true, kTallest);
    InsuranceOffer();
    for (int seat = 0; seat < 4; ++seat)
        Server("232 1 229 " + std::to_string(seat) + " " + std::to_string(kTallest));
    Pass(8000);  // each stake shown chip by chip, then slid to its place
    std::string found = Look("insurance with stakes", "phase_insurance_stakes");
    Server("234");
    Pass(500);
    SplitHands(2, 2);
    for (int seat = 0; seat < 4; ++seat) {
        Turn(seat, 0);
        found +=
            Look("insurance stakes beside split stacks at seat " + std::to_string(seat) + "'s turn",
                 seat == 0 ? "phase_insurance_stakes_split" : "");
    }
    EXPECT_EQ(found, "");
}

// Even money is offered for a blackjack, whose badge is what tells why: with a blackjack at each
// near seat (the hearts one at seat 0) and pairs at the side seats, the offer to either near seat,
// at either kind of table, covers no card, total or badge, nor the acting seat's ring.
TEST_F(TableLayout, TheEvenMoneyOfferLeavesEveryBlackjackInView) {
    const Hands blackjacks = {{{33, 43}, {9, 25}, {1, 29}, {11, 27}}};
    const struct {
        bool onePlayer;
        int seat;  // the seat asked: the member's own at the four-seat table, else a box
        const char* golden;
    } cases[] = {{false, 0, ""},
                 {false, 2, "phase_even_money"},
                 {true, 0, ""},
                 {true, 2, "one_player_even_money"}};
    std::string found;
    for (const auto& c : cases) {
        if (c.onePlayer) {
            SeatedAtOnePlayerTable();
        } else {
            SeatedAt(c.seat);
            Betting();
        }
        Dealt(blackjacks);
        EvenMoneyOffer(c.seat);
        found += Look(std::string("even money at ") + (c.onePlayer ? "box " : "seat ") +
                          std::to_string(c.seat),
                      c.golden);
        frame_.reset();
        lobby_.reset();
        Pump();
    }
    EXPECT_EQ(found, "");
}

// The one-player table: the member at seat 2 bets and plays the four boxes, and every bubble
// shows over seat 2, the words of each box's decision too.
TEST_F(TableLayout, TheOnePlayerTableInEachPhaseCoversNothingAPlayerReads) {
    SeatedAtOnePlayerTable();
    std::string found;
    // The member bets box after box: the bet's buttons follow the box.
    for (int box = 0; box < 4; ++box) {
        frame_->OnLButtonUp(IDC_BET_SEAT0 + box);
        frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
        Pass(500);
        found += Look("betting at box " + std::to_string(box));
    }
    Dealt();
    for (int box = 0; box < 4; ++box) {
        Server("226 " + std::to_string(box) + " 32");
        Pass(300);
        found += Look("insurance at box " + std::to_string(box));
    }
    InsuranceOver();
    SplitHands(2, 2);
    for (int box = 0; box < 4; ++box) {
        Turn(box, 0);
        found += Look("turn_split at box " + std::to_string(box));
    }
    SplitHands(4, 4);
    for (int box = 0; box < 4; ++box) {
        Turn(box, 1);
        found += Look("turn_split_full at box " + std::to_string(box), "",
                      box == 3 ? "one_player_bubbles" : "");
    }
    BankerPlays();
    Pass(3000);
    Scored();
    found += Look("result");
    EXPECT_EQ(found, "");
}

// The largest amounts of a room whose bets reach 100,000 (the chips go to 10,000), at every seat
// of both kinds of table: the limit panel's bets; the bets; every seat insured with the most;
// every pair split and each hand doubled to 200,000 beside the insurance, whichever seat acts;
// each doubled hand won at the result, the banker's payouts counted out and standing; three
// sevens on doubled hands paid the most at once while the seat's next hand acts; insurance won
// three times over at every seat. Each arrangement that stands is checked: every amount whole
// inside its plate and the window, over no seconds and no other seat's stake, card or panel,
// and each seat's stakes nearer its own circle and panel than any other seat's.
TEST_F(TableLayout, TheLargestAmountsStandWholeAtEverySeat) {
    std::string found;
    for (const bool onePlayer : {false, true}) {
        limits_ = "20000 100000";
        const std::string table = onePlayer ? " at the one-player table" : "";
        if (onePlayer) {
            SeatedAtOnePlayerTable();
        } else {
            SeatedAt(1);
        }
        LargestBets();
        found += LookWhole("largest bets" + table, onePlayer ? "" : "largest_bets");
        DealtLargest(8);
        InsuredLargest();
        found += LookWhole("largest insurance" + table, onePlayer ? "" : "largest_insurance");
        Server("234");
        Pass(500);
        for (int seat = 0; seat < 4; ++seat)
            found += SplitAndDouble(seat, 8, 0);
        for (int seat = 0; seat < 4; ++seat) {
            Turn(seat, 1);
            found +=
                LookWhole("doubled split hands at seat " + std::to_string(seat) + "'s turn" + table,
                          onePlayer || seat != 0 ? "" : "largest_doubled");
        }
        BankerPlays();
        std::string points = "247";
        for (int hand = 0; hand < 8; ++hand)
            points += " 20";
        points += " 19";
        for (int hand = 0; hand < 8; ++hand)
            points += " 3";
        for (int hand = 0; hand < 8; ++hand)
            points += " " + std::to_string(kDoubled);
        Server(points);
        found += Standing("doubled hands paid" + table, 30000);

        // Three sevens on each doubled hand, paid as they land.
        NextRound();
        DealtLargest(7);
        InsuredLargest();
        Server("234");
        Pass(500);
        for (int seat = 0; seat < 4; ++seat)
            found += SplitAndDouble(seat, 7, kLargestPayout);

        // The banker's blackjack: every seat's insurance comes back three times over.
        NextRound();
        DealtLargest(8);
        InsuredLargest();
        Server("234");
        Pass(500);
        Server("254 10");
        Server("244 6 0 0 290");
        Server("244 0 0 10 289");
        for (int seat = 0; seat < 4; ++seat)
            Server("244 4 0 " + std::to_string(kLargestInsurance) + " 288 " + std::to_string(seat));
        found += Standing("insurance won" + table, 12000);

        // The jackpot won by each seat in turn with a blackjack dealt on a bet of the most.
        for (int seat = 0; seat < 4; ++seat) {
            NextRound();
            std::string bets = "243 1", deal = "154";
            for (int s = 0; s < 4; ++s) {
                bets += " " + std::to_string(kLargestBet);
                deal += " " + std::to_string(s) + (s == seat ? " 2 33 43" : " 2 8 24") + " 0 0 0";
            }
            Server(bets);
            Server(deal + " 4 2 49 -1 300 1 " + std::to_string(kJackpotWin) + " " +
                   std::to_string(onePlayer ? 10001 : FreeId(seat)) + " " + std::to_string(seat));
            found += Standing("the jackpot won at seat " + std::to_string(seat) + table, 30000);
        }
        frame_.reset();
        lobby_.reset();
        Pump();

        // A member who sits down while every seat's stakes of the most stand: the refresh puts
        // them at their places in the layout.
        if (onePlayer) {
            SeatedAtOnePlayerTable(false);
        } else {
            SeatedAt(1);
        }
        std::string money = "257 2 9", cards = "257 3 9", chipsOn = "257 4 9";
        for (int seat = 0; seat < 4; ++seat) {
            money += " " + std::to_string(kDoubled) + " 0 " + std::to_string(kDoubled) + " 0 " +
                     std::to_string(kLargestInsurance) + " 0 0 0";
            cards += " 3 8 33 50 3 24 17 51";
            chipsOn += " " + std::to_string(kLargestInsurance);
        }
        for (int seat = 0; seat < 4; ++seat)
            chipsOn += " " + std::to_string(kDoubled) + " " + std::to_string(kDoubled);
        Server("257 1 9 290 0");
        Server(money);
        Server(cards + " 2 49 -1");
        Server(chipsOn);
        Pass(1000);
        found += LookWhole("sat down among the largest stakes" + table,
                           onePlayer ? "" : "largest_sat_down");
        frame_.reset();
        lobby_.reset();
        Pump();
    }
    EXPECT_GT(standings_, 40);
    EXPECT_EQ(found, "") << standings_ << " arrangements checked";
}

}  // namespace frame_testing
