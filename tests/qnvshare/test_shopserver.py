"""The shop-server stand-in's links, in process, and the port it tells whoever waits for it."""

import argparse
import os
import select
import socket
import subprocess
import sys
import unittest

import shopserver

SHOPSERVER = shopserver.__file__


class Links(unittest.TestCase):
    def test_members_are_sent_to_at_once(self):
        read, write = os.pipe()
        stdin = sys.stdin
        sys.stdin = os.fdopen(read, "r")
        try:
            args = argparse.Namespace(port=0, plain=False, expect_login=None,
                                      control_encoding="utf-8", money=0, caste=0, days=0,
                                      discount=True, keep_running=False)
            server = shopserver.Server(args, 0x6B2E9D41)
        finally:
            control, sys.stdin = sys.stdin, stdin
        client = socket.create_connection(("127.0.0.1", server.port()))
        server.accept()
        (member,) = server.members
        self.assertEqual(member.getsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY), 1)
        client.close()
        server.drop(member)
        server.listener.close()
        control.close()
        os.close(write)


class Ready(unittest.TestCase):
    """shopserver.py as a child process, as the shop command starts it."""

    @staticmethod
    def argv(*options):
        return [sys.executable, SHOPSERVER, "--link-constant", "0x6B2E9D41", *options]

    def test_the_port_is_told_on_the_ready_descriptor_once_the_output_has_it(self):
        ready, told = os.pipe()
        proc = subprocess.Popen(self.argv("--port", "0", "--ready-fd", str(told)),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, pass_fds=(told,))
        os.close(told)
        # At the end its input closes, it ends, and then its output.
        self.addCleanup(proc.stdout.close)
        self.addCleanup(proc.wait, 20)
        self.addCleanup(proc.stdin.close)
        with os.fdopen(ready, "rb") as f:
            line = f.read()  # to its end: the server closes the descriptor
        # By then the server's own first line stands on its output.
        self.assertEqual(select.select([proc.stdout], [], [], 0)[0], [proc.stdout])
        port = int(proc.stdout.readline().split()[1])
        self.assertEqual(line, b"PORT %d\n" % port)
        socket.create_connection(("127.0.0.1", port), timeout=20).close()

    def test_a_ready_descriptor_or_a_port_it_cannot_take_is_refused_in_one_line(self):
        # The standard descriptors are open, but taking the port there would close one of them.
        taken = socket.socket()
        self.addCleanup(taken.close)
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        port = taken.getsockname()[1]
        own = "not a descriptor of its own (0, 1 and 2 are standard input, output and error)"
        cases = [  # options, what is said
            (("--ready-fd", "0"), "--ready-fd 0: " + own),
            (("--ready-fd", "1"), "--ready-fd 1: " + own),
            (("--ready-fd", "2"), "--ready-fd 2: " + own),
            (("--ready-fd", "-1"), "--ready-fd -1: Bad file descriptor"),
            (("--ready-fd", "99"), "--ready-fd 99: Bad file descriptor"),
            (("--ready-fd", "%d" % 2**40), "--ready-fd %d: Bad file descriptor" % 2**40),
            (("--port", str(port)), "port %d: Address already in use" % port),
        ]
        for options, said in cases:
            with self.subTest(options=options):
                run = subprocess.run(self.argv(*options), stdin=subprocess.DEVNULL,
                                     capture_output=True, timeout=20)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), "shopserver: %s\n" % said)
                self.assertEqual(run.stdout, b"")


if __name__ == "__main__":
    unittest.main()
