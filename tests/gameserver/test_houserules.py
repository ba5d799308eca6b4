"""The house's rules: hand values, special hands, the banker's rule, the marks of the scoring
message, the shoe, the seat book against the table's worked examples, and the bots."""

import collections
import random
import unittest

import houserules as rules

# Cards by name: suit letter c/d/h/s and rank A, 2..10, J, Q, K.
RANKS = {"A": 1, "J": 11, "Q": 12, "K": 13}


def c(name):
    suit = "cdhs".index(name[0])
    return suit << 4 | (RANKS.get(name[1:]) or int(name[1:]))


def hand(*names):
    return [c(n) for n in names]


class HandValues(unittest.TestCase):
    def test_totals_and_best(self):
        cases = [
            (("cA", "dA", "h9"), (11, 21), 21),
            (("cA", "d6", "h10"), (17, 27), 17),
            (("cK", "dQ", "h2"), (22, 22), 22),
            (("cA", "hK"), (11, 21), 21),
            (("c5", "d6"), (11, 11), 11),
            ((), (0, 0), 0),
        ]
        for cards, both, best in cases:
            with self.subTest(cards=cards):
                self.assertEqual(rules.totals(hand(*cards)), both)
                self.assertEqual(rules.best_total(hand(*cards)), best)
        self.assertEqual(rules.totals([rules.FACE_DOWN, c("s10")]), (10, 10))

    def test_special_hands(self):
        cases = [  # cards, blackjack, classic (spades), sub-classic (hearts), 777, five cards
            (("sA", "sJ"), True, True, False, False, False),
            (("sJ", "sA"), True, True, False, False, False),
            (("sA", "sK"), True, False, False, False, False),
            (("hJ", "hA"), True, False, True, False, False),
            (("hA", "sJ"), True, False, False, False, False),
            (("cA", "dA"), False, False, False, False, False),
            (("cA", "c9"), False, False, False, False, False),
            (("c7", "d7", "s7"), False, False, False, True, False),
            (("c7", "d7", "s7", "h7"), False, False, False, False, False),
            (("c2", "d3", "h4", "s5", "c6"), False, False, False, False, True),
            (("cA", "dA", "hA", "sA", "c7"), False, False, False, False, True),
            (("cK", "d3", "h4", "s5", "c2"), False, False, False, False, False),
        ]
        for cards, bj, classic, sub, sevens, five in cases:
            h = hand(*cards)
            with self.subTest(cards=cards):
                self.assertEqual(rules.is_blackjack(h), bj)
                self.assertEqual(rules.is_classic_blackjack(h), classic)
                self.assertEqual(rules.is_subclassic_blackjack(h), sub)
                self.assertEqual(rules.is_triple_seven(h), sevens)
                self.assertEqual(rules.is_five_cards(h), five)

    def test_the_banker_stands_on_seventeen_soft_or_hard(self):
        for cards, draws in [(("c10", "d6"), True), (("c10", "d7"), False),
                             (("cA", "d6"), False), (("cA", "d5"), True),
                             (("c2", "d3", "hA", "sA"), False), (("c2", "d2", "hA", "sA"), True),
                             (("c10", "d6", "h5"), False)]:
            with self.subTest(cards=cards):
                self.assertEqual(rules.banker_draws(hand(*cards)), draws)

    def test_score_marks_as_the_client_draws_them(self):
        for player, banker, mark in [(25, 18, None), (0, 18, None), (999, 18, None),
                                     (-1, 18, None), (20, 19, 0), (19, 20, 1), (20, 20, 2),
                                     (101, 101, 2), (21, 101, 1), (101, 21, 0), (18, 0, 0)]:
            with self.subTest(player=player, banker=banker):
                self.assertEqual(rules.score_mark(player, banker), mark)


