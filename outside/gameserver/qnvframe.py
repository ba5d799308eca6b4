"""The session packet frame of the zone, written independently of the C++ library.

A frame is a marker byte ('+' or '-'), the body length B as a little-endian 32-bit number, then
the body: the payload length N, the N payload bytes and 1 to 4 zero bytes, every 4-byte word w
sent as rotl32(w XOR K, 6). K is the link constant of the build (link_constant.txt).

Command line, for checking the codec against another implementation:
    qnvframe.py [--link-constant FILE] encode HEX   -> the frame of the payload, in hex
    qnvframe.py [--link-constant FILE] decode HEX   -> the payload of the frame, in hex
A payload that does not fit a frame, or a frame that is not whole and valid, exits with 2.
"""

import argparse
import os
import struct
import sys

MAX_FRAME = 4096
MAX_PAYLOAD = 4083
MARKERS = (ord("+"), ord("-"))


class BadFrame(Exception):
    pass


def default_link_constant_file():
    env = os.environ.get("QNV_LINK_CONSTANT_FILE")
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "..", "build", "link_constant.txt")


def load_link_constant(path=None):
    with open(path or default_link_constant_file(), encoding="ascii") as f:
        return int(f.read().strip(), 0) & 0xFFFFFFFF


def _rotl(w, n):
    return ((w << n) | (w >> (32 - n))) & 0xFFFFFFFF


def _rotr(w, n):
    return ((w >> n) | (w << (32 - n))) & 0xFFFFFFFF


def build_frame(payload, k, family=False):
    """The frame of payload (bytes). Raises ValueError when it is longer than 4083 bytes."""
    n = len(payload)
    if n > MAX_PAYLOAD:
        raise ValueError("payload of %d bytes does not fit a frame" % n)
    body = struct.pack("<I", n) + bytes(payload) + bytes(4 - n % 4)
    words = struct.unpack("<%dI" % (len(body) // 4), body)
    scrambled = struct.pack("<%dI" % len(words), *(_rotl(w ^ k, 6) for w in words))
    marker = b"+" if family else b"-"
    return marker + struct.pack("<I", len(body)) + scrambled


def parse_frame(data, k):
    """(payload, frame size) of the frame at the start of data, or None while it is incomplete.
    Raises BadFrame for a frame no sender of the zone makes."""
    if len(data) <= 5:
        return None
    if data[0] not in MARKERS:
        raise BadFrame("marker 0x%02x" % data[0])
    (b,) = struct.unpack_from("<I", data, 1)
    if b % 4 or b < 8 or b + 5 > MAX_FRAME:
        raise BadFrame("body length %d" % b)
    if len(data) < 5 + b:
        return None
    words = struct.unpack_from("<%dI" % (b // 4), data, 5)
    body = struct.pack("<%dI" % len(words), *(_rotr(x, 6) ^ k for x in words))
    (n,) = struct.unpack_from("<I", body)
    if n > b - 4:
        raise BadFrame("payload length %d in a body of %d" % (n, b))
    return body[4 : 4 + n], 5 + b


class FrameReader:
    """Collects stream bytes and gives back whole payloads."""

    def __init__(self, k):
        self.k = k
        self.buffer = bytearray()

    def feed(self, data):
        self.buffer += data
        payloads = []
        at = 0
        try:
            while True:
                # A frame takes at most MAX_FRAME bytes: only those are looked at, so that many
                # small frames in one read do not copy the whole buffer each.
                parsed = parse_frame(bytes(self.buffer[at : at + MAX_FRAME]), self.k)
                if parsed is None:
                    return payloads
                payload, size = parsed
                at += size
                payloads.append(payload)
        finally:
            del self.buffer[:at]


def main(argv):
    parser = argparse.ArgumentParser(description="Encode or decode one session frame.")
    parser.add_argument("--link-constant", help="file holding K (default: the build's)")
    parser.add_argument("--family", action="store_true", help="mark frames with '+'")
    parser.add_argument("action", choices=["encode", "decode"])
    parser.add_argument("hex", nargs="?", default="")
    args = parser.parse_args(argv)
    k = load_link_constant(args.link_constant)
    data = bytes.fromhex(args.hex)
    try:
        if args.action == "encode":
            print(build_frame(data, k, args.family).hex())
        else:
            parsed = parse_frame(data, k)
            if parsed is None or parsed[1] != len(data):
                raise BadFrame("not one whole frame")
            print(parsed[0].hex())
    except (ValueError, BadFrame) as e:
        print("refused: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
