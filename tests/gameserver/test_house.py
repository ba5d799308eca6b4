"""The house table driven in-process by scripted table clients: whole rounds from a stacked
shoe settled as the client books them, the checks of every text a client sends, the bounded
waits, and players who leave."""

import errno
import fcntl
import os
import select
import tempfile
import threading
import time
import unittest
from unittest import mock

import gameserver
import house
import houserules as rules
from test_houserules import c

MEMBER = 10001


class Link:
    """A link to a scripted client: what the table sends is answered through the inbox."""

    def __init__(self, table, cid, client):
        self.table = table
        self.cid = cid
        self.client = client
        self.closed = False
        self.got = []
        self.writes = []  # the texts of each write of several messages

    def send_many(self, payloads):
        self.writes.append([p[4:] for p in payloads])
        for payload in payloads:
            self.send(payload)

    def send(self, payload):
        if self.closed:
            return
        text = payload[4:] if payload.startswith(b"103 ") else payload
        self.got.append(text)
        for reply in self.client.answer(text):
            self.put(reply)

    def put(self, text):
        self.table.inbox.put(("msg", self, b"103 " + text))

    def close(self):
        self.closed = True

    def saw(self, prefix):
        return [t for t in self.got if t.startswith(prefix)]


class Member:
    """Answers as today's table client does, acknowledging every animation at once, and
    decides as told: its bet, its actions in turn, its insurance answer. `extra` sends texts
    when a message id first arrives; `silent` ids are never acknowledged; with `queries` it
    asks for the record of every player listed or arriving."""

    ACKS = {156: b"158", 154: b"200 %d", 209: b"211 %d", 210: b"211 %d", 216: b"217 %d",
            218: b"219 %d", 212: b"213 %d", 214: b"215 %d", 220: b"221 %d", 247: b"121"}

    def __init__(self, freeid=MEMBER, bet=100, actions=(), insurance=None, extra=None,
                 silent=(), one_player=False, queries=False):
        self.freeid = freeid
        self.bet = bet
        self.actions = list(actions)
        self.insurance = insurance
        self.extra = dict(extra or {})
        self.silent = set(silent)
        self.one_player = one_player
        self.queries = queries
        self.seat = -1
        self.turns = []

    def answer(self, text):
        w = text.split(b" ")
        i = int(w[0])
        out = list(self.extra.pop(i, []))
        if i == 205:
            pairs = [(int(w[3 + 2 * s + 1]), int(w[3 + 2 * s + 2])) for s in range(4)]
            self.seat = next((s for s, (on, f) in enumerate(pairs) if on and f == self.freeid),
                             -1)
        if self.queries and i == 139:
            out += [b"109 %s 20" % w[2 + 3 * n] for n in range(int(w[1]))]
        if self.queries and i == 140 and int(w[1]) != self.freeid:
            out.append(b"109 %s 20" % w[1])
        if i in self.ACKS and i not in self.silent:
            ack = self.ACKS[i]
            out.append(ack % self.seat if b"%d" in ack else ack)
        if i == 241 and 241 not in self.silent:
            out.append(b"242 " + w[1])
        if i == 232 and 232 not in self.silent:
            out.append(b"233 %s %d" % (w[3], 231 if w[2] == b"230" else 229))
        if i in (222, 224, 225) and i not in self.silent:
            out.append((b"118 " if (i, w[3]) in ((222, b"2"), (224, b"3")) else b"223 ") + w[1])
        if i == 238 and self.bet is not None:
            if self.one_player:
                out.append(b"239 0 1 %d %d %d %d" % tuple(self.bet))
            else:
                out.append(b"239 0 4 %d" % self.bet)
        own = self.one_player or (len(w) > 1 and w[1] == b"%d" % self.seat)
        if i == 226 and own and self.insurance is not None:
            command = 6 if w[2] == b"64" else 4
            out.append(b"227 %d %s %d" % (command, w[1], self.insurance))
        if i == 207 and own:
            self.turns.append((int(w[1]), int(w[2]), int(w[3])))
            if self.actions:
                out.append(b"236 %d %s %s" % (self.actions.pop(0), w[1], w[2]))
        return out


def numeric_messages(texts):
    """Each message of texts that is numbers alone, as (text, id, fields); the texts of the table
    and the players are passed over."""
    for text in texts:
        try:
            i, *f = [int(x) for x in text.split(b" ")]
        except ValueError:
            continue
        yield text, i, f


class ClientBook:
    """The money book of a client that follows the round's messages (the widgets' bookings
    included), to hold against the house's account."""

    CHIP_TYPES = {(222, 2): rules.CLASSIC, (222, 3): rules.INSTANT_BLACKJACK,
                  (224, 2): rules.CLASSIC, (224, 3): rules.SUBCLASSIC,
                  (224, 4): rules.INSTANT_BLACKJACK, (225, 2): rules.CLASSIC,
                  (225, 3): rules.SUBCLASSIC}

    def __init__(self, caste=0):
        self.caste = caste
        self.written = [0] * 4
        self.new_round()

    def new_round(self):
        self.books = [rules.SeatBook(self.caste) for _ in range(4)]
        self.cards = [[[], []] for _ in range(4)]
        self.jackpots = [0] * 4

    def land(self, seat, group, card):
        cards = self.cards[seat][group]
        cards.append(card)
        if rules.is_triple_seven(cards):
            self.books[seat].pay_hand(group, rules.THREE_SEVENS)
        elif len(cards) == 5 and rules.totals(cards)[0] <= 21:
            self.books[seat].pay_hand(group, rules.FIVE_CARDS)

    def follow(self, texts):
        for _, i, f in numeric_messages(texts):
            if i == 240:
                self.books[f[1]].set_bet(f[2])
            elif i == 154:
                at = 0
                for seat in range(4):
                    at += 1
                    for group in range(4):
                        n = f[at]
                        if group < 2:
                            self.cards[seat][group] = f[at + 1:at + 1 + n]
                        at += 1 + n
                at += 2 + f[at + 1]  # the banker's marker, count and cards
                if f[at + 1] == 1:  # the shoe, then the jackpot: won, amount, freeid, seat
                    self.jackpots[f[at + 4]] += f[at + 2]
            elif i == 214:
                self.books[f[0]].copy_split_bet()
                self.cards[f[0]][1] = [self.cards[f[0]][0].pop()]
            elif i == 210:
                self.land(f[0], 0, f[2])
                self.land(f[0], 1, f[3])
            elif i in (209, 216):
                self.land(f[0], f[1], f[2])
            elif i == 218:
                self.books[f[0]].double_bet(f[1])
                self.land(f[0], f[1], f[2])
            elif i == 220:
                self.books[f[0]].surrender()
            elif i == 232 and f[0] == 1:
                if f[1] == 230:
                    self.books[f[2]].pay_even_money()
                else:
                    self.books[f[2]].set_insurance()
            elif i in (222, 224, 225) and (i, f[2]) in self.CHIP_TYPES:
                self.books[f[0]].pay_hand(f[1], self.CHIP_TYPES[(i, f[2])])
            elif i == 244 and f[0] == 4:
                self.books[f[4]].pay_insurance()
            elif i == 247:
                for seat in range(4):
                    for group in range(2):
                        mark = rules.score_mark(f[seat * 2 + group], f[8])
                        kind = f[9 + seat * 2 + group]
                        if mark == 0 and kind in (3, 4):
                            self.books[seat].pay_result(group, 1 if kind == 3 else 2)
                        elif mark == 2:
                            self.books[seat].pay_result(group, rules.PUSH)
            elif i == 246:
                for seat in range(4):
                    self.written[seat] += self.books[seat].balance() + self.jackpots[seat]
                self.new_round()

    def balance(self, seats=range(4)):
        return sum(self.written[s] + self.books[s].balance() + self.jackpots[s] for s in seats)


class ClientView(ClientBook):
    """What a table client's seat panels show: the players' records (144/145), the seats (205),
    the castes the round's start reads from them (133), the round's state a member who arrives
    in it is told (257), and the round's money book written into the records at its end."""

    def __init__(self):
        super().__init__()
        self.records = {}  # freeid -> [money, caste]
        self.seats = [0] * 4

    def follow(self, texts):
        for text, i, f in numeric_messages(texts):
            if i == 145:
                self.records[f[0]] = [f[3], f[18]]
            elif i == 205:
                self.seats = [f[4 + 2 * s] if f[3 + 2 * s] else 0 for s in range(4)]
            elif i == 133:
                for seat, freeid in enumerate(self.seats):
                    self.books[seat].caste = self.records.get(freeid, [0, 0])[1]
            elif i == 257 and f[0] == house.PLAYINFO_MONEYIO:
                for seat in range(4):
                    v = f[2 + 8 * seat:10 + 8 * seat]
                    book = self.books[seat]
                    book.bet, book.insurance_bet = [v[0], v[2]], v[4]
                    book.payout, book.insurance_payout = [v[5], v[6]], v[7]
            elif i == 257 and f[0] == house.PLAYINFO_DEALCARDS:
                at = 2
                for seat in range(4):
                    for group in range(2):
                        self.cards[seat][group] = f[at + 1:at + 1 + f[at]]
                        at += 1 + f[at]
            elif i == 246:
                for seat, freeid in enumerate(self.seats):
                    if freeid in self.records:
                        self.records[freeid][0] += (self.books[seat].balance() +
                                                    self.jackpots[seat])
            super().follow([text])

    def shown(self):
        """Each seated player's money as the panels show it between rounds."""
        return {f: self.records[f][0] for f in self.seats if f in self.records}


