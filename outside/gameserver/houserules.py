"""The rules of the house table: cards and the shoe, hand values, the banker's rule, the seat
books that settle every hand the way the table client books it, the simple players that fill
the other seats, and auto-play as a member sets it. Pure code: no sockets, no clock."""

import random
from typing import NamedTuple, Optional

# A card is suit << 4 | rank: rank 1 (ace) to 13 (king); suit 0 clubs, 1 diamonds, 2 hearts,
# 3 spades. -1 is a card shown face down.
FACE_DOWN = -1
DECK = tuple(suit << 4 | rank for suit in range(4) for rank in range(1, 14))
MAX_DECKS = 16  # the shoe counter shows up to 832 cards

ACE_OF_SPADES, JACK_OF_SPADES = 49, 59
ACE_OF_HEARTS, JACK_OF_HEARTS = 33, 43


def rank(card):
    return card & 0xF


def is_card(card):
    return card in DECK


def value(card):
    """A card's value for pairing: 1 for an ace, 10 for the ten and the faces."""
    r = rank(card)
    return 10 if r >= 10 else r


def totals(hand):
    """(hard, soft): the first ace counts 11 in the soft total, every other ace 1."""
    hard = soft = 0
    ace_seen = False
    for card in hand:
        r = rank(card)
        if r == 1:
            hard += 1
            soft += 1 if ace_seen else 11
            ace_seen = True
        elif 2 <= r <= 13:
            hard += min(r, 10)
            soft += min(r, 10)
    return hard, soft


def best_total(hand):
    hard, soft = totals(hand)
    return soft if soft <= 21 else hard


def is_soft(hand):
    hard, soft = totals(hand)
    return soft <= 21 and soft != hard


def is_bust(hand):
    return totals(hand)[0] > 21


def is_blackjack(hand):
    return len(hand) == 2 and sorted(value(c) for c in hand) == [1, 10]


def is_classic_blackjack(hand):
    """The ace and the jack of spades."""
    return is_blackjack(hand) and sorted(hand) == [ACE_OF_SPADES, JACK_OF_SPADES]


def is_subclassic_blackjack(hand):
    """The ace and the jack of hearts."""
    return is_blackjack(hand) and sorted(hand) == [ACE_OF_HEARTS, JACK_OF_HEARTS]


def is_triple_seven(hand):
    return len(hand) == 3 and all(rank(c) == 7 for c in hand)


def is_five_cards(hand):
    """Five cards not over 21: a special hand that is paid as it lands."""
    return len(hand) == 5 and not is_bust(hand)


def banker_draws(hand):
    """The banker stands on 17 and more (a soft 17 too) and draws on 16 and less."""
    return best_total(hand) < 17


def score_mark(player, banker):
    """How the table client marks a hand from the totals of the scoring message: 0 a win, 1 a
    loss, 2 a push, None no mark (0, 22..99, negative or 999). Totals of 101 and more stand
    for blackjacks; the banker's bust is sent as 0. The house settles with the same rule, so
    that the client's book and the house's account always agree."""
    if player <= 0 or 22 <= player <= 99 or player == 999:
        return None
    if banker >= 101 and player >= 101:
        return 2
    if banker > player:
        return 1
    if banker < player:
        return 0
    return 2