class TheShoe(unittest.TestCase):
    def test_holds_every_card_once_per_deck(self):
        shoe = rules.Shoe(6, random.Random(1))
        shoe.shuffle()
        self.assertEqual(shoe.remaining, 312)
        self.assertEqual(set(collections.Counter(shoe.cards).values()), {6})
        self.assertEqual(set(shoe.cards), set(rules.DECK))

    def test_the_same_seed_deals_the_same_shoe(self):
        a, b, other = (rules.Shoe(2, rules.new_rng(seed, "shoe")) for seed in (5, 5, 6))
        for s in (a, b, other):
            s.shuffle()
        self.assertEqual(a.cards, b.cards)
        self.assertNotEqual(a.cards, other.cards)

    def test_a_stack_comes_first_and_only_from_the_first_shoe(self):
        stack = [c("sA"), c("sJ"), c("sA")]
        shoe = rules.Shoe(2, random.Random(3), stack)
        shoe.shuffle()
        self.assertEqual([shoe.draw() for _ in range(3)], stack)
        self.assertEqual(shoe.remaining + 3, 104)
        self.assertEqual(collections.Counter(shoe.cards)[c("sA")], 0)
        shoe.shuffle()
        self.assertEqual(collections.Counter(shoe.cards)[c("sA")], 2)

    def test_bad_shoes_are_refused(self):
        for decks, stack in [(0, ()), (17, ()), (1, (0,)), (1, (14,)), (1, (64,)),
                             (1, (c("sA"), c("sA")))]:
            with self.subTest(decks=decks, stack=stack):
                with self.assertRaises(ValueError):
                    rules.Shoe(decks, random.Random(0), stack)

    def test_shuffle_point_and_an_empty_shoe(self):
        shoe = rules.Shoe(6, random.Random(0))
        self.assertTrue(shoe.needs_shuffle())
        shoe.shuffle()
        self.assertFalse(shoe.needs_shuffle())
        shoe.cards = shoe.cards[:78]  # the last quarter
        self.assertTrue(shoe.needs_shuffle())
        one = rules.Shoe(1, random.Random(0))
        one.cards = []
        one.draw()  # renewed, not an error
        self.assertEqual(one.remaining, 51)


class TheSeatBook(unittest.TestCase):
    """The table's worked examples, booked as the client books them."""

    def book(self, bet, caste=0):
        b = rules.SeatBook(caste)
        b.set_bet(bet)
        return b

    def test_worked_examples(self):
        def doubled_win(b):
            b.double_bet(0)
            b.pay_result(0, rules.WIN)

        def insured_banker_blackjack(b):
            b.set_insurance()
            b.pay_insurance()

        cases = [  # bet, caste, bookings, payout of group 0, insurance bet, balance
            (100, 0, doubled_win, 400, 0, 200),
            (100, 0, lambda b: b.surrender(), 50, 0, -50),
            (101, 0, insured_banker_blackjack, 0, 50, -1),
            (100, 0, lambda b: b.pay_hand(0, rules.FIVE_CARDS), 200, 0, 100),
            (100, 3, lambda b: b.pay_hand(0, rules.FIVE_CARDS), 250, 0, 150),
            (100, 0, lambda b: b.pay_hand(0, rules.THREE_SEVENS), 400, 0, 300),
            (100, 3, lambda b: b.pay_hand(0, rules.THREE_SEVENS), 550, 0, 450),
            (100, 0, lambda b: b.pay_hand(0, rules.CLASSIC), 600, 0, 500),
            (100, 3, lambda b: b.pay_hand(0, rules.CLASSIC), 850, 0, 750),
            (100, 0, lambda b: b.pay_hand(0, rules.SUBCLASSIC), 500, 0, 400),
            (100, 3, lambda b: b.pay_hand(0, rules.SUBCLASSIC), 700, 0, 600),
            (100, 0, lambda b: b.pay_hand(0, rules.INSTANT_BLACKJACK), 250, 0, 150),
            (100, 3, lambda b: b.pay_hand(0, rules.INSTANT_BLACKJACK), 300, 0, 200),
            (100, 0, lambda b: b.pay_result(0, rules.BLACKJACK_WIN), 250, 0, 150),
            (100, 3, lambda b: b.pay_result(0, rules.BLACKJACK_WIN), 300, 0, 200),
            (100, 0, lambda b: b.pay_result(0, rules.PUSH), 100, 0, 0),
            (100, 0, lambda b: b.pay_even_money(), 0, 0, 100),
            (100, 0, lambda b: None, 0, 0, -100),
        ]
        for bet, caste, booking, payout, insurance, balance in cases:
            b = self.book(bet, caste)
            booking(b)
            with self.subTest(bet=bet, caste=caste, payout=payout):
                self.assertEqual(b.payout[0], payout)
                self.assertEqual(b.insurance_bet, insurance)
                self.assertEqual(b.balance(), balance)
        insured = self.book(101)
        insured_banker_blackjack(insured)
        self.assertEqual(insured.insurance_payout, 150)

    def test_a_split_hand_books_apart(self):
        b = self.book(100)
        b.copy_split_bet()
        b.double_bet(1)
        b.pay_result(0, rules.PUSH)
        b.pay_result(1, rules.WIN)
        self.assertEqual((b.bet, b.payout, b.balance()), ([100, 200], [100, 400], 200))

    def test_nothing_is_booked_without_a_bet(self):
        b = self.book(0)
        for booking in (b.copy_split_bet, b.set_insurance, b.pay_even_money, b.surrender,
                        lambda: b.pay_hand(1, rules.CLASSIC), lambda: b.pay_result(1, rules.WIN),
                        lambda: b.double_bet(0)):
            booking()
        self.assertEqual((b.bet, b.payout, b.insurance_payout, b.balance()), ([0, 0], [0, 0], 0, 0))


