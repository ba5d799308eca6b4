"""The shop-server stand-in's frame codec against the known-good frames shared with the C++
tests, and its cutter against hostile input."""

import os
import struct
import unittest

import shopframe

HERE = os.path.dirname(os.path.abspath(__file__))


def golden():
    k = None
    rows = []
    with open(os.path.join(HERE, "frames.golden"), encoding="ascii") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "k":
                k = int(words[1], 16)
                continue
            rows.append((words[0] == "scrambled", bytes.fromhex(words[1]),
                         bytes.fromhex(words[2])))
    return k, rows


class GoldenFrames(unittest.TestCase):
    def test_encode_and_decode_agree_with_the_table(self):
        k, rows = golden()
        self.assertGreater(len(rows), 2)
        for scrambled, payload, frame in rows:
            with self.subTest(payload=payload[:16], scrambled=scrambled):
                self.assertEqual(shopframe.encode(payload, k, scrambled), frame)
                self.assertEqual(shopframe.Cutter(k, scrambled).feed(frame), [payload])

    def test_abc_is_the_known_unscrambled_frame(self):
        self.assertEqual(shopframe.encode(b"abc", 0x12345678, False),
                         bytes([0x2D, 8, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0x63, 0]))

    def test_payload_bounds(self):
        for size in (0, 2049):
            with self.assertRaises(ValueError):
                shopframe.encode(b"x" * size, 0, False)
        self.assertEqual(len(shopframe.encode(b"x" * 2048, 0, True)), 2057)

    def test_word_scrambling_is_invertible(self):
        for k in (0, 0xFFFFFFFF, 0x6B2E9D41):
            for w in (0, 1, 0x80000000, 0xFFFFFFFF, 0xDEADBEEF):
                self.assertEqual(shopframe.unscramble_word(shopframe.scramble_word(w, k), k), w)


class Cutter(unittest.TestCase):
    K = 0x6B2E9D41

    def frame(self, payload):
        return shopframe.encode(payload, self.K)

    def test_resynchronises_after_bad_bytes(self):
        good = self.frame(b"good")
        cases = {
            "letters": b"abc",
            "length 0": b"-" + struct.pack("<i", 0) + b"wxyz",
            "length 9": b"-" + struct.pack("<i", 9) + b"q" * 9,
            "length 2056": b"-" + struct.pack("<i", 2056) + b"q" * 20,
            "no marker": b"X" + struct.pack("<ii", 8, 1) + b"abcd",
        }
        for name, junk in cases.items():
            with self.subTest(name):
                cutter = shopframe.Cutter(self.K)
                self.assertEqual(cutter.feed(junk + good), [b"good"])
                self.assertEqual(cutter.buffer, b"")

    def test_frames_split_anywhere_come_out_whole_and_in_order(self):
        stream = self.frame(b"one") + self.frame(b"two" * 100) + self.frame(b"3")
        cutter = shopframe.Cutter(self.K)
        out = []
        for i in range(len(stream)):
            out += cutter.feed(stream[i:i + 1])
        self.assertEqual(out, [b"one", b"two" * 100, b"3"])

    def test_size_word_out_of_range_gives_the_padded_payload(self):
        body = struct.pack("<I", 100) + b"abcdefg\0"
        frame = b"-" + struct.pack("<i", 12) + body
        self.assertEqual(shopframe.Cutter(self.K, False).feed(frame), [b"abcdefg\0"])


if __name__ == "__main__":
    unittest.main()
