#!/usr/bin/env python3
"""Stand-in for the shop server: listens on 127.0.0.1, answers the shop's login with the caste
table, decides purchases, and sends notices and kick-outs when told to on its standard input.
See README.md in this folder."""

import argparse
import os
import selectors
import socket
import sys

import shopframe

# The options both server stand-ins share lie beside their folders.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from serveroptions import (INT32, BadValue, check_ready_fd, link_constant,  # noqa: E402
                           parse_options, port_option, read_link_constant, ready_fd_option,
                           whole)

# Caste table: (month price, season price, percentage, label); row 0 is "no caste".
CASTES = [
    (0, 0, 100, "無"),
    (1000, 2700, 100, "一般"),
    (3000, 8000, 80, "特價"),
    (5000, 13000, 80, "特價"),
]
PERIOD_DAYS = (31, 93)  # month, season
MAX_DAYS = 186          # renewing beyond this is refused (reason 108)

REFUSE_MONEY = 118      # not enough money
REFUSE_TOO_LONG = 108   # renewed beyond the longest time
REFUSE_LOWER = 117      # a caste below the current one

MAX_LOGIN = shopframe.MAX_PAYLOAD - 1  # bytes of a login text, sent with its NUL in one frame


def divide(a, b):
    """a / b truncated toward zero, as the shop divides."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def quote(current, days, caste, period, discount):
    """What the shop quotes, and so what a purchase costs: the chosen caste's price for the
    period (times its percentage when the discount is on and the percentage lies between 0 and
    100); a change of caste is credited with the current caste's remaining days, at its season
    price / 93 a day beyond 31 days, else at its month price / 31 (times its own percentage when
    the chosen caste's applies); never below 0."""
    month, season, percent, _ = CASTES[caste]
    applies = discount and 0 < percent < 100
    price = season if period else month
    value = divide(price * percent, 100) if applies else price
    if current == caste:
        return max(0, value)
    credit = 0
    if 0 <= current < len(CASTES):
        c_month, c_season, c_percent, _ = CASTES[current]
        by_season = days > 31
        base = c_season if by_season else c_month
        if applies:
            base = divide(base * c_percent, 100)
        credit = divide(base * days, PERIOD_DAYS[1] if by_season else PERIOD_DAYS[0])
    return max(0, value - credit) if credit > 0 else value


def event(text):
    """One line on the standard output, for whoever drives the stand-in."""
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class Member:
    """One connection: the member logged in over it and what the stand-in knows of them."""

    def __init__(self, server, conn):
        self.server = server
        self.conn = conn
        self.cutter = shopframe.Cutter(server.k, server.scramble)
        self.outgoing = b""
        self.login = None
        self.nickname = b""
        self.money = server.args.money
        self.caste = server.args.caste
        self.days = server.args.days

    def send_text(self, text):
        """Frames one protocol text (CP950 bytes), sent with its NUL as the shop does."""
        self.send_raw(shopframe.encode(text + b"\0", self.server.k, self.server.scramble))

    def send_raw(self, data):
        self.outgoing += data
        self.server.want_write(self)

    def caste_table(self):
        fields = [b"109", b"0", b"0", b"0", b"0", b"%d" % self.money, b"%d" % self.caste,
                  b"%d" % self.days, b"0", b"0"]
        for row, (month, season, percent, label) in enumerate(CASTES):
            fields += [b"r%d" % row, b"%d" % month, b"%d" % season, b"%d" % percent,
                       label.encode("cp950")]
        fields += [self.nickname or b"-", b"M" if self.server.args.discount else b"N"]
        return b" ".join(fields)

    def price(self, caste, period):
        return quote(self.caste, self.days, caste, period, self.server.args.discount)

    def on_payload(self, payload):
        """One received payload, as it came (with its NUL, when the sender sent one)."""
        expected = self.server.expected_login
        if expected is not None and payload.split(b" ", 1)[0] == b"101":
            # The login is compared whole, byte for byte; only the verdict is shown.
            event("login %s" % ("matches" if payload == expected else "differs"))
        self.on_text(payload.split(b"\0", 1)[0])

    def on_text(self, text):
        fields = text.split()
        if not fields:
            return
        code = fields[0]
        if code == b"101" and len(fields) >= 5:
            # Fields: ID, password, member number, nickname. The password is never shown.
            self.login = fields[1]
            self.nickname = fields[4]
            event("login " + self.login.decode("cp950", "replace"))
            self.send_text(self.caste_table())
        elif code == b"103" and len(fields) >= 3 and self.login is not None:
            self.on_buy(fields[1], fields[2])
        else:
            event("ignored " + code.decode("cp950", "replace"))

    def on_buy(self, caste_text, period_text):
        try:
            caste, period = int(caste_text), int(period_text)
        except ValueError:
            event("ignored 103")
            return
        if not (1 <= caste <= 3 and period in (0, 1)):
            event("ignored 103")
            return
        event("buy %d %d" % (caste, period))
        days = PERIOD_DAYS[period]
        cost = self.price(caste, period)
        if caste < self.caste:
            reason = REFUSE_LOWER
        elif caste == self.caste and self.days + days > MAX_DAYS:
            reason = REFUSE_TOO_LONG
        elif cost > self.money:
            reason = REFUSE_MONEY
        else:
            reason = 0
        if reason:
            event("refused %d" % reason)
            self.send_text(b"107 %d" % reason)
            return
        self.money -= cost
        # A renewal adds its days; a change of caste starts afresh, its old days credited.
        self.days = self.days + days if caste == self.caste else days
        self.caste = caste
        event("bought %d money %d" % (caste, self.money))
        self.send_text(b"110 0 0 0 0 %d %d %d" % (self.money, self.caste, self.days))
        self.send_text(self.caste_table())


class Server:
    def __init__(self, args, k):
        self.args = args
        self.k = k
        self.scramble = not args.plain
        # The exact login payload a test expects: the text in the control encoding, as CP950,
        # and the NUL the shop sends with it.
        self.expected_login = None
        if args.expect_login is not None:
            self.expected_login = login_payload(args.expect_login, args.control_encoding)
        self.selector = selectors.DefaultSelector()
        self.members = {}
        self.running = True
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            self.listener.bind(("127.0.0.1", args.port))
            self.listener.listen(8)
        except OSError as e:
            # A port that another program holds, above all: said in one line, no port told.
            self.listener.close()
            raise SystemExit("shopserver: port %d: %s" % (args.port, e.strerror))
        self.listener.setblocking(False)
        self.selector.register(self.listener, selectors.EVENT_READ, "listen")
        self.stdin = sys.stdin.buffer
        self.stdin_rest = b""
        self.selector.register(self.stdin, selectors.EVENT_READ, "control")

    def port(self):
        return self.listener.getsockname()[1]

    def want_write(self, member):
        if member.conn in self.members:
            self.selector.modify(member.conn, selectors.EVENT_READ | selectors.EVENT_WRITE,
                                 "member")

    def accept(self):
        try:
            conn, peer = self.listener.accept()
        except BlockingIOError:
            return
        conn.setblocking(False)
        # The shop's messages are small and often follow one another: each goes at once,
        # without waiting for the acknowledgement of the one before (Nagle).
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.members[conn] = Member(self, conn)
        self.selector.register(conn, selectors.EVENT_READ, "member")
        event("connected %s:%d" % peer)

    def drop(self, conn):
        if conn not in self.members:
            return
        self.selector.unregister(conn)
        del self.members[conn]
        conn.close()
        event("closed")

    def read_member(self, conn):
        try:
            data = conn.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self.drop(conn)
            return
        member = self.members[conn]
        for payload in member.cutter.feed(data):
            member.on_payload(payload)

    def write_member(self, conn):
        member = self.members[conn]
        try:
            sent = conn.send(member.outgoing)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            self.drop(conn)
            return
        member.outgoing = member.outgoing[sent:]
        if not member.outgoing:
            self.selector.modify(conn, selectors.EVENT_READ, "member")

    def broadcast(self, text):
        for member in list(self.members.values()):
            member.send_text(text)

    def control(self, line):
        encoding = self.args.control_encoding
        word, _, rest = line.strip().partition(b" ")
        rest = rest.strip()
        wire = rest.decode(encoding).encode("cp950")
        if word == b"notice":
            flag, _, text = wire.partition(b" ")
            self.broadcast(b"114 " + flag + b" " + text)
        elif word == b"kick":
            self.broadcast(b"115 " + wire)
        elif word == b"send":
            self.broadcast(wire)
        elif word == b"raw":
            data = bytes.fromhex(rest.decode("ascii"))
            for member in list(self.members.values()):
                member.send_raw(data)
        elif word == b"close":
            for conn in list(self.members):
                self.drop(conn)
        elif word == b"quit":
            self.running = False
        elif word:
            event("unknown command " + word.decode("ascii", "replace"))
            return
        event("done " + word.decode("ascii", "replace"))

    def read_control(self):
        data = os.read(self.stdin.fileno(), 4096)
        if not data:
            self.selector.unregister(self.stdin)
            if not self.args.keep_running:
                self.running = False
            return
        self.stdin_rest += data
        while b"\n" in self.stdin_rest:
            line, self.stdin_rest = self.stdin_rest.split(b"\n", 1)
            try:
                self.control(line)
            except (ValueError, UnicodeError) as e:
                event("bad command: %s" % e)

    def run(self, ready_fd=None):
        event("port %d" % self.port())
        if ready_fd is not None:
            tell_ready(ready_fd, self.port())
        while self.running:
            for key, mask in self.selector.select():
                if key.data == "listen":
                    self.accept()
                elif key.data == "control":
                    self.read_control()
                elif key.fileobj in self.members:
                    if mask & selectors.EVENT_READ:
                        self.read_member(key.fileobj)
                    if key.fileobj in self.members and mask & selectors.EVENT_WRITE:
                        self.write_member(key.fileobj)
        for conn in list(self.members):
            self.drop(conn)
        self.listener.close()


def link_constant_option(text):
    """The type of --link-constant: K, as the build's file writes it."""
    try:
        return link_constant(text)
    except ValueError:
        raise BadValue("--link-constant %s: not a number (0 to 0xFFFFFFFF)" % text)


def encoding_option(text):
    """The type of --control-encoding: an encoding of text that Python knows and that reads
    ASCII as ASCII, as the commands are cut into lines and words before they are decoded."""
    ascii = b"notice 0 \t\r\n"
    try:
        if ascii.decode(text) == ascii.decode("ascii"):
            return text
    except (LookupError, UnicodeError):
        pass
    raise BadValue("--control-encoding %s: no ASCII-based text encoding Python knows" % text)


def login_payload(text, encoding):
    """The login payload that --expect-login names: the text as given (its bytes read in the
    control encoding), in CP950, and the NUL the shop sends with it. BadValue for a text the
    encoding does not read, CP950 cannot carry or one frame cannot hold."""
    def refuse(why):
        raise BadValue("--expect-login %s: %s" % (text, why))
    try:
        decoded = os.fsencode(text).decode(encoding)
    except UnicodeError:
        refuse("not %s text" % encoding)
    try:
        login = decoded.encode("cp950")
    except UnicodeError:
        refuse("not text CP950 carries")
    if len(login) > MAX_LOGIN:
        refuse("longer than a frame takes (%d bytes in CP950)" % MAX_LOGIN)
    return login + b"\0"


def tell_ready(fd, port):
    """Writes "PORT <port>" to the descriptor fd and closes it, once the port's line has gone to
    standard output: whoever waits on fd (the shop command) reads the port there. A reader that
    has gone is no matter."""
    try:
        os.write(fd, b"PORT %d\n" % port)
    except OSError:
        pass
    try:
        os.close(fd)
    except OSError:
        pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=port_option(),
                        default=0, help="port on 127.0.0.1 (0: any free)")
    parser.add_argument("--link-constant-file", help="the build's link_constant.txt")
    parser.add_argument("--link-constant", type=link_constant_option,
                        help="the link constant itself, e.g. 0x6B2E9D41")
    parser.add_argument("--money", type=whole("--money"), default=100000,
                        help="each member's money")
    parser.add_argument("--caste", type=whole("--caste", 0, len(CASTES) - 1), default=0,
                        help="each member's caste at login")
    parser.add_argument("--days", type=whole("--days", 0, INT32[1]), default=0,
                        help="days left of that caste")
    parser.add_argument("--no-discount", dest="discount", action="store_false",
                        help="send the discount field off and charge full prices")
    parser.add_argument("--plain", action="store_true", help="frames without scrambling")
    parser.add_argument("--control-encoding", type=encoding_option, default="utf-8",
                        help="encoding of the texts given on the standard input")
    parser.add_argument("--expect-login", metavar="TEXT",
                        help="report whether the login payload is exactly TEXT and its NUL")
    parser.add_argument("--keep-running", action="store_true",
                        help="keep serving after the standard input ends")
    parser.add_argument("--ready-fd", type=ready_fd_option(), metavar="FD",
                        help="also write \"PORT <port>\" to this open descriptor once listening, "
                             "then close it")
    args = parse_options("shopserver", parser)
    if args.ready_fd is not None:
        check_ready_fd("shopserver", args.ready_fd)

    try:
        if args.link_constant is not None:
            k = args.link_constant
        else:
            path = (args.link_constant_file
                    or shopframe.find_link_constant_file([os.getcwd(), here]))
            if not path:
                parser.error("link_constant.txt not found; give --link-constant-file")
            k = read_link_constant(path)
        server = Server(args, k)
    except BadValue as e:
        raise SystemExit("shopserver: %s" % e)
    server.run(args.ready_fd)


if __name__ == "__main__":
    main()