class Shoe:
    """Decks shuffled with a seeded generator. A stack of cards given for tests is dealt first
    from the first shoe."""

    def __init__(self, decks, rng, stack=()):
        if not 1 <= decks <= MAX_DECKS:
            raise ValueError("decks must be 1 to %d" % MAX_DECKS)
        for card in stack:
            if not is_card(card):
                raise ValueError("%r is not a card" % (card,))
            if stack.count(card) > decks:
                raise ValueError("card %d is stacked more often than the shoe holds it" % card)
        self.decks = decks
        self.rng = rng
        self.stack = list(stack)
        self.cards = []
        self.size = decks * len(DECK)

    @property
    def remaining(self):
        return len(self.cards)

    def needs_shuffle(self):
        """Before a round: the cut card has come out, or a round might not fit."""
        return len(self.cards) < max(self.size // 4, min(80, self.size))

    def shuffle(self):
        cards = list(DECK) * self.decks
        self.rng.shuffle(cards)
        # The stack goes on top, taken from the shoe so that every card stays once.
        for card in self.stack:
            cards.remove(card)
        self.cards = self.stack + cards
        self.stack = []

    def draw(self):
        """The top card; an empty shoe is renewed at once (a one-deck shoe may run out)."""
        if not self.cards:
            self.shuffle()
        return self.cards.pop(0)

    def take(self, wanted):
        """Takes these cards out of the shoe, each from as deep in it as it lies (so that a stack
        on top is dealt as stacked); None, and the shoe as it was, when one is not left."""
        taken = []
        for card in wanted:
            at = len(self.cards) - 1 - self.cards[::-1].index(card) if card in self.cards else -1
            if at < 0:
                self.cards += taken
                return None
            taken.append(self.cards.pop(at))
        return taken

    def put_back(self, cards):
        """Cards given back go under the shoe."""
        self.cards += list(cards)


# The special hands the house deals now and then: a seat's first two cards, then the cards its
# hits draw. Five cards end on a soft 21: 3, 2, then 2, 3 and an ace, hit at 5, 7 and 10.
SPECIAL_HANDS = {
    "sevens": ((7, 16 | 7), (32 | 7,)),
    "five": ((3, 16 | 2), (32 | 2, 48 | 3, 16 | 1)),
    "spades": ((ACE_OF_SPADES, JACK_OF_SPADES), ()),
    "hearts": ((ACE_OF_HEARTS, JACK_OF_HEARTS), ()),
    "jackpot": ((ACE_OF_SPADES, JACK_OF_SPADES), ()),  # and the table's jackpot with it
}


# Hand types of a special payout, results of a scored hand.
FIVE_CARDS, INSTANT_BLACKJACK, THREE_SEVENS, SUBCLASSIC, CLASSIC = 1, 2, 3, 4, 5
WIN, BLACKJACK_WIN, PUSH = 1, 2, 4


class SeatBook:
    """What one seat has put on the table and what it gets back this round, booked exactly as
    the table client books it: payouts include the stake; divisions by 2 round toward zero;
    a booking against a hand without a bet books nothing."""

    def __init__(self, caste=0):
        self.caste = caste
        self.bet = [0, 0]
        self.insurance_bet = 0
        self.payout = [0, 0]
        self.insurance_payout = 0

    def set_bet(self, amount):
        self.bet[0] = max(amount, 0)

    def copy_split_bet(self):
        if self.bet[0] >= 1:
            self.bet[1] = self.bet[0]

    def double_bet(self, group):
        if self.bet[group] >= 1:
            self.bet[group] *= 2

    def set_insurance(self):
        if self.bet[0] >= 1:
            self.insurance_bet = self.bet[0] // 2

    def pay_insurance(self):
        if self.bet[0] >= 1:
            self.insurance_payout = self.insurance_bet * 3

    def pay_even_money(self):
        if self.bet[0] >= 1:
            self.insurance_payout = self.bet[0] * 2

    def surrender(self):
        if self.bet[0] >= 1:
            self.payout[0] = self.bet[0] // 2

    def pay_hand(self, group, hand_type):
        bet = self.bet[group]
        if bet < 1:
            return
        c3 = self.caste == 3
        pay = {
            FIVE_CARDS: bet * 2 + (bet // 2 if c3 else 0),
            INSTANT_BLACKJACK: bet // 2 + bet * 2 + (bet // 2 if c3 else 0),
            THREE_SEVENS: bet * 4 + (bet // 2 + bet if c3 else 0),
            SUBCLASSIC: bet * 5 + (bet * 2 if c3 else 0),
            CLASSIC: bet * 6 + (bet // 2 + bet * 2 if c3 else 0),
        }[hand_type]
        self.payout[group] = pay

    def pay_result(self, group, result):
        bet = self.bet[group]
        if bet < 1:
            return
        if result == WIN:
            self.payout[group] = bet * 2
        elif result == BLACKJACK_WIN:
            self.payout[group] = bet * 3 if self.caste == 3 else bet // 2 + bet * 2
        elif result == PUSH:
            self.payout[group] = bet

    def won(self, group):
        """What a settled hand won beyond its stake (the chips the banker pays out)."""
        return self.payout[group] - self.bet[group]

    def staked(self):
        return sum(self.bet) + self.insurance_bet

    def balance(self):
        return sum(self.payout) + self.insurance_payout - self.staked()


# The actions a seat may be offered (the client's canDoFlag bits) and the action numbers of
# its requests.
CAN_HIT, CAN_DOUBLE, CAN_STAND, CAN_SPLIT, CAN_SURRENDER = 0x1, 0x2, 0x4, 0x8, 0x10
OFFER_INSURANCE, OFFER_EVEN_MONEY = 0x20, 0x40
HIT, STAND, DOUBLE, SPLIT, SURRENDER = 0, 1, 2, 3, 5
ACTION_FLAG = {HIT: CAN_HIT, STAND: CAN_STAND, DOUBLE: CAN_DOUBLE, SPLIT: CAN_SPLIT,
               SURRENDER: CAN_SURRENDER}


def _dealer(upcard):
    v = value(upcard)
    return 11 if v == 1 else v


def _pair_splits(pair_value, up):
    return {1: True, 8: True, 10: False, 5: False,
            2: 2 <= up <= 7, 3: 2 <= up <= 7, 7: 2 <= up <= 7,
            4: up in (5, 6), 6: 2 <= up <= 6,
            9: 2 <= up <= 9 and up != 7}[pair_value]


def basic_action(hand, upcard, offered):
    """Basic strategy for a hand against the banker's up card, within the offered actions."""
    up = _dealer(upcard)
    total = best_total(hand)
    soft = is_soft(hand)
    can = lambda flag: bool(offered & flag)  # noqa: E731
    if can(CAN_SURRENDER) and not soft and (total == 16 and up >= 9 or total == 15 and up == 10):
        return SURRENDER
    if can(CAN_SPLIT) and len(hand) == 2 and value(hand[0]) == value(hand[1]):
        if _pair_splits(value(hand[0]), up):
            return SPLIT
    if can(CAN_DOUBLE) and len(hand) == 2:
        if not soft and (total == 11 and up <= 10 or total == 10 and up <= 9
                         or total == 9 and 3 <= up <= 6):
            return DOUBLE
        if soft and (total in (13, 14) and up in (5, 6) or total in (15, 16) and 4 <= up <= 6
                     or total in (17, 18) and 3 <= up <= 6):
            return DOUBLE
    if soft:
        hit = total <= 17 or total == 18 and up >= 9
    else:
        hit = total <= 11 or total == 12 and up not in (4, 5, 6) or total <= 16 and up >= 7
    return HIT if hit and can(CAN_HIT) else STAND


# Auto-play: the rule boxes of the auto-play dialog, in the order the request carries them, and
# the ranges of its settings.
AUTO_DOUBLE, AUTO_SPLIT, AUTO_SURRENDER = range(3)
AUTO_POINTS = range(1, 22)
AUTO_COUNTS = range(1, 1000)

# What the member reads on the table's board: the dialog's own names for its settings, and how
# a refused request and an early end begin.
RULE_BOXES = ("加倍", "分牌", "投降")
NOT_STARTED = "代打未開始："
STOPPED = "代打已停止："


class Reason(NamedTuple):
    """Why the house refuses an auto-play request or ends auto-play: the words of its log, and
    those the member reads on the table's board (None: the table's own line says enough)."""

    log: str
    member: Optional[str] = None


def auto_settings_fault(point, count, options, switches, bets):
    """Why the settings of an auto-play request cannot be kept, or None: the point 1 to 21,
    the count 1 to 999, each rule box and seat switch 0 or 1, no bet below 0."""
    if point not in AUTO_POINTS:
        return Reason("auto-play settings out of range: point %d, not 1 to 21" % point,
                      NOT_STARTED + "停牌點數 %d 不在 1 至 21 之間。" % point)
    if count not in AUTO_COUNTS:
        return Reason("auto-play settings out of range: count %d, not 1 to 999" % count,
                      NOT_STARTED + "代打局數 %d 不在 1 至 999 之間。" % count)
    for rule, flag in enumerate(options):
        if flag not in (0, 1):
            return Reason("auto-play switches not 0 or 1: rule box %d is %d" % (rule, flag),
                          NOT_STARTED + "「%s」的勾選值 %d 不是 0 或 1。" % (RULE_BOXES[rule], flag))
    for box, flag in enumerate(switches):
        if flag not in (0, 1):
            return Reason("auto-play switches not 0 or 1: seat switch %d is %d" % (box, flag),
                          NOT_STARTED + "第 %d 門的開關值 %d 不是 0 或 1。" % (box + 1, flag))
    for box, bet in enumerate(bets):
        if bet < 0:
            return Reason("auto-play bets below 0: box %d holds %d" % (box, bet),
                          NOT_STARTED + "第 %d 門的押注 %d 小於 0。" % (box + 1, bet))
    return None


def auto_limits_fault(money, minimum, maximum):
    """Why the money of an auto-play request is no bet of this table, or None."""
    if minimum <= money <= maximum:
        return None
    return Reason("auto-play money outside the table's limits: %d, not %d to %d"
                  % (money, minimum, maximum),
                  NOT_STARTED + "每局押注 %d 不在本桌限額 %d 至 %d 之間。" % (money, minimum, maximum))


def auto_boxes(seat, boxes, bets, switches):
    """The boxes auto-play bets on, of the member's own boxes. A member with one box bets it.
    On a one-player table the member owns the four: auto-play bets those that hold a bet in the
    request (the chips laid in this betting time), else those the seat switches name (the
    boxes of the member's last bets), else the member's own seat."""
    if len(boxes) == 1:
        return list(boxes)
    return ([b for b in boxes if bets[b] > 0] or [b for b in boxes if switches[b]] or [seat])


class AutoPlay:
    """Auto-play as the member set it: each round it bets the money on each of its boxes, for
    count rounds; it stands on the point, and doubles, splits or surrenders only where that
    rule is ticked."""

    def __init__(self, point, count, money, options, boxes):
        self.point = point
        self.rounds = count  # rounds left to bet in
        self.money = money
        self.options = tuple(bool(o) for o in options)
        self.boxes = tuple(boxes)
        self.betting = False  # it bet in the round under way

    def round_total(self):
        return self.money * len(self.boxes)

    def covers(self, money):
        """Whether money pays a round's bets."""
        return money >= self.round_total()

    def money_fault(self, money, begins):
        """Why money does not pay a round's bets, or None; the member's words begin so."""
        if self.covers(money):
            return None
        boxes, total = len(self.boxes), self.round_total()
        times = "" if boxes == 1 else " × %d 門 = %d" % (boxes, total)
        return Reason("auto-play bets beyond the member's money: %d on %d box(es), %d against %d"
                      % (self.money, boxes, total, money),
                      begins + "您的籌碼 %d 不足每局押注 %d%s。" % (money, self.money, times))

    def bets(self):
        """The round's bets, box -> bet; the round is one of auto-play's from now on."""
        self.betting = True
        return {box: self.money for box in self.boxes}

    def round_over(self, money):
        """A round ended: one it bet in counts down. Why auto-play ends now, or None while it
        goes on: its rounds are played, or the member's money no longer covers the next round's
        bets."""
        if self.betting:
            self.rounds -= 1
            self.betting = False
        if self.rounds <= 0:
            return Reason("auto-play has played its rounds")
        return self.money_fault(money, STOPPED)

    def action(self, hand, upcard, offered):
        """Surrenders a hard 16 against a 9, 10 or ace, or a hard 15 against a 10; splits aces
        and eights; doubles a hard 10 or 11 on two cards against a 2 to 9; each where its rule
        is ticked and the action offered. Otherwise hits below the point, as far as a hit is
        offered, and stands."""
        up = _dealer(upcard)
        total = best_total(hand)
        hard = not is_soft(hand)
        two = len(hand) == 2
        takes = lambda rule, flag: self.options[rule] and bool(offered & flag)  # noqa: E731
        if (takes(AUTO_SURRENDER, CAN_SURRENDER) and two and hard
                and (total == 16 and up >= 9 or total == 15 and up == 10)):
            return SURRENDER
        if (takes(AUTO_SPLIT, CAN_SPLIT) and two and value(hand[0]) == value(hand[1])
                and value(hand[0]) in (1, 8)):
            return SPLIT
        if takes(AUTO_DOUBLE, CAN_DOUBLE) and two and hard and total in (10, 11) and up <= 9:
            return DOUBLE
        return HIT if total < self.point and offered & CAN_HIT else STAND


def bot_bet(rng, minimum, maximum, money):
    """A bet of one to five times the minimum, within the maximum and the bot's money; 0 when
    the bot cannot afford the minimum."""
    top = min(maximum, money, minimum * 5)
    if top < minimum:
        return 0
    return rng.randint(minimum, top) // minimum * minimum


def bot_takes_insurance(hand, even_money):
    """The bots' habit: even money always, insurance only to protect a twenty."""
    return even_money or best_total(hand) == 20


def new_rng(seed, stream):
    """Independent generators for the shoe and the bots, both from the one seed."""
    return random.Random("%d/%s" % (seed, stream))