class ShoeView:
    """The shoe's counter on a table client that ends each shuffle at once: the count last told
    and whether the counter shows. A shuffle hides it until its end; the round's state (257)
    shows or hides it with its count; the cards dealt tell the count left."""

    COUNT_FIELD = {156: 0, 209: 4, 210: 5, 214: 4, 216: 4, 218: 4, 244: 3}

    def __init__(self):
        self.count = 0
        self.shows = False

    def follow(self, texts):
        for _, i, f in numeric_messages(texts):
            if i == 257 and f[0] == house.PLAYINFO_SHOENUM:
                self.count, self.shows = f[2], f[3] != 1
            elif i in self.COUNT_FIELD:
                self.count = f[self.COUNT_FIELD[i]]
                self.shows = self.shows or i == 156
            elif i == 154:
                at = 0
                for _ in range(4):  # each seat's marker and four groups
                    at += 1
                    for _ in range(4):
                        at += 1 + f[at]
                self.count = f[at + 2 + f[at + 1]]  # after the banker's marker and cards
        return self

    def state(self):
        return self.count if self.shows else None


FAST = dict(bots=0, action_time=1, grace=0.3, insurance_time=0.3, pause=0, bot_delay=0,
            ack_timeout=0.5, seed=1, special_rate=0, busy=0)


class TableTest(unittest.TestCase):
    def make(self, **settings):
        self.lines = []
        self.table = house.Table(house.Config(**dict(FAST, **settings)),
                                 log=lambda *w: self.lines.append(" ".join(map(str, w))))
        self.cids = 0
        return self.table

    def join(self, client, name=b"Alice", login=True):
        self.cids += 1
        link = Link(self.table, self.cids, client)
        self.table.inbox.put(("open", link, b"104 vxk40217 %d %s" % (client.freeid, name)))
        if login:
            link.put(b"105 0 %d %s" % (client.freeid, name))
        self.drain()
        return link

    def drain(self):
        while not self.table.inbox.empty():
            self.table.pump(0)

    def logged(self, word):
        return [line for line in self.lines if line.startswith(word)]

    def account(self, freeid=MEMBER):
        return self.table.players[freeid].money


def s(*names):
    return [c(n) for n in names]


class WholeRounds(TableTest):
    """One round from a stacked shoe: the burn card, the member's first card, the banker's up
    card, the member's second card, the banker's hole card, then the draws in order."""

    def play(self, stack, caste=0, **plan):
        self.make(stack=s(*stack), member_caste=caste)
        member = Member(**plan)
        link = self.join(member)
        self.table.play_round()
        self.drain()
        return link, member

    def test_rounds_settle_as_the_client_books_them(self):
        cases = [  # name, stack, plan, caste, change of the account, texts the member saw
            ("insured banker blackjack", ("c2", "c10", "hA", "c9", "sK"),
             dict(bet=101, insurance=1), 0, -1,
             [b"226 1 32", b"232 1 229 1 50", b"244 4 0 50 ", b"247 0 0 19 0 0 0 0 0 101"]),
            ("insurance declined", ("c2", "c10", "hA", "c9", "sK"),
             dict(bet=100, insurance=0), 0, -100, [b"232 0 229 1 0", b"234"]),
            ("even money", ("c2", "hA", "sA", "cK", "d9"), dict(insurance=1), 0, 100,
             [b"226 1 64", b"232 1 230 1 100", b"247 0 0 999 0"]),
            ("split, double, stand", ("c2", "c8", "c6", "d8", "d10", "c3", "d10", "h10", "sK"),
             dict(actions=[rules.SPLIT, rules.DOUBLE, rules.STAND]), 0, 300,
             [b"214 1 0 0 0 ", b"210 1 0 3 26 0 ", b"218 1 0 42 0 ", b"212 1 1",
              b"244 1 0 61 ", b"247 0 0 21 18 0 0 0 0 0 0 0 3 3 0 0 0 0 0 0 200 100"]),
            ("surrender", ("c2", "c10", "h10", "d6", "s7"), dict(actions=[rules.SURRENDER]),
             0, -50, [b"220 1 0 0 0", b"247 0 0 999 0"]),
            ("classic blackjack", ("c2", "sA", "c5", "sJ", "d10"), {}, 0, 500,
             [b"222 1 0 2 500"]),
            ("classic blackjack, caste 3", ("c2", "sA", "c5", "sJ", "d10"), {}, 3, 750,
             [b"222 1 0 2 750"]),
            ("sub-classic blackjack", ("c2", "hJ", "c5", "hA", "d10"), {}, 0, 400,
             [b"224 1 0 3 400"]),
            ("blackjack", ("c2", "cA", "c5", "dK", "d10"), {}, 0, 150, [b"222 1 0 3 150"]),
            ("blackjack, caste 3", ("c2", "cA", "c5", "dK", "d10"), {}, 3, 200,
             [b"222 1 0 3 200"]),
            ("blackjack pushes a banker blackjack", ("c2", "cA", "hA", "dK", "sQ"),
             dict(insurance=0), 0, 0, [b"232 0 230 1 0", b"247 0 0 101 0 0 0 0 0 101"]),
            ("three sevens", ("c2", "c7", "c10", "d7", "d8", "h7"), dict(actions=[rules.HIT]),
             0, 300, [b"209 1 0 39 0 ", b" 300 0"]),
            ("five cards", ("c2", "c2", "c10", "d3", "d8", "h2", "s2", "c3"),
             dict(actions=[rules.HIT] * 3), 0, 100, [b"209 1 0 3 0 "]),
            ("a hit to 21 stands", ("c2", "c10", "c9", "d5", "d8", "s6"),
             dict(actions=[rules.HIT]), 0, 100, [b"216 1 0 54 0 "]),
            ("push", ("c2", "c10", "h10", "dK", "sK"), dict(actions=[rules.STAND]), 0, 0,
             [b"247 0 0 20 0 0 0 0 0 20 0 0 0 0 0 0 0 0 0 0 100"]),
            ("banker busts", ("c2", "c10", "c6", "d7", "d10", "sK"), dict(actions=[rules.STAND]),
             0, 100, [b"244 1 0 61 ", b"247 0 0 17 0 0 0 0 0 0 0 0 3 0"]),
            ("player busts", ("c2", "c10", "c6", "d6", "d10", "sK"), dict(actions=[rules.HIT]),
             0, -100, [b"209 1 0 61 0 ", b"247 0 0 26 0"]),
        ]
        for name, stack, plan, caste, change, texts in cases:
            with self.subTest(name):
                link, _ = self.play(stack, caste, **plan)
                self.assertEqual(self.account(), 100000 + change)
                book = ClientBook(caste)
                book.follow(link.got)
                self.assertEqual(book.balance(), change)
                for text in texts:
                    self.assertTrue(any(text in got for got in link.got), (text, link.got))
                self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])
                self.assertIn("ACCOUNT 1 %d 1 %d" % (MEMBER, 100000 + change), self.lines)

    def test_the_round_opens_as_the_client_expects(self):
        link, member = self.play(("c2", "c10", "h10", "dK", "sK"), actions=[rules.STAND])
        kinds = [t.split(b" ")[0] for t in link.got]
        self.assertEqual(kinds[:5], [b"142", b"131", b"139", b"140", b"205"])
        self.assertEqual(link.got[1], b"131 0 100 10000 1 Table\x031 R1 0 0 0 0 4 0 0")
        self.assertEqual(link.got[3], b"140 %d Alice 0 0" % MEMBER)
        self.assertEqual(link.got[4], b"205 0 0 4 0 0 1 %d 0 0 0 0" % MEMBER)
        round_start = kinds.index(b"133")
        self.assertEqual(kinds[round_start:round_start + 7],
                         [b"133", b"156", b"238", b"254", b"240", b"241", b"243"])
        deal = b"154 0 0 0 0 0 1 2 %d %d 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 %d -1 307 0 0 0 0"
        self.assertEqual(link.saw(b"154"), [deal % (c("c10"), c("dK"), c("h10"))])
        self.assertEqual(member.turns, [(1, 0, rules.CAN_HIT | rules.CAN_STAND | rules.CAN_DOUBLE
                                         | rules.CAN_SPLIT | rules.CAN_SURRENDER)])
        self.assertEqual(link.got[-2:], [b"246", b"254 0"])

    def test_the_phases_that_set_the_reserve_button_again(self):
        # Betting starts in its phase and the round ends in the waiting one, with the banker's
        # two phases between them when his ace is up.
        cases = [  # name, stack, the member's plan, the phases the member is told in order
            ("no ace up", ("c2", "c10", "h10", "dK", "sK"), dict(actions=[rules.STAND]),
             [b"254 2", b"254 10", b"254 0"]),
            ("the banker's ace", ("c2", "c10", "hA", "c9", "s5", "sK"),
             dict(insurance=0, actions=[rules.STAND]),
             [b"254 2", b"254 5", b"254 10", b"254 0"]),
            ("a round sat out", ("c2", "c10", "h10", "dK", "sK"), dict(bet=0),
             [b"254 2", b"254 0"]),
        ]
        for name, stack, plan, phases in cases:
            with self.subTest(name):
                link, _ = self.play(stack, **plan)
                self.assertEqual(link.saw(b"254 "), phases)
                self.assertEqual(link.got[link.got.index(b"238") + 1], b"254 2")
                self.assertEqual(link.got[link.got.index(b"246") + 1], b"254 0")

    def test_bots_play_beside_the_member(self):
        self.make(bots=3, seed=4)
        link = self.join(Member(actions=[rules.STAND] * 10, insurance=0))
        for _ in range(5):
            self.table.play_round()
        self.drain()
        self.assertEqual(self.table.seats[1].freeid, MEMBER)
        self.assertEqual([p.freeid for p in self.table.seats], [1004, MEMBER, 1002, 1003])
        self.assertEqual(len(link.saw(b"247")), 5)
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])
        book = ClientBook()
        book.follow(link.got)
        for p in self.table.seats:
            self.assertEqual(p.money - (100000 if p.freeid == MEMBER else 50000),
                             book.balance([p.seat]), p.freeid)

    def test_a_held_table_begins_each_next_round_only_when_let_go(self):
        self.make(hold=True, rounds=3)
        self.join(Member())
        self.assertTrue(self.table.can_play())
        for round_no in (1, 2):
            self.table.play_round()
            self.drain()
            self.assertFalse(self.table.can_play(), round_no)
            self.table.go()
            self.drain()
            self.assertTrue(self.table.can_play(), round_no)
        self.assertEqual(self.logged("GO"), ["GO 2", "GO 3"])
        # Without the hold the next round may begin at once.
        self.make(rounds=3)
        self.join(Member())
        self.table.play_round()
        self.drain()
        self.assertTrue(self.table.can_play())

    def test_one_player_table_plays_four_boxes(self):
        self.make(one_player=True, stack=s("c2", "c10", "c9", "d10", "c5", "d8", "d6", "sK"))
        link = self.join(Member(bet=(100, 0, 200, 0), one_player=True,
                                actions=[rules.STAND, rules.STAND]))
        self.table.play_round()
        self.drain()
        self.assertIn(b"205 0 0 1 0 0 0 0 1 %d 0 0" % MEMBER, link.got)
        self.assertEqual(link.saw(b"243"), [b"243 1 100 0 200 0"])
        # Boxes 0 (10, 5 = 15) and 2 (9, 8 = 17) against the banker's 10, 6 + K: both win.
        self.assertEqual(self.account(), 100300)
        book = ClientBook()
        book.follow(link.got)
        self.assertEqual(book.balance(), 300)
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])


