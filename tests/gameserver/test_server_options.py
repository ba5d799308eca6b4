"""Both stand-in servers' command lines, as the hall's start and shop commands and the tests start
them: a value an option cannot take is refused in one line with status 1, before a port is taken,
and every value within an option's range is taken; the descriptor that waits for the port must
take it."""

import concurrent.futures
import os
import select
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
OUTSIDE = os.path.join(HERE, "..", "..", "outside")
K = "0x6B2E9D41"
# Each server as it names itself, and its command: a server that starts all the same ends with
# its input, as the shop server does of itself. Each finds K in the file the environment names.
GAMESERVER = ("gameserver", [sys.executable, os.path.join(OUTSIDE, "gameserver", "gameserver.py"),
                             "--exit-on-stdin-eof"])
HOUSE = ("gameserver", GAMESERVER[1] + ["--house"])
SHOPSERVER = ("shopserver", [sys.executable, os.path.join(OUTSIDE, "shopserver", "shopserver.py")])
INT32 = "(-2147483648 to 2147483647)"
SECONDS = "not a number of seconds (0 to 3600)"
TOO_MANY_DIGITS = "9" * 4301  # more than Python turns into a number


class Options(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.fds = []
        self.constant = self.file("k.txt", K + "\n")

    def file(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def descriptor(self, fd):
        """A descriptor handed to the server; closed after the test."""
        self.fds.append(fd)
        self.addCleanup(os.close, fd)
        return fd

    def env(self):
        return dict(os.environ, QNV_LINK_CONSTANT_FILE=self.constant)

    def run_servers(self, runs):
        """Each (command, options) run to its end, its input ending at once; a few at a time."""
        def run(command_options):
            command, options = command_options
            return subprocess.run(command + list(options), input=b"", capture_output=True,
                                  timeout=60, pass_fds=tuple(self.fds), env=self.env())
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            return list(pool.map(run, runs))

    def start_servers(self, runs):
        """Each (command, options) started, and ended by the end of its input once it has said
        its first line (or has ended without one): its status, its standard error and the first
        word of that line; a few at a time."""
        def start(command_options):
            command, options = command_options
            with subprocess.Popen(command + list(options), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  pass_fds=tuple(self.fds), env=self.env()) as proc:
                said = select.select([proc.stdout], [], [], 60)[0]  # bounded against a hang
                first = proc.stdout.readline() if said else b""
                _, errors = proc.communicate(timeout=60)
                return proc.returncode, errors.decode(), first.split(b" ")[0].upper()
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            return list(pool.map(start, runs))

    def test_a_value_an_option_cannot_take_is_refused_in_one_line(self):
        read_end, write_end = os.pipe()
        self.descriptor(write_end)
        read_end = self.descriptor(read_end)
        sock = socket.socket()
        self.addCleanup(sock.close)
        socket_fd = self.descriptor(os.dup(sock.fileno()))
        taken = socket.socket()
        self.addCleanup(taken.close)
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        held = str(taken.getsockname()[1])
        in_use = "port %s: Address already in use" % held
        path = os.path.join(self.folder.name, "port.txt")
        open(path, "w").close()
        read_only = self.descriptor(os.open(path, os.O_RDONLY))
        full = self.descriptor(os.open("/dev/full", os.O_WRONLY))
        empty = self.file("empty.txt", "")
        wide = self.file("wide.txt", "0x100000000\n")
        missing = os.path.join(self.folder.name, "none.txt")
        folder = self.folder.name
        port = "no port (0 to 65535)"
        seconds = SECONDS
        no_k = "no link constant (0 to 0xFFFFFFFF)"
        cases = [  # the server, its options, what it says
            (GAMESERVER, ("--port", "abc"), "--port abc: " + port),
            (GAMESERVER, ("--port=",), "--port : " + port),
            (GAMESERVER, ("--port", TOO_MANY_DIGITS), "--port %s: %s" % (TOO_MANY_DIGITS, port)),
            (GAMESERVER, ("--port", held), in_use),
            (GAMESERVER, ("--timeout", "soon"), "--timeout soon: " + seconds),
            (GAMESERVER, ("--timeout", "nan"), "--timeout nan: " + seconds),
            (GAMESERVER, ("--timeout", "1e308"), "--timeout 1e308: " + seconds),
            (GAMESERVER, ("--link-constant", folder), "cannot read %s (Is a directory)" % folder),
            (GAMESERVER, ("--server-code", "\xff"), "--server-code \xff: not CP950 text"),
            (GAMESERVER, ("--reply", "\xff"), "--reply \xff: not CP950 text"),
            (HOUSE, ("--port", "80.5"), "--port 80.5: " + port),
            (HOUSE, ("--port", held), in_use),
            (HOUSE, ("--ready-fd", "abc"), "--ready-fd abc: not a whole number"),
            (HOUSE, ("--ready-fd", TOO_MANY_DIGITS), "--ready-fd %s: Bad file descriptor"
             % TOO_MANY_DIGITS),
            (HOUSE, ("--ready-fd", "%d" % read_end), "--ready-fd %d: not open for writing"
             % read_end),
            (HOUSE, ("--ready-fd", "%d" % read_only), "--ready-fd %d: not open for writing"
             % read_only),
            (HOUSE, ("--ready-fd", "%d" % socket_fd), "--ready-fd %d: neither a pipe nor a file"
             % socket_fd),
            (HOUSE, ("--ready-fd", "%d" % full), "--ready-fd %d: neither a pipe nor a file"
             % full),
            (HOUSE, ("--min-bet", "1e3"), "--min-bet 1e3: not a whole number (1 to 2147483647)"),
            (HOUSE, ("--action-time", "abc"), "--action-time abc: not a whole number (1 to 600)"),
            (HOUSE, ("--action-time", "30s"), "--action-time 30s: not a whole number (1 to 600)"),
            (HOUSE, ("--decks", "six"), "--decks six: not a whole number (1 to 16)"),
            (HOUSE, ("--decks", TOO_MANY_DIGITS), "--decks %s: not a whole number (1 to 16)"
             % TOO_MANY_DIGITS),
            (HOUSE, ("--bots", "1_0"), "--bots 1_0: not a whole number (0 to 3)"),
            (HOUSE, ("--seed", "0x10"), "--seed 0x10: not a whole number (-9223372036854775808 "
             "to 9223372036854775807)"),
            (HOUSE, ("--seed", TOO_MANY_DIGITS), "--seed %s: not a whole number "
             "(-9223372036854775808 to 9223372036854775807)" % TOO_MANY_DIGITS),
            (HOUSE, ("--member-money", "1.5"), "--member-money 1.5: not a whole number " + INT32),
            (HOUSE, ("--jackpot", " 5"), "--jackpot  5: not a whole number (0 to 2146483647)"),
            (HOUSE, ("--ack-timeout", "inf"), "--ack-timeout inf: " + seconds),
            (HOUSE, ("--ack-timeout", "1e308"), "--ack-timeout 1e308: " + seconds),
            (HOUSE, ("--bot-delay", "x"), "--bot-delay x: " + seconds),
            (HOUSE, ("--bot-delay", "1e308"), "--bot-delay 1e308: " + seconds),
            (HOUSE, ("--pause", "1e308"), "--pause 1e308: " + seconds),
            (HOUSE, ("--special-rate", "nan"), "--special-rate nan: not a number (0 to 1)"),
            (HOUSE, ("--busy", "half"), "--busy half: not a number (0 to 1)"),
            (HOUSE, ("--link-constant", missing), "cannot read %s (No such file or directory)"
             % missing),
            (HOUSE, ("--link-constant", "/dev/null"), "cannot read /dev/null (not a regular "
             "file)"),
            (HOUSE, ("--link-constant", empty), "%s: %s" % (empty, no_k)),
            (HOUSE, ("--link-constant", wide), "%s: %s" % (wide, no_k)),
            (HOUSE, ("--server-code", "\xff"), "--server-code \xff: not CP950 text"),
            (SHOPSERVER, ("--port", "abc"), "--port abc: " + port),
            (SHOPSERVER, ("--ready-fd", "abc"), "--ready-fd abc: not a whole number"),
            (SHOPSERVER, ("--ready-fd", "%d" % read_end), "--ready-fd %d: not open for writing"
             % read_end),
            (SHOPSERVER, ("--ready-fd", "%d" % socket_fd),
             "--ready-fd %d: neither a pipe nor a file" % socket_fd),
            (SHOPSERVER, ("--ready-fd", "%d" % full), "--ready-fd %d: neither a pipe nor a file"
             % full),
            (SHOPSERVER, ("--money", "lots"), "--money lots: not a whole number " + INT32),
            (SHOPSERVER, ("--caste", "x"), "--caste x: not a whole number (0 to 3)"),
            (SHOPSERVER, ("--link-constant", "K"), "--link-constant K: not a number (0 to "
             "0xFFFFFFFF)"),
            (SHOPSERVER, ("--link-constant-file", missing), "cannot read %s (No such file or "
             "directory)" % missing),
            (SHOPSERVER, ("--link-constant-file", folder), "cannot read %s (Is a directory)"
             % folder),
            (SHOPSERVER, ("--link-constant-file", empty), "%s: %s" % (empty, no_k)),
            (SHOPSERVER, ("--expect-login", "\xff"), "--expect-login \xff: not text CP950 "
             "carries"),
            (SHOPSERVER, ("--control-encoding", "ascii", "--expect-login", "\xe9"),
             "--expect-login \xe9: not ascii text"),
            (SHOPSERVER, ("--control-encoding", "nope"), "--control-encoding nope: no "
             "ASCII-based text encoding Python knows"),
            (SHOPSERVER, ("--control-encoding", "utf-16"), "--control-encoding utf-16: no "
             "ASCII-based text encoding Python knows"),
        ]
        runs = self.run_servers([(command, options) for (_, command), options, _ in cases])
        for ((name, command), options, said), run in zip(cases, runs):
            with self.subTest(server=os.path.basename(command[1]), options=options):
                self.assertEqual((run.returncode, run.stderr.decode(), run.stdout),
                                 (1, "%s: %s\n" % (name, said), b""))

    def test_each_bound_is_taken_and_one_past_it_refused(self):
        # Taken: the server starts (its first line tells the port) and ends with its input. The
        # highest port may be held by another program just then, and the server says so.
        most = "2147483647"
        wide = "9223372036854775807"
        port = "no port (0 to 65535)"
        bets = "not a whole number (1 to 2147483647)"
        cases = [  # the server, the option, values taken, values one past them, why; and the
                   # options a value taken needs besides
            (GAMESERVER, "--port", ("0", "65535"), ("-1", "65536"), port, ()),
            (GAMESERVER, "--timeout", ("0", "3600"), ("-0.01", "3600.01"), SECONDS, ()),
            (GAMESERVER, "--reply", ("x" * 4079, "\u4e2d" * 2039 + "x"),
             ("x" * 4080, "\u4e2d" * 2040), "longer than a message takes (4079 bytes in CP950)",
             ()),
            (GAMESERVER, "--server-code", ("x" * 4079,), ("x" * 4080,),
             "longer than a message takes (4079 bytes in CP950)", ()),
            (HOUSE, "--port", ("0", "65535"), ("-1", "65536"), port, ()),
            (HOUSE, "--min-bet", ("1", most), ("0", "2147483648"), bets, ("--max-bet", most)),
            (HOUSE, "--max-bet", ("1", most), ("0", "2147483648"), bets, ("--min-bet", "1")),
            (HOUSE, "--action-time", ("1", "600"), ("0", "601"), "not a whole number (1 to 600)",
             ()),
            (HOUSE, "--decks", ("1", "16"), ("0", "17"), "not a whole number (1 to 16)", ()),
            (HOUSE, "--bots", ("0", "3"), ("-1", "4"), "not a whole number (0 to 3)", ()),
            (HOUSE, "--seed", ("-9223372036854775808", wide),
             ("-9223372036854775809", "9223372036854775808"),
             "not a whole number (-9223372036854775808 to %s)" % wide, ()),
            (HOUSE, "--member-money", ("-2147483648", most), ("-2147483649", "2147483648"),
             "not a whole number " + INT32, ()),
            (HOUSE, "--member-caste", ("0", "3"), ("-1", "4"), "not a whole number (0 to 3)",
             ()),
            (HOUSE, "--ack-timeout", ("0", "3600"), ("-0.01", "3600.01"), SECONDS, ()),
            (HOUSE, "--pause", ("0", "3600"), ("-0.01", "3600.01"), SECONDS, ()),
            (HOUSE, "--bot-delay", ("0", "3600"), ("-0.01", "3600.01"), SECONDS, ()),
            (HOUSE, "--rounds", ("0", most), ("-1", "2147483648"),
             "not a whole number (0 to 2147483647)", ()),
            (HOUSE, "--special-rate", ("0", "1"), ("-0.01", "1.01"), "not a number (0 to 1)", ()),
            (HOUSE, "--busy", ("0", "1"), ("-0.01", "1.01"), "not a number (0 to 1)", ()),
            (HOUSE, "--jackpot", ("0", "2146483647"), ("-1", "2146483648"),
             "not a whole number (0 to 2146483647)", ()),
            (HOUSE, "--server-code", ("\u4e2d" * 2039 + "x",), ("\u4e2d" * 2040,),
             "longer than a message takes (4079 bytes in CP950)", ()),
            (SHOPSERVER, "--port", ("0", "65535"), ("-1", "65536"), port, ()),
            (SHOPSERVER, "--money", ("-2147483648", most), ("-2147483649", "2147483648"),
             "not a whole number " + INT32, ()),
            (SHOPSERVER, "--caste", ("0", "3"), ("-1", "4"), "not a whole number (0 to 3)", ()),
            (SHOPSERVER, "--days", ("0", most), ("-1", "2147483648"),
             "not a whole number (0 to 2147483647)", ()),
            (SHOPSERVER, "--link-constant", ("0", "0xFFFFFFFF"), ("-1", "0x100000000"),
             "not a number (0 to 0xFFFFFFFF)", ()),
            (SHOPSERVER, "--expect-login", ("\u4e2d" * 1023 + "x",), ("\u4e2d" * 1024,),
             "longer than a frame takes (2047 bytes in CP950)", ()),
        ]
        taken_runs = [(server, option, value, besides)
                      for server, option, taken, _, _, besides in cases for value in taken]
        refused_runs = [(server, option, value, why)
                        for server, option, _, refused, why, _ in cases for value in refused]
        starts = self.start_servers([(command, besides + (option, value))
                                     for (_, command), option, value, besides in taken_runs])
        for ((name, command), option, value, _), said in zip(taken_runs, starts):
            with self.subTest(server=os.path.basename(command[1]), option=option,
                              taken=value[:20]):
                held = (1, "%s: port %s: Address already in use\n" % (name, value), b"")
                if option != "--port" or said != held:
                    self.assertEqual(said, (0, "", b"PORT"))
        runs = self.run_servers([(command, (option, value))
                                 for (_, command), option, value, _ in refused_runs])
        for ((name, command), option, value, why), run in zip(refused_runs, runs):
            with self.subTest(server=os.path.basename(command[1]), option=option,
                              refused=value[:20]):
                self.assertEqual((run.returncode, run.stderr.decode(), run.stdout),
                                 (1, "%s: %s %s: %s\n" % (name, option, value, why), b""))

    def test_the_port_is_told_on_a_pipe_or_a_file_open_for_writing(self):
        # Each server is ended by the end of its input, once it has told its port on its output:
        # by then the descriptor holds the port too.
        for name, command, last in (("house", HOUSE[1], b"HOUSE "),
                                    ("shopserver", SHOPSERVER[1], b"port ")):
            for kind in ("pipe", "file"):
                with self.subTest(server=name, kind=kind):
                    if kind == "pipe":
                        reader, fd = os.pipe()
                    else:
                        path = os.path.join(self.folder.name, "port.txt")
                        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
                        reader = os.open(path, os.O_RDONLY)
                    proc = subprocess.Popen(command + ["--port", "0", "--ready-fd", str(fd)],
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            pass_fds=(fd,), env=self.env())
                    os.close(fd)
                    lines = [proc.stdout.readline()]
                    while not lines[-1].startswith(last) and lines[-1]:
                        lines.append(proc.stdout.readline())
                    proc.stdin.close()
                    self.assertEqual(proc.wait(60), 0)
                    proc.stdout.close()
                    with os.fdopen(reader, "rb") as told:
                        self.assertEqual(told.read(), b"PORT %s\n" % lines[0].split()[1])


if __name__ == "__main__":
    unittest.main()
