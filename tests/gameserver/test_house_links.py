"""The house mode over real sockets: the join, bytes that are no frames, texts that are no
messages, a client that goes away, the room's limits taken from the lobby's file, the files it
reads, the port told to whoever waits for it, and an output that is full or gone."""

import os
import queue
import select
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

import qnvframe

HERE = os.path.dirname(os.path.abspath(__file__))
GAMESERVER = os.path.join(HERE, "..", "..", "outside", "gameserver", "gameserver.py")
K = 0x5A17C3E9


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class House:
    """gameserver.py --house as a child process, its lines read as they come."""

    def __init__(self, folder, *options, pass_fds=(), wait_for_port=True):
        constant = os.path.join(folder, "k.txt")
        with open(constant, "w") as f:
            f.write("0x%08X\n" % K)
        self.proc = subprocess.Popen(
            [sys.executable, GAMESERVER, "--house", "--link-constant", constant,
             "--exit-on-stdin-eof", "--bots", "0", "--pause", "0", "--bot-delay", "0",
             *options], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            pass_fds=pass_fds)
        self.lines = queue.Queue()
        if wait_for_port:
            self.follow()
            self.port = int(self.expect("PORT ").split()[1])

    def follow(self):
        """Reads the house's lines from now on."""
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stdout:
            self.lines.put(line.decode("utf-8", "replace").rstrip("\n"))
        self.lines.put(None)

    def expect(self, start, timeout=20):
        """The next line that starts so (or with one of a tuple of starts); fails on the end of
        the output or a time-out."""
        while True:
            line = self.lines.get(timeout=timeout)
            if line is None:
                raise AssertionError("the server ended before %r" % start)
            if line.startswith(start):
                return line

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait(10)
        self.proc.stdout.close()


class Game:
    """A table client's side of the link: the join, then game texts."""

    def __init__(self, port, freeid, name=b"Alice"):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.reader = qnvframe.FrameReader(K)
        self.got = []
        self.send_payload(b"104 vxk40217 %d %s" % (freeid, name))
        assert self.next() == b"107 0212 x"
        self.send(b"105 0 %d %s" % (freeid, name))

    def send_payload(self, payload):
        self.sock.sendall(qnvframe.build_frame(payload, K))

    def send(self, text):
        self.send_payload(b"103 " + text)

    def next(self):
        while not self.got:
            data = self.sock.recv(65536)
            if not data:
                return None
            self.got += self.reader.feed(data)
        return self.got.pop(0)

    def until(self, prefix):
        while True:
            payload = self.next()
            if payload is None or payload.startswith(prefix):
                return payload

    def close(self):
        self.sock.close()


