"""The house mode of the game-server stand-in: one blackjack table that deals real rounds to
the table clients that join it, with simple players on the other seats. Every text a client
sends is checked and logged as accepted or refused. See README.md."""

import argparse
import os
import queue
import re
import socket
import threading
import time
import traceback

import gameserver
import houserules as rules
import qnvframe

# Server phases, as the client numbers them.
WAITJOIN, SHUFFLING, BETTING, DEALING = 0, 1, 2, 3
QUERING_INSUR, QUERING_INSUR2, PLAYING, PLAYING_BANKER, SCORING = 5, 6, 9, 10, 11

# Banker actions.
SHOWCOVER, BANKER_HIT, BANKER_STAND, BANKER_INSUR, BANKER_FINISH, BANKER_MYTURN = 0, 1, 2, 4, 5, 6

# SC_PLAYINFO's parts, and the marks of its seat status: reserved (with the count the
# reservation shows, as SC_RESERVE's) and auto-play.
PLAYINFO_STATUS, PLAYINFO_SHOENUM, PLAYINFO_MONEYIO, PLAYINFO_DEALCARDS, PLAYINFO_CHIP = range(5)
STATUS_RESERVED, STATUS_AUTO, RESERVE_COUNT = 1, 2, 300

# The answers to CS_INSUR_RESULT and the kinds of SC_INSUR_ANIMA.
INSURANCE_REPLY, EVEN_MONEY_REPLY = 229, 231
INSURANCE_KIND, EVEN_MONEY_KIND = 229, 230
COMMAND_INSURANCE, COMMAND_EVEN_MONEY = 4, 6

# The clients answer the scores only after their win/lose display: each hand's result in
# turn (up to eight, about 1.5 s each) and then the cards collected, some 15 s at most. Its
# wait is this many times the longest wait for another acknowledgement.
SCORE_WAIT_FACTOR = 3

# Acknowledgements the clients send at the end of an animation: id -> number of fields.
ACK_FIELDS = {118: 1, 121: 0, 158: 0, 200: 1, 211: 1, 213: 1, 215: 1, 217: 1, 219: 1,
              221: 1, 223: 1, 233: 2, 242: 1}

BOT_NAMES = (b"Bob", b"Carol", b"Dave")
BOT_SEATS = (2, 3, 0)       # where bots sit, in order
MEMBER_SEATS = (1, 0, 2, 3)  # where a member is seated, by preference
BOT_FREEID = 1002
MAX_TEXT = 255               # chat and bubble texts
MAX_NAME = 40                # bytes of a nickname, as the lobby's record holds it
MAX_LINKS = 16
JACKPOT_POOL = 1000000       # the pool never shows less
MAX_JACKPOT = 2**31 - JACKPOT_POOL - 1  # the pool with the win stays within 32 bits
MAX_ACTION_TIME = 600        # seconds of a bet or a turn
MAX_CASTE = 3
AUTO_UNREADABLE = "代打要求的格式不正確。"  # told for an auto-play request that is no request
INT = re.compile(rb"-?[0-9]{1,10}")


class Refused(Exception):
    """A text the table does not take: the reason goes to the log; with close its link goes
    too; a notice is told its sender on the table's board."""

    def __init__(self, reason, close=False, notice=None):
        super().__init__(reason)
        self.close = close
        self.notice = notice

    @classmethod
    def auto(cls, reason):
        """An auto-play request refused for a rules.Reason."""
        return cls(reason.log, notice=reason.member)


def numbers(rest, count):
    """Exactly count decimal fields, each separated by one blank, within 32 bits."""
    words = rest.split(b" ") if rest else []
    if len(words) != count:
        raise Refused("%d fields, %d expected" % (len(words), count))
    out = []
    for w in words:
        if not INT.fullmatch(w) or not -2**31 <= int(w) < 2**31:
            raise Refused("field %s is not a number" % gameserver.show(w))
        out.append(int(w))
    return out


def card_list(cards):
    return b"".join(b" %d" % c for c in cards)


def groups_text(groups):
    """Four hand groups, each a count and its cards (groups 2 and 3 are never played)."""
    groups = list(groups) + [[]] * (4 - len(groups))
    return b"".join(b" %d%s" % (len(g), card_list(g)) for g in groups)


class Config:
    """The table's rules and timing; the command line fills it."""

    def __init__(self, **values):
        self.min_bet = 100
        self.max_bet = 10000
        self.action_time = 30   # seconds the clients show for a bet or a turn
        self.one_player = False
        self.room = b"R1"
        self.table_name = b"Table 1"
        self.decks = 6
        self.bots = 2
        self.seed = 0
        self.stack = ()
        self.member_money = 100000
        self.member_caste = 0
        self.bot_money = 50000
        self.ack_timeout = 15.0   # the longest wait for an animation's acknowledgement
        self.grace = 2.0          # added to the clients' own countdowns
        self.insurance_time = 5   # the clients' insurance countdown
        self.pause = 2.0          # between the banker's cards and between rounds
        self.bot_delay = 0.8
        self.rounds = 0           # 0: deal for ever
        self.hold = False         # each round after the first waits for a go (tests)
        self.special_rate = 0.1   # the chance that a round deals one seat a special hand
        self.specials = ()        # the special hands of the first rounds ("none": a plain one)
        self.jackpot = 0          # what a jackpot hand wins; 0: the table has no jackpot
        self.busy = 0.5           # the chance that the banker's last messages go in one write
        for name, v in values.items():
            if not hasattr(self, name):
                raise TypeError("no setting %s" % name)
            setattr(self, name, v)
        if not 1 <= self.min_bet <= self.max_bet:
            raise ValueError("bets must satisfy 1 <= minimum <= maximum")
        if not 1 <= self.action_time <= MAX_ACTION_TIME:
            raise ValueError("the action time must be 1 to %d seconds" % MAX_ACTION_TIME)
        if not 0 <= self.bots <= len(BOT_NAMES):
            raise ValueError("bots must be 0 to %d" % len(BOT_NAMES))
        if not 0 <= self.member_caste <= MAX_CASTE:
            raise ValueError("a caste is 0 to %d" % MAX_CASTE)
        if not 0 <= self.special_rate <= 1 or not 0 <= self.busy <= 1:
            raise ValueError("a rate is 0 to 1")
        for kind in self.specials:
            if kind != "none" and kind not in rules.SPECIAL_HANDS:
                raise ValueError("no special hand %r" % kind)
            if kind == "jackpot" and not self.jackpot:
                raise ValueError("a jackpot hand needs the table's jackpot")
        if not 0 <= self.jackpot <= MAX_JACKPOT:
            raise ValueError("the jackpot is 0 to %d" % MAX_JACKPOT)


class Player:
    def __init__(self, freeid, name, money, caste=0, bot=False, face=3):
        self.freeid = freeid
        self.name = name
        self.money = money
        self.caste = caste
        self.bot = bot
        self.face = face
        self.client = None
        self.seat = None
        self.leaving = False   # left during a round: unseated when it ends
        self.reserved = False  # sits out until the reservation is cancelled
        self.auto = None       # auto-play settings while the server plays for the member


class Client:
    """One table client on a link: who it is and which acknowledgements it owes."""

    def __init__(self, link, freeid, name):
        self.link = link
        self.cid = link.cid
        self.freeid = freeid
        self.name = name
        self.player = None
        self.ready = False     # SC_PLAYERTYPE sent: it takes round messages
        self.in_round = False  # it saw the round start: it is sent the round and owes its acks
        self.late = False      # it arrived in the round: it missed the round's own bookings
        self.owed = []         # (id, fields) awaited now
        self.overdue = []      # awaited before, given up on; still taken when they come


class SeatHand:
    """A seat's hands in the round: group 0, and group 1 after a split."""

    def __init__(self, owner, caste):
        self.owner = owner
        self.groups = [[], []]
        self.done = [False, False]
        self.settled = [False, False]  # paid during the round: scored as 999
        self.rigged = []  # the cards group 0's next hits draw (a special hand dealt)
        self.jackpot = 0  # won with this hand's deal
        self.doubled = [False, False]
        self.split = False
        self.book = rules.SeatBook(caste)


class Question:
    """A question put to one seat (a turn or insurance), answered by its owner's client."""

    def __init__(self, seat, owner, offered, group=0):
        self.seat = seat
        self.group = group
        self.owner = owner
        self.offered = offered
        self.answer = None