class Specials(TableTest):
    """Special hands the house deals now and then, the jackpot hand, and the banker's messages
    a busy server sends in one write."""

    def rounds(self, n, member, **settings):
        self.make(**settings)
        link = self.join(member)
        for _ in range(n):
            self.table.play_round()
        self.drain()
        return link

    def test_asked_for_special_hands_settle_as_the_client_books_them(self):
        kinds = ("sevens", "five", "spades", "hearts", "jackpot")
        # The banker's 10 and 9 each round: no insurance, no blackjack, no card drawn. The
        # member's own two cards of the stack go back under the shoe.
        stack = [n for _ in kinds for n in ("c2", "c3", "d10", "c4", "h9")]
        member = Member(actions=[rules.HIT] * 4, insurance=0)
        link = self.rounds(len(kinds), member, stack=s(*stack), specials=kinds, jackpot=5000)
        self.assertEqual([line.split(" ", 2)[2] for line in self.logged("SPECIAL")],
                         [k + " 1" for k in kinds])
        self.assertEqual(self.logged("JACKPOT"), ["JACKPOT 5 %d 5000 1" % MEMBER])
        self.assertIn(b"131 0 100 10000 1 Table\x031 R1 0 0 0 0 4 1 0", link.got)
        self.assertIn(b"185 1005000", link.got)
        deals = link.saw(b"154 ")
        self.assertTrue(deals[0].startswith(b"154 0 0 0 0 0 1 2 7 23 "))
        self.assertTrue(deals[1].startswith(b"154 0 0 0 0 0 1 2 3 18 "))
        self.assertTrue(deals[4].startswith(b"154 0 0 0 0 0 1 2 49 59 "))
        self.assertTrue(deals[4].endswith(b" 1 5000 %d 1" % MEMBER))
        self.assertTrue(all(d.endswith(b" 0 0 0 0") for d in deals[:4]))
        # Three sevens, and five cards on a soft 21, are paid as their last card lands.
        self.assertTrue(link.saw(b"209 1 0 39 0 ")[0].endswith(b" 300 0"))
        self.assertTrue(link.saw(b"209 1 0 17 0 ")[0].endswith(b" 100 0"))
        # 300, 100, 500, 400 and 500 with the jackpot of 5000.
        change = 300 + 100 + 500 + 400 + 500 + 5000
        self.assertEqual(self.account(), 100000 + change)
        book = ClientBook()
        book.follow(link.got)
        self.assertEqual(book.balance(), change)
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_special_hands_by_chance_are_seeded(self):
        def play():
            link = self.rounds(6, Member(actions=[rules.STAND] * 20, insurance=0), bots=3,
                               seed=7, special_rate=1, jackpot=5000)
            return link, self.logged("SPECIAL"), [p.money for p in self.table.seats]
        link, specials, money = play()
        self.assertEqual(len(specials), 6)
        self.assertEqual(play()[1:], (specials, money))
        book = ClientBook()
        book.follow(link.got)
        for p in self.table.seats:
            self.assertEqual(p.money - (100000 if p.freeid == MEMBER else 50000),
                             book.balance([p.seat]), p.freeid)
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_a_one_player_jackpot_is_told_by_the_member(self):
        member = Member(bet=(100, 0, 0, 0), one_player=True, actions=[rules.STAND] * 4,
                        insurance=0, extra={154: [b"251 %d 4000 0 Alice" % MEMBER,
                                                  b"251 %d 5000 0 Alice" % MEMBER]})
        self.rounds(1, member, one_player=True, specials=("jackpot",), jackpot=5000,
                    stack=s("c2", "c3", "d10", "c4", "h9"))
        self.assertEqual(self.logged("REFUSED"),
                         ["REFUSED 1 (not the round's jackpot) 251 %d 4000 0 Alice" % MEMBER])
        self.assertIn("ACCEPTED 1 251 %d 5000 0 Alice" % MEMBER, self.lines)
        self.assertEqual(self.account(), 100000 + 500 + 5000)

    def test_a_busy_banker_sends_the_insurance_payout_and_the_finish_in_one_write(self):
        for busy in (1, 0):
            with self.subTest(busy=busy):
                link = self.rounds(1, Member(bet=101, insurance=1), busy=busy,
                                   stack=s("c2", "c10", "hA", "c9", "sK"))
                together = [[b" ".join(t.split(b" ")[:4]) for t in w] for w in link.writes]
                self.assertEqual(together, [[b"244 4 0 50", b"244 5 0 0"]] if busy else [])
                self.assertEqual(self.account(), 100000 - 1)
                self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])