class Links(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def house(self, *options, **popen):
        h = House(self.folder.name, *options, **popen)
        self.addCleanup(h.stop)
        return h

    def test_links_send_at_once(self):
        import house
        listener = socket.create_server(("127.0.0.1", 0))
        client = socket.create_connection(listener.getsockname())
        accepted, _ = listener.accept()
        link = house.Link(accepted, 1, K, 1)
        self.assertEqual(accepted.getsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY), 1)
        link.close()
        client.close()
        listener.close()

    def test_bad_bytes_cost_only_their_own_link(self):
        h = self.house("--action-time", "1")
        junk = socket.create_connection(("127.0.0.1", h.port))
        junk.sendall(b"\x00\x01 nonsense that is no frame at all" * 8)
        h.expect("JOINBAD")
        junk.close()
        member = Game(h.port, 10001)
        h.expect("SEAT 10001 1")
        self.assertEqual(member.until(b"103 205"), b"103 205 0 0 4 0 0 1 10001 0 0 0 0")
        for payload in (b"\xff" * 9, b"103 \xa4\xa4 1", b"103 236 1 1 1 1 1", b"7"):
            member.send_payload(payload)
            h.expect("REFUSED 2 ")
        member.sock.sendall(b"+\xff\xff\xff\xff\x00")  # a frame no sender makes
        h.expect("BADFRAME 2")
        member.close()
        h.expect("UNSEAT 10001 1")
        again = Game(h.port, 10001)
        self.assertIsNotNone(again.until(b"103 142 0 0"))
        h.expect("SEAT 10001 1")
        again.close()

    def test_a_client_that_leaves_is_unseated_and_the_others_are_told(self):
        h = self.house("--action-time", "30")
        first = Game(h.port, 10001)
        first.until(b"103 238")  # the round has begun: the member is asked for a bet
        second = Game(h.port, 10002, b"Bea")
        self.assertEqual(second.until(b"103 205"), b"103 205 2 0 4 1 10002 1 10001 0 0 0 0")
        first.close()
        h.expect("UNSEAT 10001 1")
        self.assertEqual(second.until(b"103 141"), b"103 141 10001 0 0")
        self.assertEqual(second.until(b"103 205"), b"103 205 2 0 4 1 10002 0 0 0 0 0 0")
        second.close()

    def test_a_house_held_between_rounds_on_its_command_line_begins_the_next_only_on_go(self):
        # As the window tests start it: after a round it says it is held, and the next round
        # begins only once a line "go" comes.
        h = self.house("--action-time", "1", "--ack-timeout", "0.5", "--hold-between-rounds")
        member = Game(h.port, 10001)
        h.expect("ROUND 1 END", timeout=120)
        following = h.expect(("HELD ", "ROUND "), timeout=120)
        self.assertEqual(following, "HELD 2")
        h.proc.stdin.write(b"go\n")
        h.proc.stdin.flush()
        self.assertEqual(h.expect(("GO ", "ROUND "), timeout=120), "GO 2")
        self.assertEqual(h.expect("ROUND ", timeout=120), "ROUND 2 START")
        member.close()

    def test_the_room_comes_from_the_lobby_file(self):
        ini = os.path.join(self.folder.name, "lobby.ini")
        params = ["0"] * 60
        params[8], params[11], params[12], params[15], params[18] = "1", "200", "3000", "15", "R7"
        with open(ini, "w", encoding="ascii") as f:
            f.write("; room\n[Lobby]\nRoom=R7\n[Room]\nParameter=%s\n" % "\t".join(params))
        h = self.house("--lobby-ini", ini, "--max-bet", "2500")
        line = h.expect("HOUSE")
        self.assertIn("min=200 max=2500 time=15 table=1", line)
        member = Game(h.port, 10001)
        self.assertEqual(member.until(b"103 131"),
                         b"103 131 0 200 2500 15 Table\x031 R7 0 0 0 0 1 0 0")
        self.assertEqual(member.until(b"103 205"), b"103 205 0 0 1 0 0 0 0 1 10001 0 0")
        member.close()

    def test_a_damaged_lobby_file_the_lobby_runs_with_starts_the_house(self):
        # Lines the lobby passes over, sections and keys in another case, CR LF line ends and
        # zero bytes: the lobby runs with each, and so does the house, with the room it finds.
        ini = os.path.join(self.folder.name, "lobby.ini")
        cases = [  # the file, the room's limits as the house tells them
            (b"[Lobby]\nStart=join\n[Room\nPosition=4\n", "min=100 max=10000 time=30 table=4"),
            (b"[ROOM]\r\nparameter=0 0 1 0 0 21 0 0 1 0 0 50 500 0 0 20\r\n",
             "min=50 max=500 time=20 table=1"),
            (b"[Room]\nParameter=0 0 0 0 0 0 0 0 0 0 0 200 \0 300\n",
             "min=200 max=10000 time=30 table=4"),
            (b"Parameter=no section\n[Room]x\n\xa4\xa4=\n", "min=100 max=10000 time=30 table=4"),
        ]
        for data, limits in cases:
            with self.subTest(data):
                write(ini, data)
                h = House(self.folder.name, "--lobby-ini", ini)
                try:
                    self.assertIn(limits, h.expect("HOUSE"))
                finally:
                    h.stop()

    def test_impossible_rooms_stop_the_server_with_a_reason(self):
        bad = os.path.join(self.folder.name, "bad.ini")
        with open(bad, "w") as f:
            f.write("[Room]\nParameter=0 0 0 0 0 0 0 0 0 0 0 500 100\n")
        for options, reason in [(("--min-bet", "500", "--max-bet", "100"), b"minimum"),
                                (("--decks", "17"), b"decks"), (("--action-time", "0"), b"time"),
                                (("--lobby-ini", bad), b"bad.ini"),
                                (("--lobby-ini", bad + ".none"), b"bad.ini.none"),
                                (("--ready-fd", "99"), b"--ready-fd 99: Bad file descriptor")]:
            with self.subTest(options=options):
                run = subprocess.run([sys.executable, GAMESERVER, "--house", *options],
                                     capture_output=True, timeout=20)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(reason, run.stderr)
                self.assertEqual(run.stdout, b"")

    def test_a_ready_descriptor_or_a_port_it_cannot_take_is_refused_in_one_line(self):
        # The standard descriptors are open, but taking the port there would close one of them;
        # a port out of range is no port in either mode.
        cases = [  # options, what is said
            (("--house", "--ready-fd", "0"), "--ready-fd 0: not a descriptor of its own (0, 1 "
             "and 2 are standard input, output and error)"),
            (("--house", "--ready-fd", "1"), "--ready-fd 1: not a descriptor of its own (0, 1 "
             "and 2 are standard input, output and error)"),
            (("--house", "--ready-fd", "2"), "--ready-fd 2: not a descriptor of its own (0, 1 "
             "and 2 are standard input, output and error)"),
            (("--house", "--ready-fd", "-1"), "--ready-fd -1: Bad file descriptor"),
            (("--house", "--ready-fd", "%d" % 2**40), "--ready-fd %d: Bad file descriptor" % 2**40),
            (("--house", "--port", "65536"), "--port 65536: no port (0 to 65535)"),
            (("--house", "--port", "99999"), "--port 99999: no port (0 to 65535)"),
            (("--house", "--port", "-1"), "--port -1: no port (0 to 65535)"),
            (("--port", "99999"), "--port 99999: no port (0 to 65535)"),
            (("--port", "-1"), "--port -1: no port (0 to 65535)"),
        ]
        for options, said in cases:
            with self.subTest(options=options):
                run = subprocess.run([sys.executable, GAMESERVER, *options],
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), "gameserver: %s\n" % said)
                self.assertEqual(run.stdout, b"")

    def test_a_room_the_house_cannot_deal_is_said_in_one_line_naming_the_file(self):
        ini = os.path.join(self.folder.name, "lobby.ini")
        write(ini, b"[Lobby]\nRoom=R7\n[Room]\nParameter=0 0 0 0 0 0 0 0 0 0 0 10000 100 0 0 30 "
              b"0 0 R7\n")
        cases = [  # options, what is said
            ((), "%s: room R7 has bets of 10000 to 100: a room's minimum bet must be 1 to its "
             "maximum" % ini),
            (("--max-bet", "50"), "%s: room R7 has bets of 10000 to 50 (the maximum from "
             "--max-bet): a room's minimum bet must be 1 to its maximum" % ini),
            (("--min-bet", "500", "--max-bet", "100"), "bets must satisfy 1 <= minimum <= maximum"),
        ]
        for options, said in cases:
            with self.subTest(options=options):
                run = subprocess.run([sys.executable, GAMESERVER, "--house", "--lobby-ini", ini,
                                      *options], stdin=subprocess.DEVNULL, capture_output=True,
                                     timeout=20)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), "gameserver: %s\n" % said)
                self.assertEqual(run.stdout, b"")
        # The bets given on the command line are dealt instead of the file's.
        h = self.house("--lobby-ini", ini, "--min-bet", "10", "--max-bet", "100")
        self.assertIn("min=10 max=100", h.expect("HOUSE"))

    def test_the_stack_and_the_script_are_read_as_the_lobby_file_is(self):
        # Neither waits for the writer of a named pipe or reads without end.
        constant = os.path.join(self.folder.name, "k.txt")
        write(constant, b"0x%08X\n" % K)
        cases = [  # what stands there, and why it is not read
            ("a named pipe", os.mkfifo, "not a regular file"),
            ("a folder", os.mkdir, "Is a directory"),
            ("a file over 1 MiB", lambda path: write(path, b"#" * (1 << 20) + b"\n"),
             "larger than 1048576 bytes"),
            ("nothing", lambda path: None, "No such file or directory"),
        ]
        for option in (["--house", "--stack"], ["--script"]):
            for n, (what, make, why) in enumerate(cases):
                with self.subTest(option=option[-1], what=what):
                    path = os.path.join(self.folder.name, "%s%d" % (option[-1][2:], n))
                    make(path)
                    run = subprocess.run([sys.executable, GAMESERVER, "--link-constant",
                                          constant, *option, path], stdin=subprocess.DEVNULL,
                                         capture_output=True, timeout=20)
                    self.assertEqual(run.returncode, 1)
                    self.assertEqual(run.stderr.decode(),
                                     "gameserver: cannot read %s (%s)\n" % (path, why))
                    self.assertEqual(run.stdout, b"")
        # What a stack holds is said with the file too.
        stack = os.path.join(self.folder.name, "stack.txt")
        for data, said in [(b"2 10 # the first\n33 x5\n", "line 2: x5 is no card code"),
                           (b"2 10\n14 # \xa4\xa4\n", "line 2 is not ASCII text"),
                           (b"0\n", "line 1: 0 is no card code"),
                           (b"2 2 2 2 2 2 2\n",
                            "card 2 is stacked more often than the shoe holds it")]:
            with self.subTest(stack=data):
                write(stack, data)
                run = subprocess.run([sys.executable, GAMESERVER, "--house", "--stack", stack],
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), "gameserver: %s: %s\n" % (stack, said))

    def test_the_port_is_told_on_the_ready_descriptor_once_the_output_has_it(self):
        ready, told = os.pipe()
        h = self.house("--ready-fd", str(told), pass_fds=(told,), wait_for_port=False)
        os.close(told)
        with os.fdopen(ready, "rb") as f:
            line = f.read()  # to its end: the house closes the descriptor
        # By then the house's own first line stands on its output.
        self.assertEqual(select.select([h.proc.stdout], [], [], 0)[0], [h.proc.stdout])
        h.follow()
        h.port = int(h.expect("PORT ").split()[1])
        self.assertEqual(line, b"PORT %d\n" % h.port)

    def test_a_full_or_gone_output_stops_neither_the_table_nor_the_end_with_the_input(self):
        constant = os.path.join(self.folder.name, "k.txt")
        write(constant, b"0x%08X\n" % K)
        for fate in ("full", "gone"):
            with self.subTest(fate):
                out, into = os.pipe()
                ready, told = os.pipe()
                proc = subprocess.Popen(
                    [sys.executable, GAMESERVER, "--house", "--link-constant", constant,
                     "--exit-on-stdin-eof", "--bots", "0", "--ready-fd", str(told)],
                    stdin=subprocess.PIPE, stdout=into, pass_fds=(told,))
                os.close(told)
                os.close(into)
                self.addCleanup(proc.wait)
                self.addCleanup(proc.kill)
                with os.fdopen(ready, "rb") as f:
                    port = int(f.read().split()[1])
                if fate == "full":
                    # Filled through an open of its own, so that the house's end still waits.
                    fill = os.open("/proc/self/fd/%d" % out, os.O_WRONLY | os.O_NONBLOCK)
                    try:
                        while True:
                            os.write(fill, b"." * 4096)
                    except BlockingIOError:
                        pass
                    os.close(fill)
                else:
                    os.close(out)
                member = Game(port, 10001)
                self.assertIsNotNone(member.until(b"103 142 0 0"))
                for n in range(100):
                    member.send(b"113 line %d %s" % (n, b"x" * 200))
                    self.assertEqual(member.until(b"103 149"),
                                     b"103 149 10001 line %d %s" % (n, b"x" * 200))
                member.close()
                proc.stdin.close()
                self.assertEqual(proc.wait(20), 0)
                if fate == "full":
                    os.close(out)

    def test_a_lobby_file_that_cannot_be_read_stops_the_server_at_once_with_its_reason(self):
        # Read as the lobby reads its own: a named pipe without a writer, a device, a folder or a
        # link loop is said at once, as is a file over the lobby's bound, and nothing is waited
        # for or read without end.
        cases = [  # what stands there, and why it is not read
            ("a named pipe", os.mkfifo, "not a regular file"),
            ("a link to /dev/zero", lambda ini: os.symlink("/dev/zero", ini), "not a regular file"),
            ("a folder", os.mkdir, "Is a directory"),
            ("a link loop", lambda ini: os.symlink(os.path.basename(ini), ini),
             "Too many levels of symbolic links"),
            ("a file over 1 MiB", lambda ini: write(ini, b";" * (1 << 20) + b"\n"),
             "larger than 1048576 bytes"),
            ("nothing", lambda ini: None, "No such file or directory"),
        ]
        for n, (name, make, why) in enumerate(cases):
            with self.subTest(name):
                ini = os.path.join(self.folder.name, "lobby%d.ini" % n)
                make(ini)
                run = subprocess.run([sys.executable, GAMESERVER, "--house", "--lobby-ini", ini],
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
                self.assertNotEqual(run.returncode, 0)
                self.assertEqual(run.stderr.decode(),
                                 "gameserver: cannot read %s (%s)\n" % (ini, why))
                self.assertEqual(run.stdout, b"")
        # A file of the bound itself is read.
        ini = os.path.join(self.folder.name, "lobby.ini")
        write(ini, b";" * ((1 << 20) - 1) + b"\n")
        h = self.house("--lobby-ini", ini)
        self.assertIn("min=100 max=10000 time=30 table=4", h.expect("HOUSE"))

    def test_the_server_ends_with_its_input_also_when_its_output_is_gone(self):
        # The lobby that held its input has ended, and so has whatever read its lines.
        constant = os.path.join(self.folder.name, "k.txt")
        with open(constant, "w") as f:
            f.write("0x%08X\n" % K)
        for mode, last in ((["--house", "--bots", "0"], b"HOUSE "), ([], b"PORT ")):
            with self.subTest(mode=mode):
                proc = subprocess.Popen(
                    [sys.executable, GAMESERVER, *mode, "--link-constant", constant,
                     "--exit-on-stdin-eof"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL)
                # Its lines up to the last it writes before anyone joins.
                for line in proc.stdout:
                    if line.startswith(last):
                        break
                else:
                    self.fail("the server ended before %r" % last)
                proc.stdout.close()
                proc.stdin.close()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
                    self.fail("the server runs on")


if __name__ == "__main__":
    unittest.main()