class Table:
    def __init__(self, config, log=gameserver.say):
        self.config = config
        self.log = log
        self.inbox = queue.Queue(maxsize=4096)
        self.clients = {}  # link -> Client
        self.players = {}  # freeid -> Player, kept after leaving (the account)
        self.seats = [None] * 4
        self.shoe = rules.Shoe(config.decks, rules.new_rng(config.seed, "shoe"), config.stack)
        self.bot_rng = rules.new_rng(config.seed, "bots")
        self.special_rng = rules.new_rng(config.seed, "specials")
        self.busy_rng = rules.new_rng(config.seed, "busy")
        self.jackpot_pool = JACKPOT_POOL + config.jackpot
        self.jackpot_win = None  # (freeid, amount, seat) of the round's jackpot
        self.round_no = 0
        self.phase = WAITJOIN
        self.in_round = False
        self.hands = {}
        self.banker = []
        self.hole_shown = False        # the banker's second card turned
        self.insurance_settled = False  # the insurance stakes left the felt
        self.bets = None     # seat -> bet while bets are taken; None: not decided yet
        self.bettors = {}    # seat -> the player who bets it
        self.question = None
        self.turn = None
        self.rounds_let = 1  # with config.hold: the rounds let go so far
        self.held_told = 0   # the last round after which the table said it is held
        if not config.one_player:
            for i in range(config.bots):
                bot = Player(BOT_FREEID + i, BOT_NAMES[i], config.bot_money, bot=True, face=4 + i)
                self.players[bot.freeid] = bot
                self.take_seat(bot, BOT_SEATS[i])

    # Sending.

    def send(self, client, text):
        client.link.send(b"103 " + text)

    def broadcast(self, text, but=None):
        for c in list(self.clients.values()):
            if c.ready and c is not but:
                self.send(c, text)

    def send_round(self, text):
        for c in list(self.clients.values()):
            if c.in_round:
                self.send(c, text)

    def send_round_together(self, texts):
        """Several messages in one write to each client of the round."""
        for c in list(self.clients.values()):
            if c.in_round:
                c.link.send_many([b"103 " + t for t in texts])

    def owe(self, ack, *fields):
        for c in self.clients.values():
            if c.in_round:
                c.owed.append((ack, fields))

    def owe_own_seat(self, ack):
        for c in self.clients.values():
            if c.in_round:
                c.owed.append((ack, (self.own_seat(c),)))

    # Waiting: every wait handles what arrives meanwhile, and every wait ends.

    def pump(self, timeout):
        try:
            event = self.inbox.get(timeout=max(timeout, 0))
        except queue.Empty:
            return
        kind, link = event[0], event[1]
        if kind == "open":
            self.open(link, event[2])
        elif kind == "msg":
            client = self.clients.get(link)
            if client is not None:
                self.on_payload(client, event[2])
        elif kind == "closed":
            client = self.clients.get(link)
            if client is not None:
                self.drop(client)
        elif kind == "go":
            self.rounds_let += 1
            self.log("GO", self.rounds_let)

    def go(self):
        """Lets the next round begin (from any thread)."""
        self.inbox.put(("go", None))

    def wait(self, done, seconds):
        deadline = time.monotonic() + seconds
        while not done():
            left = deadline - time.monotonic()
            if left <= 0:
                return done()
            self.pump(left)
        return True

    def pause(self, seconds):
        self.wait(lambda: False, seconds)

    def settle(self, seconds=None):
        """Waits until every client in the round has sent what it owes, or the time is up."""
        seconds = self.config.ack_timeout if seconds is None else seconds
        if self.wait(lambda: not any(c.owed for c in self.clients.values()), seconds):
            return True
        for c in self.clients.values():
            if c.owed:
                for ack, fields in c.owed:
                    self.log("TIMEOUT", c.cid, "ack", ack, *fields)
                c.overdue = (c.overdue + c.owed)[-32:]
                c.owed = []
        return False

    # Seats and players.

    def owner(self, seat):
        return self.seats[2] if self.config.one_player else self.seats[seat]

    def own_seat(self, client):
        p = client.player
        return p.seat if p is not None and p.seat is not None else -1

    def seat_list(self):
        text = b"205 %d 0 %d" % (self.phase, 1 if self.config.one_player else 4)
        for p in self.seats:
            text += b" 1 %d" % p.freeid if p else b" 0 0"
        return text

    def take_seat(self, player, seat):
        self.seats[seat] = player
        player.seat = seat
        self.log("SEAT", player.freeid, seat)

    def free_seat(self, player):
        if player.seat is not None:
            self.log("UNSEAT", player.freeid, player.seat)
            self.seats[player.seat] = None
            player.seat = None
        player.leaving = False

    def present(self):
        return [p for p in self.players.values() if p.bot or p.client is not None]

    def staked(self, player):
        return sum(h.book.staked() for h in self.hands.values() if h.owner is player)

    def available(self, player):
        return player.money - self.staked(player)

    def server_info(self):
        c = self.config
        return b"131 0 %d %d %d %s %s 0 0 0 0 %d %d 0" % (
            c.min_bet, c.max_bet, c.action_time, c.table_name.replace(b" ", b"\x03"), c.room,
            1 if c.one_player else 4, 1 if c.jackpot else 0)

    # Links coming and going.

    def open(self, link, join_text):
        words = (join_text or b"").split(b" ")
        freeid = int(words[2]) if len(words) > 3 and INT.fullmatch(words[2]) else 0
        name = words[3] if len(words) > 3 else b""
        try:
            name.decode("cp950")
            ok = 0 < freeid < 2**31 and 0 < len(name) <= MAX_NAME
        except UnicodeDecodeError:
            ok = False
        if not ok:
            self.log("REFUSED", link.cid, "(not a member's join)",
                     gameserver.show(join_text or b""))
            link.close()
            return
        self.clients[link] = Client(link, freeid, name)

    def drop(self, client):
        client.link.close()
        del self.clients[client.link]
        p = client.player
        if p is None:
            return
        p.client = None
        p.auto = None
        p.reserved = False
        self.broadcast(b"141 %d 0 0" % p.freeid)
        if self.bets is not None:
            for seat, bet in self.bets.items():
                if bet is None and self.bettors.get(seat) is p:
                    self.bets[seat] = 0
        if p.seat is None:
            return
        betting = self.bets and any(self.bets.get(s) for s in self.own_boxes(p))
        if betting or any(h.owner is p for h in self.hands.values()):
            p.leaving = True
        else:
            self.free_seat(p)
            self.broadcast(self.seat_list())

    # What the clients send.

    def on_payload(self, client, payload):
        if payload in (b"105 ", b"105"):  # the library leaves the session
            self.log("ACCEPTED", client.cid, gameserver.show(payload))
            self.drop(client)
            return
        game = payload.startswith(b"103 ")
        text = payload[4:] if game else payload
        try:
            if not game:
                raise Refused("not a game message")
            word, _, rest = text.partition(b" ")
            if not word.isdigit() or len(word) > 4:
                raise Refused("no message id")
            msg_id = int(word)
            if client.player is None and msg_id not in (105, 127):
                raise Refused("not logged in")
            handler = self.HANDLERS.get(msg_id)
            if handler is None:
                raise Refused("unknown message")
            handler(self, client, msg_id, rest)
        except Refused as e:
            self.log("REFUSED", client.cid, "(%s)" % e, gameserver.show(text))
            if e.close and client.link in self.clients:
                self.drop(client)
            return
        except Exception:  # a fault of ours must not end the table
            self.log("REFUSED", client.cid, "(error)", gameserver.show(text))
            self.log("ERROR", traceback.format_exc().replace("\n", " | "))
            return
        self.log("ACCEPTED", client.cid, gameserver.show(text))

    def on_login(self, client, msg_id, rest):
        zero, _, identity = rest.partition(b" ")
        if client.player is not None:
            raise Refused("already logged in")
        if zero != b"0" or not identity:
            raise Refused("not a login")
        if identity.split(b" ")[0] != b"%d" % client.freeid:
            raise Refused("the identity is not the joined member's", close=True)
        p = self.players.get(client.freeid)
        if p is not None and (p.bot or p.client is not None):
            raise Refused("already at the table", close=True)
        if p is None:
            p = Player(client.freeid, client.name, self.config.member_money,
                       self.config.member_caste)
            self.players[p.freeid] = p
        p.client = client
        p.leaving = False
        client.player = p
        self.send(client, b"142 0 0")
        client.ready = True
        self.send(client, self.server_info())
        if self.config.jackpot:
            self.send(client, b"185 %d" % self.jackpot_pool)
        present = self.present()
        self.send(client, b"139 %d" % len(present) +
                  b"".join(b" %d %s 0" % (q.freeid, q.name) for q in present))
        # Everyone hears of the arrival, the member too: the table enables its exit button on it.
        self.broadcast(b"140 %d %s 0 0" % (p.freeid, p.name))
        if p.seat is None:
            order = (2,) if self.config.one_player else MEMBER_SEATS
            free = [s for s in order if self.seats[s] is None]
            if free:
                self.take_seat(p, free[0])
        self.broadcast(self.seat_list())
        if self.in_round:
            self.join_round(client)
        else:
            self.tell_marks(client)
            self.tell_shoe(client)

    def join_round(self, client):
        """A member who arrives while a round runs is told the round as it stands and is one of
        its clients from now on, so that its end books for that member as for everyone else.
        The records come first: the round's start (133) reads each seat's caste from them."""
        for q in self.present():
            self.send_record(client, q)
        self.send(client, b"133")
        for text in self.play_info():
            self.send(client, text)
        client.in_round = client.late = True

    def tell_marks(self, client):
        """A member who sits down between rounds is told the other seats' reservations and
        auto-play as the seat messages carry them: SC_RESERVE's reservation, and SC_AUTO's
        state without a line on the board (a failed request that leaves it on)."""
        for p in self.seats:
            if p is None or p is client.player:
                continue
            if p.reserved:
                self.send(client, b"256 1 %d %d 1 1" % (p.freeid, p.seat))
            if p.auto:
                self.send(client, b"166 %d %d 1 2 1" % (p.seat, p.freeid))

    def tell_shoe(self, client):
        """A member who sits down between rounds is told the cards left in the shoe, which the
        others' tables show since its shuffle: SC_PLAYINFO's part of the shoe, as the round's
        state tells it. Before the first shuffle no table shows a shoe."""
        if self.round_no:
            self.send(client, self.shoe_info(hidden=False))

    def shoe_info(self, hidden):
        """SC_PLAYINFO's part of the shoe: the cards left, and whether the table hides their
        count (1: as the tables do while they shuffle)."""
        return b"257 %d %d %d %d" % (PLAYINFO_SHOENUM, self.phase, self.shoe.remaining,
                                     1 if hidden else 0)

    def play_info(self):
        """SC_PLAYINFO's five parts: the seats' marks, the shoe, the money book, the cards on
        the table (the banker's second face down until turned) and the chips on the felt."""
        status, money, cards, insurance, chips = [], [], b"", [], []
        for seat in range(4):
            p = self.seats[seat]
            status.append((STATUS_RESERVED, RESERVE_COUNT) if p and p.reserved else
                          (STATUS_AUTO, 0) if p and p.auto else (0, 0))
            hand = self.hands.get(seat)
            if hand is None:  # no cards: in betting the bet taken so far, else nothing
                bet = (self.bets or {}).get(seat) or 0
                money.append((bet, 0, 0, 0, 0, 0, 0, 0))
                cards += b" 0 0"
                insurance.append(0)
                chips += [bet, 0]
                continue
            book = hand.book
            felt = [book.bet[g] if self.on_felt(hand, g) else 0 for g in range(2)]
            money.append((book.bet[0], 0 if felt[0] else 1, book.bet[1], 0 if felt[1] else 1,
                          book.insurance_bet, book.payout[0], book.payout[1],
                          book.insurance_payout))
            cards += b"".join(b" %d%s" % (len(g), card_list(g)) for g in hand.groups[:2])
            insurance.append(0 if self.insurance_settled else book.insurance_bet)
            chips += felt
        banker = list(self.banker)
        if not self.hole_shown:
            banker[1:] = [rules.FACE_DOWN] * (len(banker) > 1)
        head = b"257 %d %d"
        return [
            head % (PLAYINFO_STATUS, self.phase) + card_list(v for pair in status for v in pair),
            self.shoe_info(hidden=self.phase == SHUFFLING),
            head % (PLAYINFO_MONEYIO, self.phase) + card_list(v for seat in money for v in seat),
            head % (PLAYINFO_DEALCARDS, self.phase) + cards + b" %d%s" % (
                len(banker), card_list(banker)),
            head % (PLAYINFO_CHIP, self.phase) + card_list(insurance + chips),
        ]

    @staticmethod
    def on_felt(hand, group):
        """Whether a hand's stake still lies on the felt: not paid during the round (an
        instant win, even money, surrender, a special hand) and not lost to a bust."""
        cards = hand.groups[group]
        return bool(cards) and not hand.settled[group] and not rules.is_bust(cards)

    def on_record_query(self, client, msg_id, rest):
        freeid, twenty = numbers(rest, 2)
        p = self.players.get(freeid)
        if twenty != 20 or p is None or p not in self.present():
            raise Refused("no such player")
        self.send_record(client, p)

    def send_record(self, client, p):
        self.send(client, b"144 %d 1 5 %s %d 0 %d 0" % (p.freeid, p.name, p.face, p.freeid))
        self.send(client, b"145 %d 0 18 %d" % (p.freeid, p.money) + b" 0" * 14 +
                  b" %d 0 0" % p.caste)

    def on_nothing(self, client, msg_id, rest):
        numbers(rest, 0)

    def on_tone(self, client, msg_id, rest):
        (tone,) = numbers(rest, 1)
        if not 0 <= tone <= 3:
            raise Refused("tone out of range")

    def on_close_request(self, client, msg_id, rest):
        numbers(rest, 0)
        self.drop(client)

    def on_chat(self, client, msg_id, rest):
        if not rest or len(rest) > MAX_TEXT:
            raise Refused("chat text length")
        self.broadcast(b"149 %d %s" % (client.freeid, rest))

    def on_emotion(self, client, msg_id, rest):
        words = rest.split(b" ", 2)
        if len(words) != 3 or len(words[2]) > MAX_TEXT:
            raise Refused("emotion fields")
        freeid, number = numbers(b" ".join(words[:2]), 2)
        if freeid != client.freeid or not 0 <= number <= 13:
            raise Refused("emotion of another or out of range")
        if client.player.seat is None:
            raise Refused("not seated")
        self.broadcast(b"179 %d %d %s" % (freeid, number, words[2]), but=client)

    def on_effect(self, client, msg_id, rest):
        freeid, item = numbers(rest, 2)
        if freeid != client.freeid or not 0 <= item <= 6:
            raise Refused("effect of another or out of range")
        if client.player.seat is None:
            raise Refused("not seated")
        self.broadcast(b"175 %d %d" % (freeid, item), but=client)

    def on_seat_select(self, client, msg_id, rest):
        seat, freeid = numbers(rest, 2)
        p = client.player
        if freeid != p.freeid or not 0 <= seat <= 3 or self.config.one_player:
            raise Refused("no such seat")
        if p.seat is not None:
            raise Refused("already seated")
        if self.seats[seat] is not None:
            raise Refused("seat taken")
        self.take_seat(p, seat)
        self.broadcast(self.seat_list())

    def on_reserve(self, client, msg_id, rest):
        (want,) = numbers(rest, 1)
        p = client.player
        if want not in (0, 1) or p.seat is None:
            raise Refused("not seated")
        if want == 1 and (p.reserved or p.auto or any(h.owner is p for h in self.hands.values())
                          or self.bets and any(self.bets.get(s) for s in self.own_boxes(p))):
            raise Refused("cannot reserve now")
        if want == 0 and not p.reserved:
            raise Refused("not reserved")
        p.reserved = want == 1
        if self.bets is not None:
            for seat in self.own_boxes(p):
                if seat in self.bets and self.bets[seat] is None:
                    self.bets[seat] = 0
        self.broadcast(b"256 %d %d %d %d 1" % (want, p.freeid, p.seat, want))

    def own_boxes(self, player):
        if player.seat is None:
            return []
        return list(range(4)) if self.config.one_player else [player.seat]

    def on_auto(self, client, msg_id, rest):
        try:
            self.take_auto(client, rest)
        except Refused as e:
            # The table greys its auto-play button until it hears where auto-play stands, and
            # the member reads on the board why it did not start.
            self.tell_auto(client)
            self.announce(client, e.notice or AUTO_UNREADABLE)
            raise

    def tell_auto(self, client):
        p = client.player
        if p.seat is None:
            return  # without a seat the answer could only name another's
        if p.auto is None:
            self.send(client, b"166 %d %d 0 0 0" % (p.seat, p.freeid))
        else:  # still on: the failed mode with the state on, which says nothing
            self.send(client, b"166 %d %d %d 2 1" % (p.seat, p.freeid, p.auto.rounds))

    def announce(self, client, text):
        """SC_ANNOUNCE to one client: a notice on its board."""
        self.send(client, b"136 " + text.encode("cp950"))

    def take_auto(self, client, rest):
        """CS_AUTO: the seat and the mode, point, count and money, the three rule boxes, the
        four seat switches and the four bets the table's book holds."""
        words = rest.split()
        if len(words) != 16:
            raise Refused("%d fields, 16 expected" % len(words))
        f = numbers(b" ".join(words), 16)
        seat, mode, point, count, money = f[:5]
        options, switches, bets = f[5:8], f[8:12], f[12:16]
        p = client.player
        if p.seat is None:
            raise Refused("not seated", notice="您尚未入座，不能使用代打。")
        if seat != p.seat:
            raise Refused("not the own seat",
                          notice="代打要求的座位 %d 不是您的座位 %d。" % (seat, p.seat))
        if mode not in (0, 1):
            raise Refused("mode %d, not 0 or 1" % mode, notice="代打要求的模式 %d 不是 0 或 1。" % mode)
        if mode == 0:
            if p.auto is None:
                raise Refused("auto-play is off", notice="代打並未開啟，無須停止。")
            self.auto_off(p)
            return
        fault = rules.auto_settings_fault(point, count, options, switches, bets)
        if fault:
            raise Refused.auto(fault)
        if p.reserved:
            raise Refused("the seat is reserved",
                          notice=rules.NOT_STARTED + "您已保留座位，請先取消保留。")
        if p.auto is not None:
            raise Refused("auto-play is on already",
                          notice="代打已在進行中（還有 %d 局），請先停止代打。" % p.auto.rounds)
        fault = rules.auto_limits_fault(money, self.config.min_bet, self.config.max_bet)
        if fault:
            raise Refused.auto(fault)
        auto = rules.AutoPlay(point, count, money, options,
                              rules.auto_boxes(p.seat, self.own_boxes(p), bets, switches))
        fault = auto.money_fault(p.money, rules.NOT_STARTED)
        if fault:
            raise Refused.auto(fault)
        p.auto = auto
        self.broadcast(b"166 %d %d %d 1 0" % (seat, p.freeid, count))
        # The table has put its bet dialog away: auto-play bets now when the betting time is
        # still open for the member's boxes, else from the next one.
        if self.phase == BETTING and self.bets is not None:
            self.auto_bet(p)

    def auto_off(self, player, why=None):
        """Auto-play ends, and every table hears it. When the house ends it, the log says why,
        and so does the member's board where the table's own line does not say enough."""
        player.auto = None
        self.broadcast(b"166 %d %d 0 0 0" % (player.seat, player.freeid))
        if why is None:
            return
        self.log("AUTOOFF", player.freeid, player.seat, "(%s)" % why.log)
        if why.member and player.client:
            self.announce(player.client, why.member)

    def on_bet(self, client, msg_id, rest):
        f = numbers(rest, 6 if self.config.one_player else 3)
        p = client.player
        if self.bets is None or self.phase != BETTING:
            raise Refused("not betting now")
        if p.seat is None:
            raise Refused("not seated")
        if f[0] != 0:
            raise Refused("field 0 must be 0")
        if f[1] != (1 if self.config.one_player else 4):
            raise Refused("betting mode of another table")
        wanted = dict(enumerate(f[2:])) if self.config.one_player else {p.seat: f[2]}
        for seat, bet in wanted.items():
            if seat not in self.bets or self.owner(seat) is not p:
                raise Refused("seat %s does not bet this round" % seat)
            if self.bets[seat] is not None:
                raise Refused("already bet")
            if bet and not self.config.min_bet <= bet <= self.config.max_bet:
                raise Refused("bet outside the table's limits")
        if sum(wanted.values()) > p.money:
            raise Refused("bet beyond the member's money")
        self.place_bets(p, wanted, announce_none=True)

    def on_insurance(self, client, msg_id, rest):
        command, seat, answer = numbers(rest, 3)
        q = self.question
        if q is None or self.phase != QUERING_INSUR:
            raise Refused("no insurance question now")
        if seat != q.seat or q.owner.client is not client:
            raise Refused("not the asked seat")
        if command != q.offered or answer not in (0, 1):
            raise Refused("not the offered question")
        if q.answer is not None:
            raise Refused("already answered")
        book = self.hands[seat].book
        if answer and command == COMMAND_INSURANCE and self.available(q.owner) < book.bet[0] // 2:
            raise Refused("insurance beyond the member's money")
        q.answer = answer

    def on_action(self, client, msg_id, rest):
        action, seat, group = numbers(rest, 3)
        t = self.turn
        if t is None or self.phase != PLAYING:
            raise Refused("no turn now")
        if (seat, group) != (t.seat, t.group) or t.owner.client is not client:
            raise Refused("not the acting hand")
        if t.answer is not None:
            raise Refused("already answered")
        if not t.offered & rules.ACTION_FLAG.get(action, 0):
            # The client disabled its buttons: offer the turn again.
            self.send_round(b"208 0 0 %d %d %d %d %s" % (
                seat, group, t.offered, self.config.action_time, self.seat_cards(seat)))
            raise Refused("action not offered")
        t.answer = action

    def on_ack(self, client, msg_id, rest):
        key = (msg_id, tuple(numbers(rest, ACK_FIELDS[msg_id])))
        for awaited in (client.owed, client.overdue):
            if key in awaited:
                awaited.remove(key)
                return
        raise Refused("not awaited")

    def on_jackpot_win(self, client, msg_id, rest):
        words = rest.split(b" ", 3)
        win = self.jackpot_win
        if len(words) != 4 or win is None or not self.config.one_player:
            raise Refused("no jackpot to tell of")
        freeid, amount, seat = numbers(b" ".join(words[:3]), 3)
        if (freeid, amount, seat) != win or freeid != client.freeid:
            raise Refused("not the round's jackpot")
        if words[3] != client.player.name:
            raise Refused("not the winner's name")

    def on_never(self, client, msg_id, rest):
        raise Refused("nothing of this table asks for it")

    HANDLERS = dict.fromkeys(ACK_FIELDS, on_ack)
    HANDLERS.update({
        105: on_login, 109: on_record_query, 113: on_chat, 123: on_auto, 126: on_tone,
        127: on_nothing, 130: on_never, 174: on_effect, 177: on_close_request, 178: on_emotion,
        206: on_seat_select, 227: on_insurance, 236: on_action, 239: on_bet, 251: on_jackpot_win,
        255: on_reserve})

    # The round.

    def held(self):
        """The next round waits until it is let go: so a test reads the table between rounds
        while nothing changes it."""
        return self.config.hold and self.round_no >= self.rounds_let

    def can_play(self):
        if self.config.rounds and self.round_no >= self.config.rounds:
            return False
        if self.held():
            if self.held_told != self.round_no:
                # Said once: a test waits for it before it reads what the round left.
                self.held_told = self.round_no
                self.log("HELD", self.round_no + 1)
            return False
        if not any(c.ready for c in self.clients.values()):
            return False
        return any(p and not p.reserved and p.money >= self.config.min_bet for p in self.seats)

    def run(self):
        while True:
            if not self.can_play():
                self.pump(0.5)
                continue
            try:
                self.play_round()
            except Exception:
                # A fault of ours: the round is called off and every stake given back.
                self.log("ERROR", traceback.format_exc().replace("\n", " | "))
                self.end_round(settle=False)

    def play_round(self):
        self.round_no += 1
        self.log("ROUND", self.round_no, "START")
        self.in_round = True
        for c in self.clients.values():
            c.in_round = c.ready
        self.send_round(b"133")
        if self.shoe.needs_shuffle():
            self.phase = SHUFFLING
            self.shoe.shuffle()
            self.log("SHUFFLE", self.shoe.remaining)
            self.send_round(b"156 %d" % self.shoe.remaining)
            self.owe(158)
            self.settle()
            # A member who sat down during the shuffle was told that the tables hide the shoe
            # for it, and plays no shuffle whose end would show the count again: it is shown
            # now, as the others' shuffles have ended.
            for c in list(self.clients.values()):
                if c.in_round and c.late:
                    self.send(c, self.shoe_info(hidden=False))
        bets = self.betting()
        if bets:
            self.deal(bets)
            banker_blackjack = rules.is_blackjack(self.banker)
            if rules.rank(self.banker[0]) == 1:
                self.insurance()
            if not banker_blackjack:
                self.instant_wins()
                self.phase = PLAYING
                for seat in sorted(self.hands):
                    self.play_seat(seat)
            self.banker_turn(banker_blackjack)
            self.score(banker_blackjack)
        self.end_round()
        # A round nobody bet on is not dealt again at once.
        self.pause(self.config.pause if bets else max(self.config.pause, 1.0))

    def in_play(self, player):
        """A player the round can ask: a bot, or a member whose client saw the round begin."""
        return player.bot or player.client is not None and player.client.in_round

    def betting(self):
        eligible = {}
        for p in self.seats:
            if (p and self.in_play(p) and not p.reserved and not p.leaving
                    and p.money >= self.config.min_bet):
                for seat in self.own_boxes(p):
                    eligible[seat] = p
        self.bets = {seat: None for seat in eligible}
        self.bettors = eligible
        self.phase = BETTING
        self.send_round(b"238")
        self.send_round(b"254 %d" % BETTING)
        if any(p.bot or p.auto for p in eligible.values()):
            self.pause(self.config.bot_delay)
        for p in dict.fromkeys(eligible[seat] for seat in sorted(eligible)):
            if p.bot:
                self.place_bets(p, {p.seat: rules.bot_bet(self.bot_rng, self.config.min_bet,
                                                          self.config.max_bet, p.money)})
            elif p.auto:
                self.auto_bet(p)
        undecided = lambda: [s for s, b in self.bets.items() if b is None]  # noqa: E731
        if not self.wait(lambda: not undecided(), self.config.action_time + self.config.grace):
            for seat in undecided():
                self.log("TIMEOUT", self.owner(seat).client.cid, "bet", seat)
                self.bets[seat] = 0
        self.settle()
        placed = [self.bets.get(seat) or 0 for seat in range(4)]
        self.send_round(b"243 %d %d %d %d %d" % (1 if any(placed) else 0, *placed))
        self.bets = None
        return {seat: (self.bettors[seat], bet) for seat, bet in enumerate(placed) if bet}

    def auto_bet(self, player):
        """Auto-play's bets on the member's boxes, all of them still open; the member's other
        open boxes sit the round out."""
        auto = player.auto
        open_boxes = [s for s in self.own_boxes(player) if s in self.bets and self.bets[s] is None]
        if not set(auto.boxes) <= set(open_boxes):
            return
        fault = auto.money_fault(player.money, rules.STOPPED)
        if fault:
            self.auto_off(player, fault)
            return
        self.place_bets(player, {**dict.fromkeys(open_boxes, 0), **auto.bets()})

    def place_bets(self, player, wanted, announce_none=False):
        for seat, bet in sorted(wanted.items()):
            self.bets[seat] = bet
            if bet or announce_none:
                self.send_round(b"240 %d %d %d" % (player.freeid, seat, bet))
            if bet:
                self.send_round(b"241 %d %d" % (seat, bet))
                self.owe(242, seat)

    def draw(self):
        return self.shoe.draw()

    def deal(self, bets):
        self.phase = DEALING
        for seat, (owner, bet) in bets.items():
            self.hands[seat] = SeatHand(owner, owner.caste)
            self.hands[seat].book.set_bet(bet)
        self.draw()  # the burn card
        for _ in range(2):
            for seat in sorted(self.hands):
                self.hands[seat].groups[0].append(self.draw())
            self.banker.append(self.draw())
        self.deal_special()
        text = b"154"
        for seat in range(4):
            hand = self.hands.get(seat)
            text += b" %d" % seat + groups_text(hand.groups if hand else [])
        text += b" 4 2 %d %d %d" % (self.banker[0], rules.FACE_DOWN, self.shoe.remaining)
        if self.jackpot_win:
            text += b" 1 %d %d %d" % (self.jackpot_win[1], self.jackpot_win[0],
                                      self.jackpot_win[2])
        else:
            text += b" 0 0 0 0"
        self.send_round(text)
        self.owe_own_seat(200)
        if not self.wait(lambda: not any(c.owed for c in self.clients.values()),
                         self.config.ack_timeout):
            # A deal that has not ended on a client is put in place at once.
            for c in list(self.clients.values()):
                if c.owed:
                    self.send(c, b"201")
            self.settle(self.config.grace)

    def special_kind(self):
        """The special hand of this round, if any: the asked-for ones first, then by chance."""
        if self.round_no <= len(self.config.specials):
            kind = self.config.specials[self.round_no - 1]
            return None if kind == "none" else kind
        if self.special_rng.random() >= self.config.special_rate:
            return None
        return self.special_rng.choice(
            [k for k in rules.SPECIAL_HANDS if k != "jackpot" or self.config.jackpot])

    def deal_special(self):
        """Gives one seat a special hand: an asked-for one goes to the first member's seat, one
        by chance to any seat. The seat's dealt cards go back under the shoe."""
        kind = self.special_kind()
        if kind is None or not self.hands:
            return
        seats = sorted(self.hands)
        if self.round_no <= len(self.config.specials):
            members = [s for s in seats if not self.hands[s].owner.bot]
            seat = (members or seats)[0]
        else:
            seat = self.special_rng.choice(seats)
        two, draws = rules.SPECIAL_HANDS[kind]
        taken = self.shoe.take(two + draws)
        if taken is None:
            self.log("SPECIAL", self.round_no, kind, seat, "(not in the shoe)")
            return
        hand = self.hands[seat]
        self.shoe.put_back(hand.groups[0])
        hand.groups[0] = taken[:2]
        hand.rigged = taken[2:]
        if kind == "jackpot":
            hand.jackpot = self.config.jackpot
            self.jackpot_win = (hand.owner.freeid, hand.jackpot, seat)
            self.jackpot_pool = max(self.jackpot_pool - hand.jackpot, JACKPOT_POOL)
        self.log("SPECIAL", self.round_no, kind, seat)

    def insurance(self):
        self.phase = QUERING_INSUR
        self.send_round(b"254 %d" % QUERING_INSUR)
        for seat in sorted(self.hands):
            hand = self.hands[seat]
            even = rules.is_blackjack(hand.groups[0])
            flag = rules.OFFER_EVEN_MONEY if even else rules.OFFER_INSURANCE
            self.send_round(b"226 %d %d" % (seat, flag))
            yes = self.ask_insurance(seat, hand, even)
            book = hand.book
            if even:
                amount = book.bet[0] if yes else 0
                if yes:
                    book.pay_even_money()
                    hand.settled[0] = hand.done[0] = True
            else:
                yes = yes and self.available(hand.owner) >= book.bet[0] // 2
                amount = book.bet[0] // 2 if yes else 0
                if yes:
                    book.set_insurance()
            kind = EVEN_MONEY_KIND if even else INSURANCE_KIND
            self.send_round(b"232 %d %d %d %d" % (1 if yes else 0, kind, seat, amount))
            self.owe(233, seat, EVEN_MONEY_REPLY if even else INSURANCE_REPLY)
            self.settle()
        self.send_round(b"234")
        self.phase = QUERING_INSUR2

    def ask_insurance(self, seat, hand, even):
        owner = hand.owner
        if owner.bot:
            self.pause(self.config.bot_delay)
            return rules.bot_takes_insurance(hand.groups[0], even)
        if owner.auto or not self.in_play(owner):
            return False
        q = self.question = Question(
            seat, owner, COMMAND_EVEN_MONEY if even else COMMAND_INSURANCE)
        # Auto-play switched on meanwhile declines at once: the table has put its offer away.
        if not self.wait(lambda: q.answer is not None or owner.client is None or owner.auto,
                         self.config.insurance_time + self.config.grace):
            if owner.client is not None:
                self.log("TIMEOUT", owner.client.cid, "insurance", seat)
        self.question = None
        return q.answer == 1

    def instant_wins(self):
        for seat in sorted(self.hands):
            hand = self.hands[seat]
            cards = hand.groups[0]
            if hand.settled[0] or not rules.is_blackjack(cards):
                continue
            if rules.is_classic_blackjack(cards):
                msg, kind, hand_type, ack = 222, 2, rules.CLASSIC, 118
            elif rules.is_subclassic_blackjack(cards):
                msg, kind, hand_type, ack = 224, 3, rules.SUBCLASSIC, 118
            else:
                msg, kind, hand_type, ack = 222, 3, rules.INSTANT_BLACKJACK, 223
            hand.book.pay_hand(0, hand_type)
            hand.settled[0] = hand.done[0] = True
            self.send_round(b"%d %d 0 %d %d" % (msg, seat, kind, hand.book.won(0)))
            self.owe(ack, seat)
            self.settle()

    def seat_cards(self, seat):
        return b"%d 1%s" % (seat, groups_text(self.hands[seat].groups))

    def offered(self, seat, group):
        hand = self.hands[seat]
        cards = hand.groups[group]
        book = hand.book
        money = self.available(hand.owner)
        two = len(cards) == 2
        flags = rules.CAN_STAND
        if rules.best_total(cards) < 21:
            flags |= rules.CAN_HIT
        if two and money >= book.bet[group]:
            flags |= rules.CAN_DOUBLE
        if group == 0 and two and not hand.split:
            flags |= rules.CAN_SURRENDER
            if rules.value(cards[0]) == rules.value(cards[1]) and money >= book.bet[0]:
                flags |= rules.CAN_SPLIT
        return flags

    def play_seat(self, seat):
        hand = self.hands[seat]
        group = 0
        while group < (2 if hand.split else 1):
            cards = hand.groups[group]
            if hand.done[group] or rules.best_total(cards) >= 21:
                hand.done[group] = True
                group += 1
                continue
            flags = self.offered(seat, group)
            owner = hand.owner
            if not self.in_play(owner):
                action = rules.STAND
            else:
                self.send_round(b"207 %d %d %d %d %s" % (
                    seat, group, flags, self.config.action_time, self.seat_cards(seat)))
                action = self.ask_action(seat, group, flags)
            self.act(seat, group, action)

    def ask_action(self, seat, group, flags):
        hand = self.hands[seat]
        owner = hand.owner
        cards = hand.groups[group]
        if owner.bot:
            self.pause(self.config.bot_delay)
            return rules.basic_action(cards, self.banker[0], flags)
        auto = owner.auto
        if auto is not None:
            # The auto-play that took the turn plays it, though stopped during the pause.
            self.pause(self.config.bot_delay)
            if not self.in_play(owner):
                return rules.STAND
            return auto.action(cards, self.banker[0], flags)
        t = self.turn = Question(seat, owner, flags, group)
        # Auto-play switched on meanwhile plays the turn at once: the table has put the
        # member's buttons away.
        if not self.wait(lambda: t.answer is not None or owner.client is None or owner.auto,
                         self.config.action_time + self.config.grace):
            if owner.client is not None:
                self.log("TIMEOUT", owner.client.cid, "turn", seat, group)
        self.turn = None
        if t.answer is None and owner.auto is not None:
            return owner.auto.action(cards, self.banker[0], flags)
        return rules.STAND if t.answer is None else t.answer

    def act(self, seat, group, action):
        hand = self.hands[seat]
        book = hand.book
        cards = hand.groups[group]
        if action == rules.STAND:
            hand.done[group] = True
            self.send_round(b"212 %d %d" % (seat, group))
            self.owe_own_seat(213)
        elif action == rules.SURRENDER:
            book.surrender()
            hand.done[0] = hand.settled[0] = True
            self.send_round(b"220 %d %d 0 0" % (seat, group))
            self.owe_own_seat(221)
        elif action == rules.SPLIT:
            # Booked before the wait: a member who arrives meanwhile is told of the split.
            book.copy_split_bet()
            hand.split = True
            hand.groups[1] = [cards.pop()]
            self.shoe.put_back(hand.rigged)  # a split hand is no special one any more
            hand.rigged = []
            self.send_round(b"214 %d %d 0 0 %d 0" % (seat, group, self.shoe.remaining))
            self.owe_own_seat(215)
            self.settle()
            first, second = self.draw(), self.draw()
            hand.groups[0].append(first)
            hand.groups[1].append(second)
            self.send_round(b"210 %d 0 %d %d 0 %d" % (seat, first, second, self.shoe.remaining))
            self.owe_own_seat(211)
            if rules.rank(hand.groups[0][0]) == 1:  # split aces take one card each
                hand.done = [True, True]
        else:  # a card: HIT or DOUBLE
            card = hand.rigged.pop(0) if hand.rigged and group == 0 else self.draw()
            cards.append(card)
            if action == rules.DOUBLE:
                book.double_bet(group)
                hand.doubled[group] = True
            special = (rules.THREE_SEVENS if rules.is_triple_seven(cards) else
                       rules.FIVE_CARDS if rules.is_five_cards(cards) else None)
            amount = 0
            if special:
                book.pay_hand(group, special)
                amount = book.won(group)
                hand.settled[group] = True
            ends = (action == rules.DOUBLE or special or rules.is_bust(cards)
                    or rules.best_total(cards) == 21)
            hand.done[group] = bool(ends)
            if action == rules.DOUBLE:
                self.send_round(b"218 %d %d %d 0 %d %d %d" % (
                    seat, group, card, self.shoe.remaining, amount, book.bet[group]))
                self.owe_own_seat(219)
            elif rules.best_total(cards) == 21 and not special:
                # A hit to 21 stands the hand with it.
                self.send_round(b"216 %d %d %d 0 %d 0 0" % (seat, group, card,
                                                            self.shoe.remaining))
                self.owe_own_seat(217)
            else:
                self.send_round(b"209 %d %d %d 0 %d %d 0" % (seat, group, card,
                                                             self.shoe.remaining, amount))
                self.owe_own_seat(211)
        self.settle()

    def live_hands(self):
        return any(not h.settled[g] and h.groups[g] and not rules.is_bust(h.groups[g])
                   for h in self.hands.values() for g in range(2))

    def banker_text(self, sub, card=0, seat=None):
        text = b"244 %d 0 %d %d" % (sub, card, self.shoe.remaining)
        return text + (b" %d" % seat if seat is not None else b"")

    def banker_step(self, sub, card=0, seat=None):
        self.send_round(self.banker_text(sub, card, seat))
        self.pause(self.config.pause)

    def banker_turn(self, banker_blackjack):
        self.phase = PLAYING_BANKER
        self.send_round(b"254 %d" % PLAYING_BANKER)
        self.banker_step(BANKER_MYTURN)
        self.hole_shown = True
        self.banker_step(SHOWCOVER, self.banker[1])
        if not banker_blackjack and self.live_hands():
            while rules.banker_draws(self.banker):
                card = self.draw()
                self.banker.append(card)
                self.banker_step(BANKER_HIT, card)
        if not rules.is_bust(self.banker):
            self.banker_step(BANKER_STAND)
        payouts = []
        if banker_blackjack:
            for seat in sorted(self.hands):
                book = self.hands[seat].book
                if book.insurance_bet:
                    book.pay_insurance()
                    # The stake: the client's chips come back three times as many.
                    payouts.append((BANKER_INSUR, book.insurance_bet, seat))
        self.insurance_settled = True
        # A busy server sends the insurance payouts and the finish in one write.
        if payouts and self.busy_rng.random() < self.config.busy:
            self.send_round_together([self.banker_text(*p) for p in payouts] +
                                     [self.banker_text(BANKER_FINISH)])
            self.pause(self.config.pause)
            return
        for p in payouts:
            self.banker_step(*p)
        self.banker_step(BANKER_FINISH)

    def score(self, banker_blackjack):
        self.phase = SCORING
        if banker_blackjack:
            banker = 101
        elif rules.is_bust(self.banker):
            banker = 0
        else:
            banker = rules.best_total(self.banker)
        totals, kinds, amounts = [], [], []
        for seat in range(4):
            for group in range(2):
                total = kind = amount = 0
                hand = self.hands.get(seat)
                cards = hand.groups[group] if hand else []
                if hand is None or not cards:
                    pass
                elif hand.settled[group]:
                    total = 999
                elif rules.is_bust(cards):
                    total = rules.best_total(cards)
                else:
                    natural = group == 0 and not hand.split and rules.is_blackjack(cards)
                    total = 101 if natural else rules.best_total(cards)
                    mark = rules.score_mark(total, banker)
                    amount = hand.book.bet[group]
                    if mark == 0:
                        hand.book.pay_result(group, rules.WIN)
                        kind = 3
                    elif mark == 2:
                        hand.book.pay_result(group, rules.PUSH)
                totals.append(total)
                kinds.append(kind)
                amounts.append(amount)
        self.send_round(b"247" + card_list(totals) + b" %d" % banker + card_list(kinds) +
                        card_list(amounts))
        self.owe(121)
        self.settle(self.config.ack_timeout * SCORE_WAIT_FACTOR)

    def end_round(self, settle=True):
        """Settles the accounts, tells the clients the round is over and frees left seats."""
        owners = {}
        for hand in self.hands.values():
            owners.setdefault(hand.owner.freeid, [hand.owner, 0])[1] += (hand.book.balance() +
                                                                         hand.jackpot)
            self.shoe.put_back(hand.rigged)
        if self.jackpot_win:
            self.log("JACKPOT", self.round_no, *self.jackpot_win)
            self.jackpot_win = None
        for player, balance in owners.values():
            player.money += balance if settle else 0
        if self.in_round:
            self.send_round(b"246")
            # A member who arrived in the round was told its money book without the round's
            # jackpot, which only the deal carries: the records as the accounts now hold them.
            for c in list(self.clients.values()):
                if c.in_round and c.late:
                    for q in self.present():
                        self.send_record(c, q)
        self.phase = WAITJOIN
        # Between rounds no bet stands: the tables let go of the round's bets and offer the
        # reservation again.
        self.broadcast(b"254 %d" % WAITJOIN)
        for player in dict.fromkeys([p for p in self.seats if p] +
                                    [p for p, _ in owners.values()]):
            self.log("ACCOUNT", self.round_no, player.freeid,
                     player.seat if player.seat is not None else -1, player.money)
        for player, _ in owners.values():
            if player.auto:
                ended = player.auto.round_over(player.money)
                if ended:
                    self.auto_off(player, ended)
                else:
                    self.broadcast(b"167 %d %d %d" % (player.seat, player.freeid,
                                                      player.auto.rounds))
        self.hands = {}
        self.banker = []
        self.hole_shown = self.insurance_settled = False
        self.bets = self.question = self.turn = None
        self.in_round = False
        for c in self.clients.values():
            c.in_round = c.late = False
            c.owed = []
        left = [p for p in self.seats if p and p.leaving]
        for p in left:
            self.free_seat(p)
        if left:
            self.broadcast(self.seat_list())
        self.log("ROUND", self.round_no, "END")