class LateArrivals(TableTest):
    """A member who sits down while a round runs is told the round as it stands (SC_PLAYINFO)
    and plays on as one of its clients: after the round both members' tables show every
    player's money as the house's account holds it. Bob (seat 2) and Carol (seat 3) play
    beside the member (seat 1); Zed sits down at seat 0 at the moment named."""

    def arrive(self, first, when, zed):
        """Zed's link, opened and logged in as the first member's table is sent a text that
        starts with when."""
        self.cids += 1
        link = Link(self.table, self.cids, zed)
        answer = first.client.answer

        def hook(text, arrived=[]):
            if not arrived and text.startswith(when):
                arrived.append(text)
                self.table.inbox.put(("open", link, b"104 vxk40217 2001 Zed"))
                link.put(b"105 0 2001 Zed")
            return answer(text)
        first.client.answer = hook
        return link

    def round_with_arrival(self, stack, when, caste=0, settings=None, **plan):
        self.make(bots=2, seed=6, stack=s(*stack), member_caste=caste, pause=0.01,
                  **(settings or {}))
        first = self.join(Member(queries=True, **plan))
        late = self.arrive(first, when, Member(freeid=2001, bet=0, insurance=0, queries=True))
        self.table.play_round()
        self.drain()
        return first, late

    def check_every_panel(self, *links):
        accounts = {p.freeid: p.money for p in self.table.seats if p}
        self.assertEqual(len(accounts), 4)
        for link in links:
            # The round's end books what the table knew, and the records the house sends with
            # it; a record asked for later tells the new account, so only that of a player the
            # table did not know yet is taken.
            end = len(link.got) - link.got[::-1].index(b"246")
            while end < len(link.got) and link.got[end][:4] in (b"144 ", b"145 "):
                end += 1
            view = ClientView()
            view.follow(link.got[:end])
            view.follow([t for t in link.got[end:] if t.startswith(b"145 ") and
                          int(t.split(b" ")[1]) not in view.records])
            self.assertEqual(view.shown(), accounts, link.cid)
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT") + self.logged("ERROR"),
                         [])

    def test_every_panel_holds_the_account_wherever_the_round_stood(self):
        # The member splits two 8s against the banker's 6 and stands on 11 and 17; Bob and
        # Carol stand on 17 and 19; the banker's 16 draws a king and busts.
        split = ("c2", "c8", "d10", "s10", "h6", "d8", "c7", "h9", "dK", "c3", "s9", "sK")
        # The member insures a 19 against the banker's ace; the king under it is a blackjack.
        insured = ("c2", "c10", "d10", "s10", "hA", "c9", "d9", "h8", "sK")
        # The member's blackjack, paid three times the bet for caste 3 as its chips land.
        blackjack = ("c2", "cA", "d10", "s10", "h6", "dK", "c7", "h9", "dK", "sK")
        cases = [  # stack, Zed arrives with the text, caste, the member's plan
            (split, b"156", 0), (split, b"238", 0), (split, b"240 %d" % MEMBER, 0),
            (split, b"243", 0), (split, b"154", 0), (split, b"214", 0), (split, b"210", 0),
            (split, b"207 1 1", 0), (split, b"207 2", 0), (split, b"244 0", 0),
            (split, b"247", 0), (insured, b"226 1", 0), (insured, b"232 1", 0),
            (insured, b"244 0", 0), (insured, b"244 4", 0), (blackjack, b"154", 3),
            (blackjack, b"222", 3),
        ]
        plans = {split: dict(actions=[rules.SPLIT, rules.STAND, rules.STAND]),
                 insured: dict(insurance=1), blackjack: {}}
        for stack, when, caste in cases:
            with self.subTest(when=when.decode(), stack=stack[1]):
                first, late = self.round_with_arrival(stack, when, caste, **plans[stack])
                self.assertEqual(self.table.seats[0].freeid, 2001)
                info = [t.split(b" ")[1] for t in late.saw(b"257 ")]
                # In the shuffle the shoe is told again once it has ended.
                self.assertEqual(info, [b"0", b"1", b"2", b"3", b"4"] + [b"1"] * (when == b"156"))
                self.assertIn(b"246", late.got)
                self.check_every_panel(first, late)

    def test_a_jackpot_won_before_the_member_arrived_reaches_its_panels(self):
        # The member's jackpot hand (the ace and jack of spades, with the table's jackpot) is
        # dealt before Zed sits down. Only the deal tells of the win, so the round's end tells
        # Zed everyone's record again. Bob stands on 17, Carol on 19, the banker's 16 draws a 3.
        stack = ("c2", "c8", "d10", "s10", "h6", "d8", "c7", "h9", "dK", "c3", "s9", "sK")
        for when in (b"222", b"207 2", b"244 0", b"247"):
            with self.subTest(when=when.decode()):
                first, late = self.round_with_arrival(
                    stack, when, settings=dict(specials=("jackpot",), jackpot=500000))
                self.assertEqual(self.logged("JACKPOT"), ["JACKPOT 1 %d 500000 1" % MEMBER])
                at = late.got.index(b"246")
                told = late.got[at + 1:at + 9]
                self.assertEqual(sorted(t.split(b" ")[0] for t in told),
                                 [b"144"] * 4 + [b"145"] * 4)
                self.assertIn(b"145 %d 0 18 %d" % (MEMBER, self.account()),
                              [b" ".join(t.split(b" ")[:5]) for t in told])
                self.assertGreater(self.account(), 100000 + 500000)
                # The member who saw the deal is told nothing again.
                self.assertEqual(first.got[first.got.index(b"246") + 1], b"254 0")
                self.check_every_panel(first, late)

    def test_the_state_told_in_a_split_s_wait(self):
        split = ("c2", "c8", "d10", "s10", "h6", "d8", "c7", "h9", "dK", "c3", "s9", "sK")
        first, late = self.round_with_arrival(
            split, b"214", actions=[rules.SPLIT, rules.STAND, rules.STAND])
        at = late.got.index(b"133")
        told = late.got[at + 1:at + 6]
        self.assertEqual(told[0], b"257 0 9 0 0 0 0 0 0 0 0")
        self.assertTrue(told[1].startswith(b"257 1 9 "), told[1])
        bets = [int(w) for w in told[2].split(b" ")[3:]]
        self.assertEqual(bets[8:16], [100, 0, 100, 0, 0, 0, 0, 0])  # the split's stake booked
        self.assertEqual(told[3], b"257 3 9 0 0 1 %d 1 %d 2 %d %d 0 2 %d %d 0 2 %d -1" % (
            c("c8"), c("d8"), c("d10"), c("c7"), c("s10"), c("h9"), c("h6")))
        self.assertEqual(told[4], b"257 4 9 0 0 0 0 0 0 100 100 %d 0 %d 0" % (bets[16], bets[24]))
        # The records came first, everyone's; the split's cards follow as for everyone.
        self.assertEqual(len([t for t in late.got[:at] if t.startswith(b"145 ")]), 4)
        self.assertEqual(late.saw(b"210 1 0 "), [b"210 1 0 %d %d 0 %d" % (
            c("c3"), c("s9"), self.table.shoe.remaining + 1)])
        self.check_every_panel(first, late)

    def test_the_shoe_shows_as_on_the_others_tables_wherever_the_round_stood(self):
        # The first round shuffles the first shoe: a member who sits down in the shuffle is told
        # that the tables hide the count while they shuffle, and once the others' shuffles have
        # ended, that it shows. From the betting on, and after the round, both tables show the
        # count as the house holds it.
        split = ("c2", "c8", "d10", "s10", "h6", "d8", "c7", "h9", "dK", "c3", "s9", "sK")
        full = 6 * 52
        for when in (b"156", b"238", b"154", b"214", b"207 2", b"244 1", b"247"):
            with self.subTest(when=when.decode()):
                first, late = self.round_with_arrival(
                    split, when, actions=[rules.SPLIT, rules.STAND, rules.STAND])
                self.assertEqual(self.table.seats[0].freeid, 2001)
                if when == b"156":
                    told = b"257 1 %d %d " % (house.SHUFFLING, full)
                    self.assertEqual(late.saw(b"257 1 "), [told + b"1", told + b"0"])
                    for link in (first, late):
                        betting = link.got[:link.got.index(b"238") + 1]
                        self.assertEqual(ShoeView().follow(betting).state(), full, link.cid)
                left = self.table.shoe.remaining
                for link in (first, late):
                    self.assertEqual(ShoeView().follow(link.got).state(), left, link.cid)
                self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_a_member_who_arrives_before_the_first_round_is_told_no_round(self):
        self.make(bots=2)
        self.join(Member())
        late = self.join(Member(freeid=2001), name=b"Zed")
        self.assertEqual(late.saw(b"257"), [])
        self.assertEqual(late.saw(b"133"), [])

    def test_a_member_who_arrives_between_rounds_is_told_the_shoe(self):
        # After a round the others' tables show the cards left since the shuffle: Zed is told
        # them with the shoe's part of the round's state, the table between rounds, and nothing
        # else of a round.
        self.make(bots=2)
        self.join(Member())
        self.table.play_round()
        self.drain()
        left = self.table.shoe.remaining
        self.assertLess(left, 6 * 52)
        zed = self.join(Member(freeid=2001), name=b"Zed")
        self.assertEqual(zed.saw(b"257"), [b"257 1 %d %d 0" % (house.WAITJOIN, left)])
        self.assertLess(zed.got.index(b"205 0 0 4 1 2001 1 %d 1 1002 1 1003" % MEMBER),
                        zed.got.index(zed.saw(b"257")[0]))
        self.assertEqual(zed.saw(b"133"), [])
        self.assertEqual(self.logged("REFUSED"), [])

    def test_a_member_who_arrives_between_rounds_is_told_the_seats_marks(self):
        # Alice (seat 1) sits out from the next round, Yan (seat 0) plays on auto-play: Zed,
        # arriving between rounds, is told both marks as the seat messages carry them, after
        # the seat list, and no mark of a seat without one.
        self.make(bots=1)
        alice = self.join(Member())
        alice.put(b"255 1")
        yan = self.join(Member(freeid=2002), name=b"Yan")
        yan.put(auto_request(seat=0, bets=(100, 0, 0, 0)))
        self.drain()
        self.assertIn(b"166 0 2002 2 1 0", yan.got)
        zed = self.join(Member(freeid=2001), name=b"Zed")
        marks = [t for t in zed.got if t[:4] in (b"256 ", b"166 ")]
        self.assertEqual(marks, [b"166 0 2002 1 2 1", b"256 1 %d 1 1 1" % MEMBER])
        self.assertLess(zed.got.index(b"205 0 0 4 1 2002 1 %d 1 1002 1 2001" % MEMBER),
                        zed.got.index(marks[0]))
        # Those who were there already heard of the marks when they were set.
        self.assertEqual(alice.saw(b"166 "), [b"166 0 2002 2 1 0"])
        self.assertEqual(self.logged("REFUSED"), [])


