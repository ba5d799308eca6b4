"""The shop-server stand-in's links, in process."""

import argparse
import os
import socket
import sys
import unittest

import shopserver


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


if __name__ == "__main__":
    unittest.main()