# The network side: one thread per link reads frames into the table's inbox; the table's own
# thread does everything else.

JOIN_TIMEOUT = 30
LINK_TIMEOUT = 10


class Link(gameserver.Connection):
    """A game's link: the join is kept, and a send that fails closes the link."""

    join_text = None

    def next_message(self):
        msg = super().next_message()
        if msg is not None and msg.startswith(b"104 "):
            self.join_text = msg
        return msg

    def send(self, payload):
        if self.closed:
            return
        try:
            super().send(payload)
        except OSError:
            self.close()

    def send_many(self, payloads):
        """Several frames in one segment."""
        if self.closed:
            return
        for payload in payloads:
            gameserver.say("SEND", self.cid, gameserver.show(payload))
        try:
            self.sock.sendall(b"".join(qnvframe.build_frame(p, self.k) for p in payloads))
        except OSError:
            self.close()


def serve_link(table, sock, cid, k, join_args, slots):
    link = Link(sock, cid, k, JOIN_TIMEOUT)
    gameserver.say("CONNECT", cid)
    opened = False
    try:
        if not gameserver.handshake(link, join_args):
            return
        sock.settimeout(LINK_TIMEOUT)
        table.inbox.put(("open", link, link.join_text))
        opened = True
        for payload in link.pending:
            table.inbox.put(("msg", link, payload))
        link.pending = []
        while not link.closed:
            try:
                data = sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                break
            for payload in link.reader.feed(data):
                table.inbox.put(("msg", link, payload))
    except qnvframe.BadFrame as e:
        gameserver.say("BADFRAME", cid, e)
    except gameserver.ScriptError as e:
        gameserver.say("JOINBAD", cid, e)
    except OSError:
        pass
    finally:
        link.close()
        gameserver.say("CLOSED", cid)
        if opened:
            table.inbox.put(("closed", link))
        slots.release()


