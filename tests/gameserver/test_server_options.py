"""Both stand-in servers' command lines, as the hall's start and shop commands and the tests start
them: a value an option cannot take is refused in one line with status 1, before a port is taken;
the descriptor that waits for the port must take it."""

import os
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
OUTSIDE = os.path.join(HERE, "..", "..", "outside")
K = "0x6B2E9D41"
# Each server as it names itself, and its command: a server that starts all the same ends with
# its input, as the shop server does of itself.
GAMESERVER = ("gameserver", [sys.executable, os.path.join(OUTSIDE, "gameserver", "gameserver.py"),
                             "--exit-on-stdin-eof"])
HOUSE = ("gameserver", GAMESERVER[1] + ["--house"])
SHOPSERVER = ("shopserver", [sys.executable, os.path.join(OUTSIDE, "shopserver", "shopserver.py"),
                             "--link-constant", K])


class Options(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.fds = []

    def descriptor(self, fd):
        """A descriptor handed to the server; closed after the test."""
        self.fds.append(fd)
        self.addCleanup(os.close, fd)
        return fd

    def run_server(self, command, options):
        return subprocess.run(command + list(options), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60, pass_fds=tuple(self.fds))

    def test_a_value_an_option_cannot_take_is_refused_in_one_line(self):
        read_end, write_end = os.pipe()
        self.descriptor(write_end)
        read_end = self.descriptor(read_end)
        sock = socket.socket()
        self.addCleanup(sock.close)
        socket_fd = self.descriptor(os.dup(sock.fileno()))
        path = os.path.join(self.folder.name, "port.txt")
        open(path, "w").close()
        read_only = self.descriptor(os.open(path, os.O_RDONLY))
        port = "no port (0 to 65535)"
        int32 = "not a whole number (-2147483648 to 2147483647)"
        seconds = "not a number of seconds (0 or more)"
        cases = [  # the server, its options, what it says
            (GAMESERVER, ("--port", "abc"), "--port abc: " + port),
            (GAMESERVER, ("--port", "70000"), "--port 70000: " + port),
            (GAMESERVER, ("--port=",), "--port : " + port),
            (GAMESERVER, ("--timeout", "soon"), "--timeout soon: " + seconds),
            (GAMESERVER, ("--timeout", "-1"), "--timeout -1: " + seconds),
            (GAMESERVER, ("--timeout", "nan"), "--timeout nan: " + seconds),
            (HOUSE, ("--port", "80.5"), "--port 80.5: " + port),
            (HOUSE, ("--port", "65536"), "--port 65536: " + port),
            (HOUSE, ("--ready-fd", "abc"), "--ready-fd abc: not a whole number"),
            (HOUSE, ("--ready-fd", "%d" % read_end), "--ready-fd %d: not open for writing"
             % read_end),
            (HOUSE, ("--ready-fd", "%d" % read_only), "--ready-fd %d: not open for writing"
             % read_only),
            (HOUSE, ("--ready-fd", "%d" % socket_fd), "--ready-fd %d: neither a pipe nor a file"
             % socket_fd),
            (HOUSE, ("--min-bet", "1e3"), "--min-bet 1e3: " + int32),
            (HOUSE, ("--max-bet", "2147483648"), "--max-bet 2147483648: " + int32),
            (HOUSE, ("--action-time", "30s"), "--action-time 30s: " + int32),
            (HOUSE, ("--decks", "six"), "--decks six: " + int32),
            (HOUSE, ("--bots", "1_0"), "--bots 1_0: " + int32),
            (HOUSE, ("--seed", "0x10"), "--seed 0x10: not a whole number"),
            (HOUSE, ("--member-money", "1.5"), "--member-money 1.5: " + int32),
            (HOUSE, ("--member-caste", "-2147483649"), "--member-caste -2147483649: " + int32),
            (HOUSE, ("--jackpot", " 5"), "--jackpot  5: " + int32),
            (HOUSE, ("--rounds", "-1"), "--rounds -1: not a whole number (0 to 2147483647)"),
            (HOUSE, ("--ack-timeout", "inf"), "--ack-timeout inf: " + seconds),
            (HOUSE, ("--pause", "-0.5"), "--pause -0.5: " + seconds),
            (HOUSE, ("--bot-delay", "x"), "--bot-delay x: " + seconds),
            (HOUSE, ("--special-rate", "nan"), "--special-rate nan: not a number"),
            (HOUSE, ("--busy", "half"), "--busy half: not a number"),
            (SHOPSERVER, ("--port", "abc"), "--port abc: " + port),
            (SHOPSERVER, ("--port", "65536"), "--port 65536: " + port),
            (SHOPSERVER, ("--port", "-1"), "--port -1: " + port),
            (SHOPSERVER, ("--ready-fd", "abc"), "--ready-fd abc: not a whole number"),
            (SHOPSERVER, ("--ready-fd", "%d" % read_end), "--ready-fd %d: not open for writing"
             % read_end),
            (SHOPSERVER, ("--ready-fd", "%d" % socket_fd),
             "--ready-fd %d: neither a pipe nor a file" % socket_fd),
            (SHOPSERVER, ("--money", "lots"), "--money lots: " + int32),
            (SHOPSERVER, ("--caste", "4"), "--caste 4: not a whole number (0 to 3)"),
            (SHOPSERVER, ("--caste", "x"), "--caste x: not a whole number (0 to 3)"),
            (SHOPSERVER, ("--days", "-1"), "--days -1: not a whole number (0 to 2147483647)"),
            (SHOPSERVER, ("--link-constant", "K"), "--link-constant K: not a number (0 to "
             "0xFFFFFFFF)"),
            (SHOPSERVER, ("--link-constant", "0x100000000"), "--link-constant 0x100000000: not a "
             "number (0 to 0xFFFFFFFF)"),
        ]
        for (name, command), options, said in cases:
            with self.subTest(server=os.path.basename(command[1]), options=options):
                run = self.run_server(command, options)
                self.assertEqual((run.returncode, run.stderr.decode(), run.stdout),
                                 (1, "%s: %s\n" % (name, said), b""))

    def test_the_port_is_told_on_a_pipe_or_a_file_open_for_writing(self):
        # Each server is ended by the end of its input, once it has told its port on its output:
        # by then the descriptor holds the port too.
        constant = os.path.join(self.folder.name, "k.txt")
        with open(constant, "w") as f:
            f.write(K + "\n")
        house = HOUSE[1] + ["--link-constant", constant]
        for name, command, last in (("house", house, b"HOUSE "),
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
                                            pass_fds=(fd,))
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