class Checks(TableTest):
    def refusals(self):
        return [line.split(" ", 2)[2] for line in self.logged("REFUSED")]

    def test_every_bad_text_is_refused_with_its_reason(self):
        self.make(stack=s("c2", "c10", "hA", "d6", "s9"))
        cases = {  # when, text, reason
            "login": [(b"236 0 1 0", "not logged in")],
            "between": [
                (b"999", "unknown message"), (b"abc 1", "no message id"),
                (b"200 1", "not awaited"), (b"109 5555 20", "no such player"),
                (b"109 %d" % MEMBER, "1 fields, 2 expected"),
                (b"206 1 %d" % MEMBER, "already seated"),
                (b"206 9 %d" % MEMBER, "no such seat"), (b"126 7", "tone out of range"),
                (b"227 4 1 1", "no insurance question now"), (b"113 " + b"x" * 300, "chat text"),
                (b"178 9999 1 x", "emotion of another"), (b"174 %d 9" % MEMBER, "out of range"),
                (b"130 148", "nothing of this table"), (b"239 0 4 200", "not betting now"),
                (b"242  1", "2 fields"), (b"242 2147483648", "not a number"),
                (b"236 0 1 0", "no turn now"), (b"255 0", "not reserved"),
                (b"105 0 %d Alice" % MEMBER, "already logged in")],
            238: [(b"239 0 4 50", "limits"), (b"239 0 4 20000", "limits"),
                  (b"239 0 1 100 100 100 100", "6 fields"), (b"239 1 4 100", "field 0"),
                  (b"239 0 4 2000", "money"), (b"239 0 4 200", None),
                  (b"239 0 4 200", "already bet")],
            226: [(b"227 6 1 1", "not the offered"), (b"227 4 2 1", "not the asked seat"),
                  (b"227 4 1 1", "beyond the member's money"), (b"227 4 1 0", None)],
            207: [(b"236 0 2 0", "not the acting hand"), (b"236 4 1 0", "not offered"),
                  (b"236 3 1 0", "not offered"), (b"236 1 1 0", None), (b"236 1 1 0", "no turn")],
        }
        # With 250 and a bet of 200 staked, an insurance of 100 is beyond the member's money.
        self.table.players[MEMBER] = house.Player(MEMBER, b"Alice", 250)
        extra = {when: [t for t, _ in texts] for when, texts in cases.items() if when not in
                 ("login", "between")}
        member = Member(bet=None, extra=extra)
        link = self.join(member, login=False)
        for text, _ in cases["login"]:
            link.put(text)
        link.put(b"105 0 %d Alice" % MEMBER)
        self.drain()
        for text, _ in cases["between"]:
            link.put(text)
        self.drain()
        self.table.play_round()
        self.drain()
        expected = [(t, r) for texts in cases.values() for t, r in texts if r]
        got = self.refusals()
        self.assertEqual(len(got), len(expected), got)
        for text, reason in expected:
            self.assertTrue(any(reason in line and line.endswith(text.decode("cp950"))
                                for line in got), (text, reason, got))
        # The member's buttons came back after the refused actions.
        self.assertEqual(len(link.saw(b"208 0 0 1 0")), 2)

    def test_any_bytes_never_end_the_table(self):
        self.make()
        link = self.join(Member(bet=None))
        blobs = [b"", b"103", b"103 ", b"103 \xff\xfe", b"103 236 \x00 1", b"\x00" * 64,
                 b"103 239 0 4 " + b"9" * 40, b"103 " + bytes(range(256)),
                 b"103 123 1 1" + b" 1" * 40, b"103 178 %d 1" % MEMBER, b"103 -5"]
        for blob in blobs:
            self.table.inbox.put(("msg", link, blob))
        self.drain()
        self.assertEqual(len(self.logged("REFUSED")), len(blobs))
        self.assertEqual(self.logged("ERROR"), [])
        link.put(b"127")
        self.drain()
        self.assertEqual(self.lines[-1], "ACCEPTED 1 127")

    def test_a_login_must_carry_the_joined_member(self):
        self.make()
        link = self.join(Member(), login=False)
        link.put(b"105 0 4242 Mallory")
        self.drain()
        self.assertTrue(link.closed)
        self.assertEqual(self.table.clients, {})
        self.assertEqual(self.table.seats, [None] * 4)
        second = self.join(Member(), login=False)
        second.put(b"105 0 %d Alice" % MEMBER)
        twice = self.join(Member())
        self.assertFalse(second.closed)
        self.assertTrue(twice.closed)
        self.assertEqual(len(self.logged("REFUSED")), 2)


class BoundedWaits(TableTest):
    def test_a_client_that_never_acknowledges_does_not_stall_the_table(self):
        self.make(stack=s("c2", "c10", "hA", "d6", "s9", "d2"))
        link = self.join(Member(silent={156, 241, 154, 232, 209, 212, 247}, insurance=1,
                                actions=[rules.HIT, rules.STAND]))
        start = time.monotonic()
        self.table.play_round()
        self.assertLess(time.monotonic() - start, 10)
        waited = [line.split(" ", 3)[3] for line in self.logged("TIMEOUT 1 ack")]
        self.assertEqual(waited, ["158", "242 1", "200 1", "233 1 229", "211 1", "213 1",
                                  "121"])
        # A deal that is not acknowledged is put in place with SC_FINISH_DEAL.
        self.assertEqual(link.saw(b"201"), [b"201"])
        # A late acknowledgement is still taken.
        link.put(b"121")
        self.drain()
        self.assertEqual(self.lines[-1], "ACCEPTED 1 121")
        self.assertEqual(self.logged("REFUSED"), [])

    def test_unanswered_questions_time_out(self):
        self.make(stack=s("c2", "c10", "hA", "d6", "s9"))
        link = self.join(Member(bet=100))
        self.table.play_round()
        self.assertEqual([line for line in self.logged("TIMEOUT")],
                         ["TIMEOUT 1 insurance 1", "TIMEOUT 1 turn 1 0"])
        self.assertIn(b"232 0 229 1 0", link.got)
        self.assertIn(b"212 1 0", link.got)
        self.make()
        self.join(Member(bet=None))
        self.table.play_round()
        self.assertEqual(self.logged("TIMEOUT"), ["TIMEOUT 1 bet 1"])


class Leaving(TableTest):
    def test_a_member_who_leaves_between_rounds_is_unseated_at_once(self):
        self.make()
        other = self.join(Member(freeid=2001), name=b"Zed")
        leaving = self.join(Member())
        self.assertEqual(self.table.seats[0].freeid, MEMBER)
        self.table.inbox.put(("closed", leaving))
        self.drain()
        self.assertEqual(self.table.seats[0], None)
        self.assertEqual(other.got[-2:], [b"141 %d 0 0" % MEMBER,
                                          b"205 0 0 4 0 0 1 2001 0 0 0 0"])
        back = self.join(Member())
        self.assertEqual(self.table.seats[0].freeid, MEMBER)
        self.assertFalse(back.closed)

    def test_a_member_who_leaves_in_the_round_stands_and_is_unseated_when_it_ends(self):
        for moment in (b"240 %d 1 " % MEMBER, b"207 1 "):  # with a bet placed, in turn
            with self.subTest(moment=moment):
                self.make(bots=3, seed=2)
                member = Member(insurance=0)
                link = self.join(member)
                watcher = self.join(Member(freeid=2001, bet=None), name=b"Zed")  # no seat
                member.answer = lambda text, answer=member.answer, link=link, moment=moment: (
                    [self.table.inbox.put(("closed", link))] and [] if text.startswith(moment)
                    else answer(text))
                self.table.play_round()
                self.drain()
                self.assertIn(b"212 1 0", watcher.got)
                self.assertIsNone(self.table.seats[1])
                self.assertEqual(watcher.got[-1], b"205 0 0 4 1 1004 0 0 1 1002 1 1003")
                self.assertTrue(self.logged("ACCOUNT 1 %d " % MEMBER))
                self.assertEqual(self.logged("TIMEOUT") + self.logged("REFUSED")
                                 + self.logged("ERROR"), [])


class Seats(TableTest):
    def test_reserve_sits_out_until_cancelled(self):
        self.make()
        link = self.join(Member())
        link.put(b"255 1")
        self.drain()
        self.assertIn(b"256 1 %d 1 1 1" % MEMBER, link.got)
        self.assertFalse(self.table.can_play())
        link.put(b"255 0")
        self.drain()
        self.assertIn(b"256 0 %d 1 0 1" % MEMBER, link.got)
        self.assertTrue(self.table.can_play())

    def test_auto_play_bets_the_dialog_s_money_and_plays_for_the_member(self):
        # The request carries the dialog's money, 200, and a bet of 300 the table's book still
        # holds: each round auto-play bets 200.
        self.make(stack=s("c2", "c10", "c9", "c5", "d8", "d3", "h10"))
        link = self.join(Member(bet=None))
        link.put(auto_request(money=200, bets=(0, 300, 0, 0)))
        self.drain()
        self.assertIn(b"166 1 %d 2 1 0" % MEMBER, link.got)
        self.table.play_round()
        self.drain()
        # 10, 5 hits to 18 (3), then stands; the banker's 9, 8 makes 17.
        self.assertEqual(link.saw(b"240 "), [b"240 %d 1 200" % MEMBER])
        self.assertIn(b"167 1 %d 1" % MEMBER, link.got)
        self.assertEqual(self.account(), 100200)
        self.table.play_round()
        self.assertEqual(link.saw(b"240 "), [b"240 %d 1 200" % MEMBER] * 2)
        self.assertIn(b"166 1 %d 0 0 0" % MEMBER, link.got)
        self.assertIsNone(self.table.players[MEMBER].auto)

    def test_a_bet_placed_before_auto_play_is_kept(self):
        # The member bets 200, then switches auto-play on (its money 100) in the same betting
        # time: the bet stands as placed, and auto-play plays the hand: 10 and 5 hit to 18 with
        # the 3 against the banker's 17. Its own two rounds bet from the next betting time.
        self.make(stack=s("c2", "c10", "c9", "c5", "d8", "d3", "h10"))
        member = Member(bet=200, extra={240: [auto_request()]})
        link = self.join(member)
        self.table.play_round()
        self.drain()
        self.assertIn(b"166 1 %d 2 1 0" % MEMBER, link.got)
        self.assertEqual(link.saw(b"240 "), [b"240 %d 1 200" % MEMBER])
        self.assertEqual(link.saw(b"241 "), [b"241 1 200"])
        self.assertEqual(link.saw(b"243 "), [b"243 1 0 200 0 0"])
        self.assertIn(b"209 1 0 %d " % c("d3"), b"\n".join(link.got))
        self.assertEqual(self.account(), 100200)
        self.assertEqual(link.saw(b"167 "), [b"167 1 %d 2" % MEMBER])
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])
        member.bet = None
        self.table.play_round()
        self.drain()
        self.assertEqual(link.saw(b"240 ")[1:], [b"240 %d 1 100" % MEMBER])
        self.assertEqual(link.saw(b"167 ")[1:], [b"167 1 %d 1" % MEMBER])

    def test_requests_of_a_member_without_a_seat_are_refused_quietly(self):
        # A full table: three bots and the member; Zed watches. What Zed sends between rounds,
        # in betting, while the member is asked for insurance and while the member is in turn
        # is refused with its reason, never with a fault of the house's, and nothing of the
        # table changes. Dave's 17 (seat 0) declines insurance and stands before the member's
        # 18 is asked: Zed's texts then wait for the member's question and turn.
        self.make(bots=3, stack=s("c2", "c10", "h10", "d9", "s10", "hA",
                                  "s7", "c8", "s8", "d8", "s9"))
        link = self.join(Member(bet=100, insurance=0, actions=[rules.STAND]))
        seats = list(self.table.seats)
        moments = [  # (when: the text Zed answers, or None between rounds; [(text, reason)])
            (None, [(b"255 1", "not seated"), (b"255 0", "not seated"),
                    (auto_request(), "not seated"),
                    (auto_request(mode=0), "not seated"),
                    (b"178 2001 1 x", "not seated"), (b"174 2001 1", "not seated"),
                    (b"206 1 2001", "seat taken"), (b"239 0 4 100", "not betting now"),
                    (b"227 4 1 1", "no insurance question now"), (b"236 1 1 0", "no turn now")]),
            (b"238", [(b"239 0 4 100", "not seated"), (auto_request(), "not seated"),
                      (b"255 1", "not seated")]),
            (b"232 0 229 0 0", [(b"227 4 1 1", "not the asked seat"),
                                (b"227 4 0 1", "not the asked seat")]),
            (b"212 0 0", [(b"236 1 1 0", "not the acting hand"),
                          (b"236 0 0 0", "not the acting hand"),
                          (auto_request(), "not seated")]),
        ]
        zed = Member(freeid=2001, bet=None)
        after = {when: [t for t, _ in texts] for when, texts in moments if when}
        zed.answer = lambda text, answer=zed.answer: answer(text) + after.pop(text, [])
        watcher = self.join(zed, name=b"Zed")
        self.assertIsNone(self.table.players[2001].seat)
        for text, _ in moments[0][1]:
            watcher.put(text)
        self.drain()
        self.table.play_round()
        self.drain()
        self.assertEqual(after, {})
        self.assertEqual(self.logged("ERROR"), [])
        refused = self.logged("REFUSED 2 ")
        sent = [(t, r) for _, texts in moments for t, r in texts]
        self.assertEqual(len(refused), len(sent), refused)
        for line, (text, reason) in zip(refused, sent):  # in the order they were sent
            self.assertEqual(line, "REFUSED 2 (%s) %s" % (reason, text.decode()))
        self.assertEqual(self.table.seats, seats)
        self.assertEqual(watcher.saw(b"166"), [])
        self.assertFalse([t for t in link.got if t.startswith((b"149", b"179", b"175", b"256"))])
        self.assertEqual(self.logged("TIMEOUT") + self.logged("REFUSED 1 "), [])
        self.assertIn("ACCOUNT 1 %d 1 %d" % (MEMBER, 99900), self.lines)  # 18 to 20

    def test_joining_a_free_seat_and_a_full_table(self):
        self.make(bots=3)
        first = self.join(Member())
        second = self.join(Member(freeid=2001), name=b"Zed")
        # Every arrival is told to everyone, the arriving member's own included.
        self.assertEqual(first.saw(b"140 "), [b"140 %d Alice 0 0" % MEMBER, b"140 2001 Zed 0 0"])
        self.assertEqual(second.saw(b"140 "), [b"140 2001 Zed 0 0"])
        self.assertIsNone(self.table.players[2001].seat)
        second.put(b"206 1 2001")
        self.drain()
        self.assertEqual(self.logged("REFUSED")[-1], "REFUSED 2 (seat taken) 206 1 2001")
        first.put(b"113 hello there")
        self.drain()
        self.assertIn(b"149 %d hello there" % MEMBER, second.got)


