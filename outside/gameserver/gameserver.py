#!/usr/bin/env python3
"""Stand-in game server of the zone: listens on 127.0.0.1, speaks the session frame, answers the
join handshake and then plays a script of expected and sent messages, or with --house deals
real rounds at one table. See README.md."""

import argparse
import atexit
import collections
import io
import os
import re
import select
import socket
import sys
import threading
import time

import qnvframe

# The options both server stand-ins share lie beside their folders.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from serveroptions import (INT32, BadValue, check_ready_fd, number,  # noqa: E402,F401
                           parse_options, port_option, read_input, read_link_constant,
                           ready_fd_option, seconds, whole)

QUEUE_LIMIT = 100000    # lines waiting for standard output; further ones are dropped and counted
WRITE_BYTES = 1 << 16   # the most one write to standard output carries


class _Output:
    """The server's lines on standard output. Saying a line only queues it; one thread of its
    own writes the queue in order, so that a full output holds no one who says a line (the
    dealing goes on) and lines never mix. A write that fails for good (the reader gone, the
    descriptor closed, the disk full) ends the output quietly: what is said after is dropped.
    Beyond QUEUE_LIMIT waiting lines, lines are dropped and counted, and the count is written
    once the output takes lines again. A mark in the queue is a function called once every line
    before it is written (or dropped)."""

    def __init__(self, fd=1):
        self.fd = fd
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self.items = collections.deque()  # lines (bytes) and marks (functions)
        self.lines = 0                    # of the items
        self.dropped = 0                  # said while the queue was full, not yet told
        self.gone = False
        self.writing = threading.Lock()   # held while a write to the output is under way
        self.thread = None
        self.encoding = getattr(sys.stdout, "encoding", None) or "utf-8"

    def _note(self):
        """The line that tells of the dropped lines, once; None when none were dropped."""
        if not self.dropped:
            return None
        note = b"DROPPED %d\n" % self.dropped
        self.dropped = 0
        return note

    def say(self, text):
        line = (text + "\n").encode(self.encoding, "backslashreplace")
        with self.lock:
            if self.gone:
                return
            if self.lines >= QUEUE_LIMIT:
                self.dropped += 1
                return
            note = self._note()
            if note:
                self.items.append(note)
                self.lines += 1
            self.items.append(line)
            self.lines += 1
            self._wake()

    def mark(self, function):
        with self.lock:
            if self.gone:
                function()
                return
            self.items.append(function)
            self._wake()

    def _wake(self):
        if self.thread is None:
            self.thread = threading.Thread(target=self._run, daemon=True)
            self.thread.start()
        self.changed.notify_all()

    def _take(self):
        """The lines written next, up to the next mark, and that mark (or None)."""
        batch, size = [], 0
        while self.items and size < WRITE_BYTES:
            item = self.items[0]
            if callable(item):
                if batch:
                    break
                self.items.popleft()
                return batch, item
            batch.append(self.items.popleft())
            self.lines -= 1
            size += len(item)
        if not self.items:
            note = self._note()
            if note:
                batch.append(note)
        return batch, None

    def _run(self):
        while True:
            with self.lock:
                while not self.items:
                    self.changed.wait()
                batch, mark = self._take()
                self.writing.acquire()
            try:
                self._write(b"".join(batch))
            except OSError:
                self._end()
                return
            finally:
                self.writing.release()
            if mark:
                mark()

    def _write(self, data):
        while data:
            try:
                data = data[os.write(self.fd, data):]
            except BlockingIOError:  # a descriptor someone made non-blocking: wait for room
                select.select([], [self.fd], [])

    def _end(self):
        """The output refused a write: everything waiting is dropped, the marks are called."""
        with self.lock:
            self.gone = True
            marks = [item for item in self.items if callable(item)]
            self.items.clear()
            self.lines = 0
            self.changed.notify_all()
        for mark in marks:
            mark()

    def last(self, text=None):
        """As the process ends: queues text (when given) and writes what the output takes at
        once, never waiting for room: a write under way keeps what follows it, and the rest
        goes in writes of at most PIPE_BUF bytes (a pipe takes each whole or not at all) as
        long as the output has room."""
        with self.lock:
            if self.gone:
                return
            if text is not None:
                note = self._note()
                if note:
                    self.items.append(note)
                self.items.append((text + "\n").encode(self.encoding, "backslashreplace"))
            if not self.writing.acquire(blocking=False):
                return
            data = b"".join(item for item in self.items if not callable(item))
            note = self._note()
            if note:
                data += note
            self.items.clear()
        poller = select.poll()
        poller.register(self.fd, select.POLLOUT)
        while data:
            try:
                ready = poller.poll(0)
                if not ready or ready[0][1] != select.POLLOUT:
                    return
                data = data[os.write(self.fd, data[:select.PIPE_BUF]):]
            except OSError:
                return