# The lobby's default room: its parameter text, as the lobby writes it for a file without one
# (tokens 0 to 17, the room's name, then tokens 19 to 59).
LOBBY_ROOM = b"R1"
DEFAULT_PARAMETERS = (b"0 0 1 0 0 21 0 0 0 0 0 100 10000 0 0 30 0 0 ",
                      b" 0" * 23 + b" 99 0" + b" 12 21 17 0 9 5" + b" 0" * 10)
PARAMETER_BYTES = 4095  # of the parameter text the table client keeps
ROOM_NAME_BYTES = 1023  # of a room's name the table client keeps
PARAMETER_TOKENS = 60
ONE_PLAYER_TOKEN, MIN_BET_TOKEN, MAX_BET_TOKEN, TIME_TOKEN, ROOM_TOKEN = 8, 11, 12, 15, 18


def lobby_lines(data):
    """The lines of the lobby's file as the lobby's settings reader takes them: the bytes split
    at each "\n" alone, one "\r" at the end of a line dropped."""
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def lobby_section(line):
    """The section a header line opens, None for any other line: a header starts with "[" and
    names what lies between it and the first "]"; after that anything may follow. A line that
    starts with "[" and has no "]" is neither a header nor an entry, and ends no section."""
    if not line.startswith(b"["):
        return None
    close = line.find(b"]")
    return line[1:close] if close >= 0 else None