class TheBots(unittest.TestCase):
    ALL = rules.CAN_HIT | rules.CAN_STAND | rules.CAN_DOUBLE | rules.CAN_SPLIT | rules.CAN_SURRENDER

    def test_basic_strategy(self):
        cases = [  # hand, banker's up card, offered, action
            (("c10", "d6"), "hA", ALL, rules.SURRENDER),
            (("c10", "d6"), "hA", ALL & ~rules.CAN_SURRENDER, rules.HIT),
            (("c8", "d8"), "h10", ALL & ~rules.CAN_SURRENDER, rules.SPLIT),
            (("cA", "dA"), "h6", ALL, rules.SPLIT),
            (("c5", "d5"), "h6", ALL, rules.DOUBLE),
            (("c10", "dK"), "h6", ALL, rules.STAND),
            (("c6", "d5"), "h10", ALL, rules.DOUBLE),
            (("c6", "d5"), "h10", ALL & ~rules.CAN_DOUBLE, rules.HIT),
            (("c10", "d2"), "h4", ALL, rules.STAND),
            (("c10", "d2"), "h3", ALL, rules.HIT),
            (("c10", "d3"), "h6", ALL, rules.STAND),
            (("cA", "d7"), "h9", ALL, rules.HIT),
            (("cA", "d7"), "h8", ALL, rules.STAND),
            (("cA", "d7"), "h5", ALL, rules.DOUBLE),
            (("c2", "d3", "h4", "s2"), "h10", rules.CAN_HIT | rules.CAN_STAND, rules.HIT),
            (("c10", "d2"), "h10", rules.CAN_STAND, rules.STAND),
        ]
        for cards, up, offered, action in cases:
            with self.subTest(cards=cards, up=up):
                self.assertEqual(rules.basic_action(hand(*cards), c(up), offered), action)

    def test_bets_stay_within_the_limits_and_the_money(self):
        rng = random.Random(2)
        for minimum, maximum, money in [(100, 10000, 50000), (100, 150, 50000), (100, 5000, 350),
                                        (100, 5000, 99), (1, 1, 1)]:
            for _ in range(50):
                bet = rules.bot_bet(rng, minimum, maximum, money)
                if money < minimum:
                    self.assertEqual(bet, 0)
                else:
                    self.assertTrue(minimum <= bet <= min(maximum, money), (bet, minimum))