def auto_request(mode=1, seat=1, point=17, count=2, money=100, options=(0, 0, 0),
                 switches=(0, 1, 0, 0), bets=(0, 100, 0, 0)):
    """CS_AUTO as the table client formats it: the seat, the mode, point, count and money, the
    rule boxes (double, split, surrender), the seat switches and the four bets the table's book
    holds, the groups apart by a blank and eleven tabs."""
    tabs = b" " + b"\t" * 11
    fields = lambda values: b" ".join(b"%d" % v for v in values)  # noqa: E731
    return (b"123 %d %d %d %d %d" % (seat, mode, point, count, money) + tabs + fields(options) +
            tabs + fields(switches) + tabs + fields(bets))


NO_BET = (0, 0, 0, 0)  # the bets of a request before the member laid a chip


class AutoPlayRequests(TableTest):
    """The answer to every auto-play request, and what auto-play answers once it is on."""

    OFF = b"166 1 %d 0 0 0" % MEMBER  # off: the client's auto-play button is usable again

    def test_a_refused_request_is_answered_with_where_auto_play_stands_and_why(self):
        one_player = dict(one_player=True, member_money=500)
        cases = [  # name, table settings, sent before, the request, the reason, the answer, and
            # what the member reads on the board: the setting and the figures
            ("no rounds", {}, [], auto_request(count=0), "settings out of range: count 0",
             self.OFF, ["代打未開始", "代打局數 0", "1 至 999"]),
            ("a point of 22", {}, [], auto_request(point=22), "settings out of range: point 22",
             self.OFF, ["代打未開始", "停牌點數 22", "1 至 21"]),
            ("a double box of 3", {}, [], auto_request(options=(3, 0, 0)),
             "not 0 or 1: rule box 0 is 3", self.OFF, ["「加倍」", "3 不是 0 或 1"]),
            ("a rule box of 2", {}, [], auto_request(options=(0, 2, 0)), "not 0 or 1: rule box 1",
             self.OFF, ["「分牌」", "2 不是 0 或 1"]),
            ("a surrender box of -1", {}, [], auto_request(options=(1, 1, -1)),
             "not 0 or 1: rule box 2 is -1", self.OFF, ["「投降」", "-1 不是 0 或 1"]),
            ("a seat switch of 2", {}, [], auto_request(switches=(0, 2, 0, 0)),
             "not 0 or 1: seat switch 1", self.OFF, ["第 2 門", "2 不是 0 或 1"]),
            ("a bet below 0", {}, [], auto_request(bets=(0, -100, 0, 0)), "below 0: box 1",
             self.OFF, ["第 2 門", "-100 小於 0"]),
            ("reserved", {}, [b"255 1"], auto_request(), "reserved", self.OFF,
             ["代打未開始", "保留座位"]),
            ("another seat", {}, [], auto_request(seat=2), "own seat", self.OFF,
             ["座位 2 不是您的座位 1"]),
            ("a mode of 3", {}, [], auto_request(mode=3), "mode 3", self.OFF, ["模式 3"]),
            ("stopped while off", {}, [], auto_request(mode=0), "is off", self.OFF,
             ["代打並未開啟"]),
            ("no request", {}, [], b"123 1 1 17", "3 fields", self.OFF, ["格式不正確"]),
            # Still on, two rounds left, and nothing said of it on the board but why.
            ("started again while on", {}, [auto_request()], auto_request(point=30),
             "settings out of range: point 30", b"166 1 %d 2 2 1" % MEMBER, ["停牌點數 30"]),
            ("started again while on, as set", {}, [auto_request()], auto_request(count=5),
             "on already", b"166 1 %d 2 2 1" % MEMBER, ["代打已在進行中", "還有 2 局"]),
            ("money below the minimum", {}, [], auto_request(money=99, bets=NO_BET),
             "money outside the table's limits: 99, not 100 to 10000", self.OFF,
             ["每局押注 99", "100 至 10000"]),
            ("money above the maximum", {}, [], auto_request(money=10001, bets=NO_BET),
             "money outside the table's limits: 10001", self.OFF,
             ["每局押注 10001", "100 至 10000"]),
            ("money beyond the member's", dict(member_money=500), [],
             auto_request(money=501, bets=NO_BET), "beyond the member's money: 501", self.OFF,
             ["代打未開始", "您的籌碼 500 不足每局押注 501。"]),
            # Two boxes of 300 are more than the member's 500.
            ("two boxes beyond the member's money", one_player, [],
             auto_request(seat=2, money=300, bets=(0, 100, 0, 100)),
             "beyond the member's money: 300 on 2 box(es), 600 against 500",
             b"166 2 %d 0 0 0" % MEMBER, ["您的籌碼 500 不足每局押注 300 × 2 門 = 600"]),
        ]
        for name, settings, before, request, reason, answer, told in cases:
            with self.subTest(name):
                self.make(**settings)
                link = self.join(Member())
                other = self.join(Member(freeid=2001), name=b"Zed")
                for text in before:
                    link.put(text)
                self.drain()
                del link.got[:], other.got[:]
                link.put(request)
                self.drain()
                refused = self.logged("REFUSED")
                self.assertEqual(len(refused), 1, refused)
                self.assertIn(reason, refused[0])
                # Where auto-play stands, then why, to the member alone.
                self.assertEqual([t[:4] for t in link.got], [b"166 ", b"136 "])
                self.assertEqual(link.saw(b"166"), [answer])
                board = link.saw(b"136 ")[0][4:].decode("cp950")
                for words in told:
                    self.assertIn(words, board)
                self.assertEqual(other.got, [])
        # A member without a seat has no seat to be told of, only why.
        self.make(bots=3)
        self.join(Member())
        watcher = self.join(Member(freeid=2001), name=b"Zed")
        del watcher.got[:]
        watcher.put(auto_request())
        self.drain()
        self.assertEqual(len(self.logged("REFUSED")), 1)
        self.assertEqual(watcher.got, ["136 您尚未入座，不能使用代打。".encode("cp950")])

    def test_money_within_the_limits_and_the_member_s_reach_is_bet(self):
        # Taken between rounds with no bet standing: the next round bets the money on each box.
        cases = [  # name, table settings, the request, the bets of the round
            ("the minimum", {}, auto_request(money=100, bets=NO_BET), b"243 1 0 100 0 0"),
            ("the maximum", {}, auto_request(money=10000, bets=NO_BET), b"243 1 0 10000 0 0"),
            ("all the member's money", dict(member_money=500),
             auto_request(money=500, bets=NO_BET), b"243 1 0 500 0 0"),
            ("two boxes of all the member's money", dict(one_player=True, member_money=500),
             auto_request(seat=2, money=250, bets=(0, 100, 0, 100)), b"243 1 0 250 0 250"),
        ]
        for name, settings, request, bets in cases:
            with self.subTest(name):
                self.make(**settings)
                member = Member(bet=None, one_player=settings.get("one_player", False))
                link = self.join(member)
                link.put(request)
                self.drain()
                self.table.play_round()
                self.drain()
                self.assertEqual(link.saw(b"243 "), [bets])
                self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_on_a_one_player_table_auto_play_bets_the_boxes_the_request_names(self):
        cases = [  # name, the request's seat switches and bets, the bets of the round
            ("the boxes with chips laid", (1, 1, 1, 1), (0, 100, 0, 300), b"243 1 0 200 0 200"),
            ("the boxes of the last bets", (1, 0, 1, 0), NO_BET, b"243 1 200 0 200 0"),
            ("the member's own seat", (0, 0, 0, 0), NO_BET, b"243 1 0 0 200 0"),
        ]
        for name, switches, bets, placed in cases:
            with self.subTest(name):
                self.make(one_player=True)
                link = self.join(Member(bet=None, one_player=True))
                link.put(auto_request(seat=2, money=200, switches=switches, bets=bets))
                self.drain()
                self.table.play_round()
                self.drain()
                self.assertEqual(link.saw(b"243 "), [placed])
                book = ClientBook()
                book.follow(link.got)
                self.assertEqual(book.balance(), self.account() - 100000)
                self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_auto_play_bets_its_count_of_rounds_then_goes_off(self):
        self.make()
        member = Member(bet=None)
        link = self.join(member)
        link.put(auto_request(count=3, money=200, bets=NO_BET))
        self.drain()
        for _ in range(3):
            self.table.play_round()
        member.bet = 0  # the member sits the next round out
        self.table.play_round()
        self.drain()
        self.assertEqual(link.saw(b"240 "),
                         [b"240 %d 1 200" % MEMBER] * 3 + [b"240 %d 1 0" % MEMBER])
        self.assertEqual([t for t in link.got if t[:4] in (b"166 ", b"167 ")],
                         [b"166 1 %d 3 1 0" % MEMBER, b"167 1 %d 2" % MEMBER,
                          b"167 1 %d 1" % MEMBER, self.OFF])
        self.assertIsNone(self.table.players[MEMBER].auto)
        # Its own end: the log says so, and the table's own line tells the member.
        self.assertEqual(self.logged("AUTOOFF"),
                         ["AUTOOFF %d 1 (auto-play has played its rounds)" % MEMBER])
        self.assertEqual(link.saw(b"136 "), [])
        book = ClientBook()
        book.follow(link.got)
        self.assertEqual(book.balance(), self.account() - 100000)
        self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_auto_play_goes_off_when_the_money_no_longer_covers_a_round(self):
        # 300 and a bet of 200 a round: the member's 16 stands on the point 12 and loses to the
        # banker's 19, and the 100 left pays no second round. The member reads why; Zed, who
        # watches, only sees auto-play go off.
        self.make(member_money=300, stack=s("c2", "c10", "h10", "d6", "s9"))
        link = self.join(Member(bet=None))
        other = self.join(Member(freeid=2001, bet=None), name=b"Zed")
        link.put(auto_request(point=12, count=5, money=200, bets=NO_BET))
        self.drain()
        self.table.play_round()
        self.drain()
        self.assertEqual(self.account(), 100)
        self.assertEqual(link.saw(b"167 "), [])
        self.assertEqual(link.saw(b"166 ")[-1], self.OFF)
        self.assertIsNone(self.table.players[MEMBER].auto)
        self.assertEqual(link.got[-2:], [self.OFF, "136 代打已停止：您的籌碼 100 不足每局押注 200。"
                                         .encode("cp950")])
        self.assertEqual(other.saw(b"136 "), [])
        self.assertEqual(other.saw(b"166 ")[-1], self.OFF)
        self.assertEqual(self.logged("AUTOOFF"), ["AUTOOFF %d 1 (auto-play bets beyond the "
                                                  "member's money: 200 on 1 box(es), 200 against "
                                                  "100)" % MEMBER])

    def test_each_rule_is_played_only_where_its_box_is_ticked(self):
        # Each hand comes up with its rule's box ticked, then with the two other boxes ticked:
        # with its box auto-play takes the rule, without it hits below the point of 17.
        cases = [  # rule, stack, its text when ticked, when not
            # 6 and 5 against the banker's 6: doubled with the 9, or hit to 20.
            (rules.AUTO_DOUBLE, ("c2", "c6", "h6", "d5", "s10", "c9", "d2"), b"218 1 0 ",
             b"209 1 0 "),
            # Two 8s against a 6: split, or the 16 hit with the 10 to 26.
            (rules.AUTO_SPLIT, ("c2", "c8", "h6", "d8", "s10", "c10", "d10", "h2"), b"214 1 0 ",
             b"209 1 0 "),
            # 10 and 6 against a 10: surrendered, or hit with the 5 to 21.
            (rules.AUTO_SURRENDER, ("c2", "c10", "h10", "d6", "s7", "c5"), b"220 1 0 ",
             b"216 1 0 "),
        ]
        actions = (b"218 ", b"214 ", b"220 ", b"209 ", b"216 ")
        for rule, stack, taken, not_taken in cases:
            for ticked in (True, False):
                with self.subTest(rule=rule, ticked=ticked):
                    self.make(stack=s(*stack))
                    link = self.join(Member(bet=None))
                    options = [int((r == rule) == ticked) for r in range(3)]
                    link.put(auto_request(options=options, bets=NO_BET))
                    self.drain()
                    self.table.play_round()
                    self.drain()
                    played = [t for t in link.got if t.startswith(actions)]
                    self.assertTrue(played[0].startswith(taken if ticked else not_taken), played)
                    self.assertFalse([t for t in played if t.startswith(taken if not ticked
                                                                         else not_taken)])
                    book = ClientBook()
                    book.follow(link.got)
                    self.assertEqual(book.balance(), self.account() - 100000)
                    self.assertEqual(self.logged("REFUSED") + self.logged("TIMEOUT"), [])

    def test_auto_play_answers_at_once_what_the_member_was_being_asked(self):
        # The member's 10 and 2 against the banker's ace with a 9 under it; auto-play hits
        # the 12 below 17 with the 5 and stands; the banker's 20 wins.
        stack = s("c2", "c10", "hA", "d2", "s9", "h5")
        cases = [  # the request comes with this message; what the house answers for it; the
            # rounds auto-play has left after the round: one that it bet in counts
            (238, dict(bet=None), b"240 %d 1 100" % MEMBER, 1),
            (226, dict(), b"232 0 229 1 0", 2),
            (207, dict(insurance=0), b"209 1 0 %d " % c("h5"), 2),
        ]
        for moment, plan, answer, left in cases:
            with self.subTest(moment=moment):
                self.make(stack=stack, action_time=10, insurance_time=5)
                # Before a chip the request carries no bet: auto-play bets in this betting time.
                request = auto_request(bets=NO_BET if moment == 238 else (0, 100, 0, 0))
                link = self.join(Member(extra={moment: [request]}, **plan))
                start = time.monotonic()
                self.table.play_round()
                self.drain()
                self.assertLess(time.monotonic() - start, 3)
                self.assertEqual(self.logged("TIMEOUT") + self.logged("REFUSED"), [])
                on = link.got.index(b"166 1 %d 2 1 0" % MEMBER)
                answered = [i for i, t in enumerate(link.got) if t.startswith(answer)]
                self.assertEqual(len(answered), 1, link.got)
                self.assertGreater(answered[0], on)
                self.assertIn(b"212 1 0", link.got)
                self.assertEqual(self.account(), 100000 - 100)
                self.assertEqual(link.saw(b"167 "), [b"167 1 %d %d" % (MEMBER, left)])

    def test_a_member_who_stops_or_leaves_as_auto_play_takes_the_turn(self):
        # The member's 10 and 2 against the banker's 17: auto-play's hit to 17 pushes, a
        # standing 12 loses. The auto-play that took the turn plays it; a member gone stands.
        stack = s("c2", "c10", "hK", "d2", "s7", "h5")
        for leave, money in ((False, 100000), (True, 100000 - 100)):
            with self.subTest(leave=leave):
                self.make(stack=stack, bot_delay=0.2)
                member = Member(bet=None, insurance=0)
                link = self.join(member)
                link.put(auto_request())
                self.drain()
                if leave:
                    member.answer = lambda text, answer=member.answer, link=link: (
                        [self.table.inbox.put(("closed", link))] and [] if
                        text.startswith(b"207 ") else answer(text))
                else:
                    member.extra = {207: [auto_request(mode=0)]}
                self.table.play_round()
                self.drain()
                self.assertEqual(self.logged("ERROR"), [])
                self.assertIn("ACCOUNT 1 %d 1 %d" % (MEMBER, money), self.lines)