def lobby_value(lines, section, key):
    """The value of key in section as the lobby reads it, None when it has none: names compare
    without regard to ASCII case, only the first section of a name counts, and in it the first
    entry of the key; an entry is a line that is not empty, starts with neither ";" nor "[" and
    has a "=", the key being all before the first "=" and the value all after it, as written."""
    section, key = section.lower(), key.lower()
    names = [lobby_section(line) for line in lines]
    first = next((i for i, name in enumerate(names) if name is not None and
                  name.lower() == section), None)
    if first is None:
        return None
    for line, name in zip(lines[first + 1:], names[first + 1:]):
        if name is not None:
            break
        if line and line[:1] not in (b";", b"[") and b"=" in line:
            entry, _, value = line.partition(b"=")
            if entry.lower() == key:
                return value
    return None


def big5_cut(text, limit):
    """The longest start of text of at most limit bytes that ends on a whole CP950 character (a
    lead byte 0x81 to 0xFE takes the byte after it along, when there is one)."""
    i = 0
    while i < len(text):
        n = 2 if 0x81 <= text[i] <= 0xFE and i + 1 < len(text) else 1
        if i + n > limit:
            break
        i += n
    return text[:i]


def read_int(word):
    """A parameter token's number as the table client reads it: blanks and control spaces
    first, a sign, the digits up to the first other byte, held within 32 bits; 0 without
    digits."""
    m = re.match(rb"[ \t\n\v\f\r]*([+-]?)([0-9]*)", word)
    digits = m.group(2).lstrip(b"0")
    value = int(digits or b"0") if len(digits) <= 10 else 2**32
    if m.group(1) == b"-":
        value = -value
    return max(-2**31, min(2**31 - 1, value))