ALL = TheBots.ALL


class TheAutoPlay(unittest.TestCase):
    def test_it_takes_a_rule_only_where_ticked_and_offered_and_else_stands_on_the_point(self):
        d, p, r = rules.AUTO_DOUBLE, rules.AUTO_SPLIT, rules.AUTO_SURRENDER
        no_hit = ALL & ~rules.CAN_HIT
        cases = [  # hand, banker's up card, ticked rules, offered, point, action
            (("c10", "d6"), "h9", {r}, ALL, 17, rules.SURRENDER),
            (("c10", "d6"), "hA", {r}, ALL, 17, rules.SURRENDER),
            (("c10", "d6"), "h8", {r}, ALL, 17, rules.HIT),
            (("c10", "d5"), "hK", {r}, ALL, 17, rules.SURRENDER),
            (("c10", "d5"), "h9", {r}, ALL, 17, rules.HIT),
            (("c10", "d5"), "hA", {r}, ALL, 17, rules.HIT),
            (("cA", "d5"), "h10", {r}, ALL, 17, rules.HIT),  # a soft 16
            (("c10", "d6"), "h10", {d, p}, ALL, 17, rules.HIT),
            (("c10", "d6"), "h10", {r}, ALL & ~rules.CAN_SURRENDER, 17, rules.HIT),
            (("c8", "d8"), "h10", {p, r}, ALL, 17, rules.SURRENDER),  # a hard 16 first
            (("c8", "d8"), "h10", {p}, ALL, 17, rules.SPLIT),
            (("cA", "dA"), "h6", {p}, ALL, 17, rules.SPLIT),
            (("c7", "d7"), "h6", {p}, ALL, 17, rules.HIT),
            (("c10", "dK"), "h6", {p}, ALL, 17, rules.STAND),  # tens are kept: a 20 stands
            (("cK", "dK"), "h6", {p, d, r}, ALL, 17, rules.STAND),
            (("c8", "d8"), "h6", {d, r}, ALL, 17, rules.HIT),
            (("c8", "d8"), "h6", {p}, ALL & ~rules.CAN_SPLIT, 17, rules.HIT),
            (("c6", "d5"), "h2", {d}, ALL, 17, rules.DOUBLE),
            (("c6", "d4"), "h9", {d}, ALL, 17, rules.DOUBLE),
            (("c5", "d5"), "h6", {d, p}, ALL, 17, rules.DOUBLE),  # fives are no pair to split
            (("c6", "d5"), "h10", {d}, ALL, 17, rules.HIT),
            (("c6", "d5"), "hA", {d}, ALL, 17, rules.HIT),
            (("c5", "d4"), "h6", {d}, ALL, 17, rules.HIT),
            (("c2", "d3", "h6"), "h6", {d}, ALL, 17, rules.HIT),  # 11 on three cards
            (("cA", "d9"), "h6", {d}, ALL, 21, rules.HIT),  # a soft 20
            (("c6", "d5"), "h6", {p, r}, ALL, 17, rules.HIT),
            (("c6", "d5"), "h6", {d}, ALL & ~rules.CAN_DOUBLE, 17, rules.HIT),
            (("c10", "d6"), "h6", set(), ALL, 17, rules.HIT),
            (("c10", "d7"), "h6", set(), ALL, 17, rules.STAND),
            (("c10", "d2"), "h6", set(), ALL, 12, rules.STAND),
            (("c10", "d2"), "h6", set(), ALL, 13, rules.HIT),
            (("c10", "d6"), "h6", set(), no_hit, 17, rules.STAND),
        ]
        for cards, up, ticked, offered, point, action in cases:
            options = [rule in ticked for rule in range(3)]
            auto = rules.AutoPlay(point, 5, 100, options, [1])
            with self.subTest(cards=cards, up=up, ticked=ticked, point=point):
                self.assertEqual(auto.action(hand(*cards), c(up), offered), action)

if __name__ == "__main__":
    unittest.main()