def parameters(sep=b" ", **tokens):
    """A room parameter text of 60 tokens: the lobby's default ones, those given (t8=b"1")
    instead."""
    words = (b"0 0 1 0 0 21 0 0 0 0 0 100 10000 0 0 30 0 0 R1" + b" 0" * 23 + b" 99 0" +
             b" 12 21 17 0 9 5" + b" 0" * 10).split(b" ")
    for name, word in tokens.items():
        words[int(name[1:])] = word
    return sep.join(words)


class LobbyFile(unittest.TestCase):
    """The room the house deals as the lobby's file gives it, read by the lobby's rules: where
    the lobby finds a value, or passes a line over, the house does the same."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def room(self, data, **options):
        path = os.path.join(self.folder.name, "lobby.ini")
        with open(path, "wb") as f:
            f.write(data)
        c = house.Config(**house.room_settings(path, **options))
        return (c.one_player, c.min_bet, c.max_bet, c.action_time, c.room)

    def test_the_room_is_read_as_the_lobby_reads_its_file(self):
        given = parameters(t8=b"1", t11=b"200", t12=b"3000", t15=b"15", t18=b"R7")
        room = (True, 200, 3000, 15, b"R7")
        default = (False, 100, 10000, 30, b"R1")
        expert = "高手區1".encode("cp950")
        cases = [  # what, the file, the room dealt
            ("the zone's own keys", b"[Lobby]\nRoom=R1\n[Room]\nParameter=" + given, room),
            ("no file's worth of keys", b"", default),
            ("tabs between tokens", b"[Room]\nParameter=" + parameters(
                b"\t", t11=b"200", t12=b"3000"), (False, 200, 3000, 30, b"R1")),
            ("a header without its ] is no line of the lobby's and ends no section",
             b"[Room]\n[Emotions\nParameter=" + given, room),
            ("what follows a header's ] is no matter", b"[Room] the room\nParameter=" + given,
             room),
            ("names in any ASCII case", b"[rOOM]\npARAMETER=" + given, room),
            ("only the first section of a name",
             b"[Room]\nPosition=4\n[Room]\nParameter=" + given, default),
            ("only the first entry of a key",
             b"[Room]\nParameter=" + given + b"\nParameter=" + parameters(), room),
            ("a key is all that stands before its =", b"[Room]\nParameter =" + given +
             b"\n Parameter=" + given, default),
            ("comments and lines starting with [ hold no key",
             b"[Room]\n;Parameter=" + parameters(t11=b"0") + b"\n[Parameter=" +
             parameters(t11=b"0") + b"\nParameter=" + given, room),
            ("lines end in CR LF", b"[Room]\r\nParameter=" + given + b"\r\n", room),
            ("one CR of a line's end is dropped, the next is the value's",
             b"[Room]\r\nParameter=" + b" ".join(given.split(b" ")[:19]) + b"\r\r\n",
             (True, 200, 3000, 15, b"R7\r")),
            ("a CR alone ends no line", b"[Room]\rParameter=" + given, default),
            ("the text ends at its first zero byte",
             b"[Room]\nParameter=" + given.replace(b" 3000 ", b"\0 3000 "),
             (True, 200, 10000, 30, b"R1")),
            ("the table keeps 4095 bytes of the text",
             b"[Room]\nParameter=" + b"9" * 4080 + given[1:], default),
            ("the kept text ends on a whole character (here before token 12)",
             b"[Room]\nParameter=" + b" ".join([b"0" * 4069] + [b"0"] * 10) +
             b" 100 \xa4\x40 5", default),
            ("numbers as the table client reads them", b"[Room]\nParameter=" + parameters(
                t8=b"01x", t11=b"+0200", t12=b"\x0b3000bets", t15=b"600s"),
             (True, 200, 3000, 600, b"R1")),
            ("a number beyond 32 bits", b"[Room]\nParameter=" + parameters(
                t12=b"99999999999999999999"), (False, 100, 2**31 - 1, 30, b"R1")),
            ("an action time out of 1 to 600 seconds", b"[Room]\nParameter=" + parameters(
                t15=b"601"), default),
            ("a text without the tokens", b"[Room]\nParameter=0 0 0\n", default),
            ("the default text names the lobby's room", b"[Lobby]\nRoom=" + expert,
             (False, 100, 10000, 30, expert)),
            ("an empty room is the default room", b"[Lobby]\nRoom=\n", default),
            ("a room's blank parts the default text as more tokens",
             b"[Lobby]\nRoom=A B\n", (False, 100, 10000, 30, b"A")),
            ("the room's name as far as the table keeps one", b"[Room]\nParameter=" +
             parameters(t18=b"\xa4\xa4" * 1000), (False, 100, 10000, 30, b"\xa4\xa4" * 511)),
        ]
        for what, data, dealt in cases:
            with self.subTest(what):
                self.assertEqual(self.room(data), dealt)

    def test_bets_the_house_cannot_deal_are_said_with_the_file_and_the_room(self):
        file_bets = b"[Room]\nParameter=" + parameters(t11=b"10000", t12=b"100", t18=b"R7")
        cases = [  # the file, the bets given, what is said
            (file_bets, {}, "room R7 has bets of 10000 to 100: a room's minimum bet must be 1 "
             "to its maximum"),
            (b"[Room]\nParameter=" + parameters(t11=b"0"), {},
             "room R1 has bets of 0 to 10000: a room's minimum bet must be 1 to its maximum"),
            (b"", {"max_bet": 50}, "room R1 has bets of 100 to 50 (the maximum from "
             "--max-bet): a room's minimum bet must be 1 to its maximum"),
            (file_bets, {"min_bet": 200}, "room R7 has bets of 200 to 100 (the minimum from "
             "--min-bet): a room's minimum bet must be 1 to its maximum"),
        ]
        path = os.path.join(self.folder.name, "lobby.ini")
        for data, given, said in cases:
            with self.subTest(said):
                with self.assertRaises(ValueError) as raised:
                    self.room(data, **given)
                self.assertEqual(str(raised.exception), path + ": " + said)
        # Both bets given override the file's, which is then no matter.
        self.assertEqual(self.room(file_bets, min_bet=5, max_bet=50)[1:3], (5, 50))


class Output(unittest.TestCase):
    """The server's lines on its standard output: a full output holds no one who says a line,
    the lines wait for it in order and those beyond the bound are counted; an output that
    refuses a write for good drops them quietly; the last words never wait."""

    def pipe(self, size=None):
        out, into = os.pipe()
        if size:
            fcntl.fcntl(into, fcntl.F_SETPIPE_SZ, size)
        self.addCleanup(os.close, out)
        self.addCleanup(os.close, into)
        return out, into

    def read_until(self, fd, end):
        """What fd brings up to and with the line end (fails after a generous while)."""
        data = b""
        while not data.endswith(end):
            self.assertTrue(select.select([fd], [], [], 20)[0], data[-200:])
            chunk = os.read(fd, 65536)
            self.assertTrue(chunk, data[-200:])
            data += chunk
        return data

    def test_lines_wait_in_order_for_a_full_output_and_those_beyond_the_bound_are_counted(self):
        out, into = self.pipe(4096)
        output = gameserver._Output(into)
        said = 2000
        with mock.patch.object(gameserver, "QUEUE_LIMIT", 50):
            for n in range(said):
                output.say("%04d %s" % (n, "x" * 95))
        # Read as it comes: runs of lines whole and in order, each note counting the lines left
        # out before the next run; the last lines said were left out, and their note comes once
        # the output has taken the rest, with no further line said.
        told, notes, data = 0, [], b""
        while told < said:
            self.assertTrue(select.select([out], [], [], 20)[0], (told, data[-200:]))
            data += os.read(out, 65536)
            *lines, data = data.split(b"\n")
            for line in lines:
                if line.startswith(b"DROPPED "):
                    notes.append(told)
                    told += int(line.split()[1])
                else:
                    self.assertEqual(line, b"%04d %s" % (told, b"x" * 95))
                    told += 1
        self.assertEqual(told, said)
        self.assertTrue(notes)
        self.assertGreaterEqual(notes[0], 50)  # the queue's bound, written before any drop
        output.say("after")
        self.assertEqual(data + self.read_until(out, b"after\n"), b"after\n")

    def test_an_output_that_refuses_a_write_drops_the_lines_quietly(self):
        def gone_reader():
            out, into = os.pipe()
            os.close(out)
            self.addCleanup(os.close, into)
            return into
        full = os.open("/dev/full", os.O_WRONLY)
        self.addCleanup(os.close, full)
        cases = [("the reader gone", gone_reader()), ("the descriptor closed", 999),
                 ("the disk full", full)]
        for what, fd in cases:
            with self.subTest(what):
                output = gameserver._Output(fd)
                output.say("lost")
                written = threading.Event()
                output.mark(written.set)  # called once the line before it has gone its way
                self.assertTrue(written.wait(20))
                self.assertTrue(output.gone)
                output.say("and this too")

    def test_the_last_words_are_written_as_far_as_the_output_takes_them_at_once(self):
        out, into = self.pipe(4096)
        output = gameserver._Output(into)
        output.last("EXIT")
        self.assertEqual(os.read(out, 100), b"EXIT\n")
        for what, own_lines in (("others' bytes", False), ("its own lines", True)):
            with self.subTest(what):
                out, into = self.pipe(4096)
                output = gameserver._Output(into)
                if own_lines:
                    for n in range(5000):
                        output.say("%04d" % n)
                else:
                    os.write(into, b"." * 4096)
                last = threading.Thread(target=output.last, args=("EXIT",), daemon=True)
                last.start()
                last.join(20)
                self.assertFalse(last.is_alive())
                os.set_blocking(out, False)
                data = os.read(out, 1 << 20)
                if own_lines:
                    # Whatever went out went in order, whole lines but perhaps the last.
                    lines = data.split(b"\n")[:-1]
                    self.assertEqual(lines, [b"%04d" % n for n in range(len(lines))])
                else:
                    self.assertEqual(data, b"." * 4096)
        # Room for less than the last words: a write of at most PIPE_BUF bytes goes in whole,
        # a larger one would wait for the rest.
        out, into = self.pipe(2 * 4096)
        os.write(into, b"." * 4096)
        output = gameserver._Output(into)
        last = threading.Thread(target=output.last, args=("x" * 10000,), daemon=True)
        last.start()
        last.join(20)
        self.assertFalse(last.is_alive())
        os.set_blocking(out, False)
        self.assertEqual(os.read(out, 1 << 20), b"." * 4096 + b"x" * 4096)


if __name__ == "__main__":
    unittest.main()