class LobbyRoom:
    """What the lobby's file gives the table client: the lobby's room (Lobby Room, or the
    lobby's default), the parameter text as the table keeps it (the lobby's Room Parameter, or
    its default text for the room; cut at its first zero byte and to the table's buffer on a
    whole character) and its tokens (blanks and tabs between them; the first 60 count)."""

    def __init__(self, data):
        lines = lobby_lines(data)
        room = lobby_value(lines, b"Lobby", b"Room")
        self.room = LOBBY_ROOM if room is None else room
        parameter = lobby_value(lines, b"Room", b"Parameter")
        if parameter is None:
            head, tail = DEFAULT_PARAMETERS
            parameter = head + (self.room or LOBBY_ROOM) + tail
        # The lobby sends the text with a closing zero; the table keeps what fits its buffer.
        self.parameter = big5_cut(parameter + b"\0", PARAMETER_BYTES).split(b"\0")[0]
        self.tokens = re.split(rb"[ \t]+", self.parameter.strip(b" \t"))[:PARAMETER_TOKENS]
        if self.tokens == [b""]:
            self.tokens = []

    def number(self, token):
        """Token's number, None when the text has no such token."""
        return read_int(self.tokens[token]) if token < len(self.tokens) else None

    def settings(self):
        """The house's settings for the room: a one-player table when token 8 is 1, the bets
        of tokens 11 and 12, the action time of token 15 (30 s when it is not 1 to 600), the
        room's name of token 18 (as far as the table keeps one). A token the text lacks leaves
        the house's own setting, as it leaves the table client's."""
        values = {"one_player": self.number(ONE_PLAYER_TOKEN) == 1}
        for name, token in (("min_bet", MIN_BET_TOKEN), ("max_bet", MAX_BET_TOKEN),
                            ("action_time", TIME_TOKEN)):
            if self.number(token) is not None:
                values[name] = self.number(token)
        if not 1 <= values.get("action_time", 30) <= MAX_ACTION_TIME:
            values["action_time"] = 30
        if ROOM_TOKEN < len(self.tokens):
            values["room"] = big5_cut(self.tokens[ROOM_TOKEN], ROOM_NAME_BYTES)
        return values


