"""The shop link's frame, written from the wire description alone (no shared code with the
client), for the shop-server stand-in and the tests.

Frame (all words 32-bit little-endian):
    0      1 byte   '-'
    1      4 bytes  L = padded + 4, signed; padded = payload size rounded up to 4, 4..2048
    5      4 bytes  payload size n, 1..2048                     scrambled
    9      padded   payload, zero bytes up to a multiple of 4  scrambled word by word
scramble(w) = rotl32(w ^ K, 6); unscramble(x) = rotr32(x, 6) ^ K.
"""

import os
import struct

HEAD = b"-"
MAX_PAYLOAD = 2048
SHIFT = 6
MASK = 0xFFFFFFFF


def scramble_word(word, k):
    x = (word ^ k) & MASK
    return ((x << SHIFT) | (x >> (32 - SHIFT))) & MASK


def unscramble_word(word, k):
    x = ((word >> SHIFT) | (word << (32 - SHIFT))) & MASK
    return x ^ k


def _words(data):
    return struct.unpack("<%dI" % (len(data) // 4), data)


def encode(payload, k, scramble=True):
    """The frame of one payload (1..2048 bytes)."""
    n = len(payload)
    if not 1 <= n <= MAX_PAYLOAD:
        raise ValueError("payload of %d bytes" % n)
    padded = (n + 3) // 4 * 4
    body = struct.pack("<I", n) + payload + b"\0" * (padded - n)
    if scramble:
        body = struct.pack("<%dI" % (len(body) // 4),
                           *(scramble_word(w, k) for w in _words(body)))
    return HEAD + struct.pack("<i", padded + 4) + body


def _padded_from_length(length):
    padded = length - 4
    if length > 0 and 4 <= padded <= MAX_PAYLOAD and padded % 4 == 0:
        return padded
    return 0


def decode(frame, k, unscramble=True):
    """The payload of one whole frame (as cut by Cutter)."""
    body = frame[5:]
    if unscramble:
        body = struct.pack("<%dI" % (len(body) // 4),
                           *(unscramble_word(w, k) for w in _words(body)))
    size = struct.unpack("<i", body[:4])[0]
    padded = len(body) - 4
    if size < 1 or size > padded:
        size = padded
    return body[4:4 + size]


class Cutter:
    """Cuts frames out of a byte stream. Bytes before a marker, and a marked frame whose length
    word is bad, are dropped up to the next marker from the second byte on."""

    def __init__(self, k, unscramble=True):
        self.k = k
        self.unscramble = unscramble
        self.buffer = b""

    def feed(self, data):
        self.buffer += data
        payloads = []
        while len(self.buffer) >= 5:
            if self.buffer[:1] == HEAD:
                length = struct.unpack("<i", self.buffer[1:5])[0]
                if _padded_from_length(length):
                    end = 1 + length + 4
                    if len(self.buffer) < end:
                        break  # the rest is coming
                    payloads.append(decode(self.buffer[:end], self.k, self.unscramble))
                    self.buffer = self.buffer[end:]
                    continue
            marker = self.buffer.find(HEAD, 1)
            self.buffer = self.buffer[marker:] if marker >= 0 else b""
        return payloads


def find_link_constant_file(start_dirs):
    """link_constant.txt of the build: in QNV_LINK_CONSTANT_FILE, else in one of start_dirs or
    their parents, directly or in a build/ folder."""
    named = os.environ.get("QNV_LINK_CONSTANT_FILE")
    if named:
        return named
    for start in start_dirs:
        folder = os.path.abspath(start)
        while True:
            for candidate in (os.path.join(folder, "link_constant.txt"),
                              os.path.join(folder, "build", "link_constant.txt")):
                if os.path.isfile(candidate):
                    return candidate
            parent = os.path.dirname(folder)
            if parent == folder:
                break
            folder = parent
    return None