_output = _Output()
atexit.register(_output.last)


def say(*words):
    """One line on standard output, queued: see _Output."""
    _output.say(" ".join(str(w) for w in words))


def after_said(function):
    """Calls function (on the output's thread) once every line said before is written or
    dropped."""
    _output.mark(function)


def text_option(option, prefix):
    """The type of an option whose text goes on the wire after prefix (its escapes as a script's,
    see unescape): a BadValue unless the text is CP950 and the message fits a frame."""
    room = qnvframe.MAX_PAYLOAD - len(prefix)

    def convert(text):
        try:
            payload = unescape(text)
        except UnicodeError:
            raise BadValue("%s %s: not CP950 text" % (option, text))
        if len(payload) > room:
            raise BadValue("%s %s: longer than a message takes (%d bytes in CP950)"
                           % (option, text, room))
        return text
    return convert


def load_link_constant(path=None):
    """K from the file at path (None: the build's), or the server stopped with one line naming
    the file."""
    try:
        return read_link_constant(path or qnvframe.default_link_constant_file())
    except BadValue as e:
        raise SystemExit("gameserver: %s" % e)


def listen(port):
    """A socket listening on 127.0.0.1 at port, or the server stopped with one line naming the
    port and the system's reason (another program holds it, above all)."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(16)
    except OSError as e:
        listener.close()
        raise SystemExit("gameserver: port %d: %s" % (port, e.strerror))
    return listener


def tell_ready(fd, port):
    """Writes "PORT <port>" to the descriptor fd and closes it, once the same line has reached
    standard output: whoever waits on fd (the hall's start command) reads the port there and
    finds it in the log too. A reader that has gone is no matter."""
    def tell():
        try:
            os.write(fd, b"PORT %d\n" % port)
        except OSError:
            pass
        try:
            os.close(fd)
        except OSError:
            pass
    after_said(tell)


def exit_on_stdin_eof(on_line=None):
    """Ends the process once its standard input closes (whoever holds it, a test or the lobby,
    has gone), also when nothing reads its standard output any more by then, or when that output
    is full: "EXIT" and what else waits is written as far as the output takes it at once. Each
    whole line read before goes to on_line (bytes, without its line end) when given."""
    def watch():
        try:
            pending = b""
            while True:
                data = os.read(0, 65536)
                if not data:
                    break
                if on_line is None:
                    continue
                *lines, pending = (pending + data).split(b"\n")
                pending = pending[-4096:]
                for line in lines:
                    on_line(line.rstrip(b"\r"))
            _output.last("EXIT")
        finally:
            os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


def show(payload):
    """A payload as one printable line (CP950 shown as text)."""
    text = payload.decode("cp950", errors="backslashreplace")
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def unescape(text):
    """Script text to payload bytes: UTF-8 text becomes CP950; \\xNN, \\s, \\t, \\\\ escapes."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "x" and re.fullmatch(r"[0-9a-fA-F]{2}", text[i + 2 : i + 4]):
                out.append(int(text[i + 2 : i + 4], 16))
                i += 4
                continue
            if nxt in "st\\":
                out += {"s": b" ", "t": b"\t", "\\": b"\\"}[nxt]
                i += 2
                continue
        out += c.encode("cp950")
        i += 1
    return bytes(out)


def pattern(text):
    """A pattern over payload bytes: '*' any run, '?' any one byte, everything else literal."""
    raw = unescape(text)
    parts = []
    for b in raw:
        ch = bytes([b])
        parts.append(b".*" if ch == b"*" else b"." if ch == b"?" else re.escape(ch))
    return re.compile(b"".join(parts), re.DOTALL)


class ScriptError(Exception):
    pass


def send_at_once(sock):
    """A TCP link sends each message at once: the game's small messages often follow one
    another, and none may wait for the acknowledgement of the one before (Nagle)."""
    if sock.family in (socket.AF_INET, socket.AF_INET6) and sock.type == socket.SOCK_STREAM:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


class Connection:
    def __init__(self, sock, cid, k, timeout):
        send_at_once(sock)
        self.sock = sock
        self.cid = cid
        self.k = k
        self.timeout = timeout
        self.reader = qnvframe.FrameReader(k)
        self.pending = []
        self.ignored = []
        self.closed = False

    def next_message(self):
        """The next payload that is not ignored; None when the peer closed."""
        deadline = time.monotonic() + self.timeout
        while True:
            while self.pending:
                payload = self.pending.pop(0)
                say("RECV", self.cid, show(payload))
                if not any(p.fullmatch(payload) for p in self.ignored):
                    return payload
            left = deadline - time.monotonic()
            if left <= 0:
                raise ScriptError("no message within %d s" % self.timeout)
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                data = b""
            if not data:
                return None
            try:
                self.pending += self.reader.feed(data)
            except qnvframe.BadFrame as e:
                raise ScriptError("bad frame from the client: %s" % e)

    def send(self, payload):
        say("SEND", self.cid, show(payload))
        self.sock.sendall(qnvframe.build_frame(payload, self.k))

    def send_raw(self, data):
        say("SENDRAW", self.cid, data.hex())
        self.sock.sendall(data)

    def close(self):
        if not self.closed:
            self.closed = True
            try:
                self.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.sock.close()


# Script commands: name -> function(connection, argument). Add new commands here; each line of
# a script is "command argument", the argument being the rest of the line.
def cmd_expect(conn, arg):
    want = pattern(arg)
    got = conn.next_message()
    if got is None:
        raise ScriptError("closed while expecting %r" % arg)
    if not want.fullmatch(got):
        raise ScriptError("expected %r, got %r" % (arg, show(got)))


def cmd_send(conn, arg):
    conn.send(unescape(arg))


def cmd_sendraw(conn, arg):
    conn.send_raw(bytes.fromhex(arg))


def cmd_sendmany(conn, arg):
    """Several frames in one segment: texts separated by ' | '."""
    data = b"".join(qnvframe.build_frame(unescape(t), conn.k) for t in arg.split(" | "))
    for t in arg.split(" | "):
        say("SEND", conn.cid, show(unescape(t)))
    conn.sock.sendall(data)


def cmd_sendsplit(conn, arg):
    """One frame in two segments, the second after the first has surely left."""
    frame = qnvframe.build_frame(unescape(arg), conn.k)
    say("SEND", conn.cid, show(unescape(arg)))
    half = len(frame) // 2
    conn.sock.sendall(frame[:half])
    time.sleep(0.2)
    conn.sock.sendall(frame[half:])


def cmd_ignore(conn, arg):
    conn.ignored.append(pattern(arg))


def cmd_close(conn, arg):
    conn.close()


def cmd_sleep(conn, arg):
    """Lets the given seconds pass: the time a player has to act or to answer."""
    time.sleep(float(arg))


def cmd_wait_close(conn, arg):
    while conn.next_message() is not None:
        pass


COMMANDS = {
    "expect": cmd_expect,
    "send": cmd_send,
    "sendraw": cmd_sendraw,
    "sendmany": cmd_sendmany,
    "sendsplit": cmd_sendsplit,
    "ignore": cmd_ignore,
    "close": cmd_close,
    "sleep": cmd_sleep,
    "wait-close": cmd_wait_close,
}


def _seconds(text):
    seconds = float(text)
    if not 0 <= seconds <= 3600:
        raise ValueError("%r is not 0 to 3600 seconds" % text)
    return seconds


def _payload(text):
    payload = unescape(text)
    if len(payload) > qnvframe.MAX_PAYLOAD:
        raise ValueError("%d bytes do not fit a frame" % len(payload))
    return payload


# What each command's argument must be; checked when the script is read, so that a bad line
# stops the server at once instead of failing a game's connection later.
ARGUMENT_CHECKS = {
    "expect": unescape,
    "send": _payload,
    "sendraw": bytes.fromhex,
    "sendmany": lambda arg: [_payload(t) for t in arg.split(" | ")],
    "sendsplit": _payload,
    "ignore": unescape,
    "sleep": _seconds,
}


def load_script(path):
    """The script's steps (line number, command, argument). A file that cannot be read, is no
    UTF-8 text or has a bad line stops the server with the file (and the line)."""
    try:
        data = read_input(path)
    except ValueError as e:
        raise SystemExit("gameserver: %s" % e)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        before = data[:e.start].decode("utf-8")
        line = len(io.StringIO(before + ".", newline=None).readlines())
        raise SystemExit("%s:%d: not UTF-8 text (byte 0x%02x)" % (path, line, data[e.start]))
    steps = []
    # Lines end as a text file's do when it is opened: at "\n", "\r\n" or "\r".
    for number, line in enumerate(io.StringIO(text, newline=None), 1):
        line = line.rstrip("\r\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        command, _, arg = line.lstrip().partition(" ")
        if command not in COMMANDS:
            raise SystemExit("%s:%d: unknown command %r" % (path, number, command))
        try:
            ARGUMENT_CHECKS.get(command, str)(arg)
        except ValueError as e:
            raise SystemExit("%s:%d: bad argument of %s: %s" % (path, number, command, e))
        steps.append((number, command, arg))
    return steps


def handshake(conn, args):
    """The join: an optional "123 <server code>", then "104 <game> <free id> <nickname>".
    True when the game was let in."""
    msg = conn.next_message()
    code = None
    if msg is not None and msg.startswith(b"123 "):
        code = msg[4:]
        msg = conn.next_message()
    if msg is None or not msg.startswith(b"104 "):
        say("JOINBAD", conn.cid, show(msg or b""))
        return False
    words = msg[4:].split(b" ", 2) + [b"", b""]
    say("JOIN", conn.cid, "code=" + (show(code) if code is not None else "-"),
        "game=" + show(words[0]), "freeid=" + show(words[1]), "nick=" + show(words[2]))
    if args.server_code is not None and code != unescape(args.server_code):
        conn.send(b"106 ")
        return False
    if args.join == "refuse":
        conn.send(b"106 ")
        return False
    if args.join == "full":
        conn.send(b"102 ")
        return False
    conn.send(b"107 " + unescape(args.reply))
    return True


def serve(conn, args, steps):
    say("CONNECT", conn.cid)
    try:
        if args.join != "none" and not handshake(conn, args):
            conn.close()
            return
        for number, command, arg in steps:
            if conn.closed:
                break
            try:
                COMMANDS[command](conn, arg)
            except ScriptError as e:
                say("SCRIPT", conn.cid, "FAIL", "line %d:" % number, e)
                return
        if steps:
            say("SCRIPT", conn.cid, "OK")
        # Keep reading until the game leaves, so that everything it sends is logged.
        while not conn.closed and conn.next_message() is not None:
            pass
    except ScriptError as e:
        say("SCRIPT", conn.cid, "FAIL", e)
    except OSError as e:
        say("ERROR", conn.cid, e)
    finally:
        conn.close()
        say("CLOSED", conn.cid)


def main(argv):
    # The house mode deals real rounds instead of playing a script; it has options of its own.
    if "--house" in argv:
        import house
        return house.main(argv)
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=port_option(), default=0,
                        help="port on 127.0.0.1 (0: any free)")
    parser.add_argument("--link-constant", help="file holding K (default: the build's)")
    parser.add_argument("--join", choices=["accept", "refuse", "full", "none"], default="accept")
    parser.add_argument("--reply", type=text_option("--reply", b"107 "), default="0212 x",
                        help="words of the 107 join reply")
    parser.add_argument("--server-code", type=text_option("--server-code", b"123 "),
                        help="refuse joins that do not bring this code")
    parser.add_argument("--script", help="file of script lines, run after the join")
    parser.add_argument("--timeout", type=seconds("--timeout"), default=30,
                        help="seconds to wait for a message")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes (for tests)")
    args = parse_options("gameserver", parser, argv)

    k = load_link_constant(args.link_constant)
    steps = load_script(args.script) if args.script else []

    listener = listen(args.port)
    say("PORT", listener.getsockname()[1])

    if args.exit_on_stdin_eof:
        exit_on_stdin_eof()

    cid = 0
    while True:
        sock, _ = listener.accept()
        cid += 1
        conn = Connection(sock, cid, k, args.timeout)
        threading.Thread(target=serve, args=(conn, args, steps), daemon=True).start()


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except KeyboardInterrupt:
        pass