def room_from_lobby(path):
    """The room's settings from the lobby's file at path (see LobbyRoom.settings); ValueError
    with the reason when the file cannot be read."""
    return LobbyRoom(gameserver.read_input(path)).settings()


BET_OPTIONS = (("min_bet", "minimum", "--min-bet"), ("max_bet", "maximum", "--max-bet"))


def room_settings(path=None, min_bet=None, max_bet=None):
    """The room's settings: those of the lobby's file at path (None: the house's own), the bets
    given here over the file's. ValueError with the reason when the file cannot be read or its
    room has bets the house cannot deal (with a bet given here, as they stand together)."""
    values = room_from_lobby(path) if path else {}
    given = {"min_bet": min_bet, "max_bet": max_bet}
    if path and None in given.values():
        house = Config()
        low, high = (given[name] if given[name] is not None else
                     values.get(name, getattr(house, name)) for name, _, _ in BET_OPTIONS)
        if not 1 <= low <= high:
            told = "".join(" (the %s from %s)" % (word, option)
                           for name, word, option in BET_OPTIONS if given[name] is not None)
            raise ValueError("%s: room %s has bets of %d to %d%s: a room's minimum bet must be "
                             "1 to its maximum" % (os.path.abspath(path),
                                                   gameserver.show(values.get("room", house.room)),
                                                   low, high, told))
    values.update((name, v) for name, v in given.items() if v is not None)
    return values


def read_stack(path):
    """Card codes from a file: decimal words between blanks, "#" starting a comment to the end
    of its line. ValueError naming the file for a file that cannot be read, is no ASCII text or
    holds a word that is no card code."""
    data = gameserver.read_input(path)
    cards = []
    for number, line in enumerate(data.split(b"\n"), 1):
        if not line.isascii():
            raise ValueError("%s: line %d is not ASCII text" % (os.path.abspath(path), number))
        for word in line.split(b"#")[0].split():
            if not re.fullmatch(rb"[0-9]{1,9}", word) or not rules.is_card(int(word)):
                raise ValueError("%s: line %d: %s is no card code" % (
                    os.path.abspath(path), number, word.decode()))
            cards.append(int(word))
    return cards


def main(argv):
    # A value an option cannot take is said in one line with the option's range; the room's
    # own limits are checked with the room.
    whole, number, seconds = gameserver.whole, gameserver.number, gameserver.seconds
    most = gameserver.INT32[1]

    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--house", action="store_true", help="this mode (the default here)")
    parser.add_argument("--port", type=gameserver.port_option(), default=0,
                        help="port on 127.0.0.1 (0: any free)")
    parser.add_argument("--link-constant", help="file holding K (default: the build's)")
    parser.add_argument("--server-code", type=gameserver.text_option("--server-code", b"123 "),
                        help="refuse joins that do not bring this code")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes (for tests)")
    parser.add_argument("--ready-fd", type=gameserver.ready_fd_option(),
                        help="once listening, write the PORT line to this open file descriptor "
                        "too and close it (for the hall's start command, which waits on it)")
    parser.add_argument("--lobby-ini", help="take the room's limits from this lobby.ini")
    parser.add_argument("--min-bet", type=whole("--min-bet", 1, most))
    parser.add_argument("--max-bet", type=whole("--max-bet", 1, most))
    parser.add_argument("--action-time", type=whole("--action-time", 1, MAX_ACTION_TIME),
                        help="seconds for a bet or a turn")
    parser.add_argument("--one-player", action="store_true", help="a one-player table")
    parser.add_argument("--decks", type=whole("--decks", 1, rules.MAX_DECKS), default=6)
    parser.add_argument("--bots", type=whole("--bots", 0, len(BOT_NAMES)), default=2,
                        help="seats played by the server")
    parser.add_argument("--seed", type=whole("--seed", -2**63, 2**63 - 1),
                        help="of the shuffles and the bots (default: time)")
    parser.add_argument("--stack", help="file of card codes dealt first from the first shoe")
    parser.add_argument("--member-money", type=whole("--member-money"), default=100000)
    parser.add_argument("--member-caste", type=whole("--member-caste", 0, MAX_CASTE), default=0)
    parser.add_argument("--ack-timeout", type=seconds("--ack-timeout"), default=15.0)
    parser.add_argument("--pause", type=seconds("--pause"), default=2.0,
                        help="seconds between the banker's cards and between rounds")
    parser.add_argument("--bot-delay", type=seconds("--bot-delay"), default=0.8)
    parser.add_argument("--rounds", type=whole("--rounds", 0, most), default=0,
                        help="stop dealing after so many")
    parser.add_argument("--hold-between-rounds", action="store_true",
                        help="begin each round after the first only when a line 'go' arrives "
                        "on standard input (for tests; needs --exit-on-stdin-eof)")
    parser.add_argument("--special-rate", type=number("--special-rate", 0, 1), default=0.1,
                        help="the chance that a round deals one seat a special hand")
    parser.add_argument("--specials", default="",
                        help="special hands of the first rounds: " +
                        ", ".join(list(rules.SPECIAL_HANDS) + ["none"]) + " (comma-separated)")
    parser.add_argument("--jackpot", type=whole("--jackpot", 0, MAX_JACKPOT), default=0,
                        help="what a jackpot hand wins (0: the table has no jackpot)")
    parser.add_argument("--busy", type=number("--busy", 0, 1), default=0.5,
                        help="the chance that the banker's last messages go in one write")
    args = gameserver.parse_options("gameserver", parser, argv)
    if args.hold_between_rounds and not args.exit_on_stdin_eof:
        parser.error("--hold-between-rounds needs --exit-on-stdin-eof")

    if args.ready_fd is not None:
        gameserver.check_ready_fd("gameserver", args.ready_fd)

    seed = args.seed if args.seed is not None else time.time_ns() % 2**31
    try:
        values = room_settings(args.lobby_ini, args.min_bet, args.max_bet)
        if args.action_time is not None:
            values["action_time"] = args.action_time
        if args.one_player:
            values["one_player"] = True
        stack = read_stack(args.stack) if args.stack else ()
        config = Config(decks=args.decks, bots=args.bots, seed=seed, stack=stack,
                        member_money=args.member_money, member_caste=args.member_caste,
                        ack_timeout=args.ack_timeout, pause=args.pause,
                        bot_delay=args.bot_delay, rounds=args.rounds,
                        hold=args.hold_between_rounds,
                        special_rate=args.special_rate,
                        specials=tuple(k for k in args.specials.split(",") if k),
                        jackpot=args.jackpot, busy=args.busy, **values)
        # Checked before the port is told: the shoe, then the stack on it.
        rules.Shoe(config.decks, None)
        try:
            rules.Shoe(config.decks, None, config.stack)
        except ValueError as e:
            raise ValueError("%s: %s" % (os.path.abspath(args.stack), e))
    except ValueError as e:
        raise SystemExit("gameserver: %s" % e)
    k = gameserver.load_link_constant(args.link_constant)

    listener = gameserver.listen(args.port)
    port = listener.getsockname()[1]
    gameserver.say("PORT", port)
    if args.ready_fd is not None:
        gameserver.tell_ready(args.ready_fd, port)
    gameserver.say("HOUSE", "seed=%d" % seed, "min=%d" % config.min_bet,
                   "max=%d" % config.max_bet, "time=%d" % config.action_time,
                   "table=%d" % (1 if config.one_player else 4), "decks=%d" % config.decks,
                   "bots=%d" % (0 if config.one_player else config.bots))
    table = Table(config)

    if args.exit_on_stdin_eof:
        gameserver.exit_on_stdin_eof(lambda line: table.go() if line.strip() == b"go" else None)
    threading.Thread(target=table.run, daemon=True).start()

    join_args = argparse.Namespace(join="accept", reply="0212 x", server_code=args.server_code)
    slots = threading.BoundedSemaphore(MAX_LINKS)
    cid = 0
    while True:
        sock, _ = listener.accept()
        cid += 1
        if not slots.acquire(blocking=False):
            gameserver.say("FULL", cid)
            sock.close()
            continue
        threading.Thread(target=serve_link, args=(table, sock, cid, k, join_args, slots),
                         daemon=True).start()

