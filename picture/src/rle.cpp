// Run-length encoders, whole-sprite builders, hit masks, dumps and silhouettes.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "pic_internal.h"
#include "picture/blit.h"
#include "picture/rle.h"
#include "plat/files.h"

using namespace picdetail;

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;

// The byte in bits 16 to 23 is passed to PicRgbTo565_ first and the low byte last; bits 24 to 31,
// the alpha of the 32-bit inputs, play no part.
u16 To565(std::uint32_t bgr) {
    return PicRgbTo565_((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

// The pending run of the keyed encoder. Pixel data is written behind a reserved control byte
// for every appended pixel (zero pixels too) so that the run can turn into a trans run
// without moving bytes.
class KeyedWriter {
public:
    // data is the bytes stored per pixel (1 for indices, 2 for 565 colours); out needs room ahead
    // of the current position, as each Put writes behind the run's reserved control byte.
    KeyedWriter(u8* out, std::size_t data) : out_(out), data_(data) {}

    // Trace with one-byte data: a pending normal run of 2, then 2 key pixels. The kinds differ, n
    // < 4 and count_ < 4, so the run turns trans and holds 4 pixels; 3 more normal pixels then
    // join it too, as kind_ is trans, giving one trans run of 7. Had the normal run held 10
    // pixels, the key pixels would have flushed it and started a zero run.
    void RawRun(int kind, const u8* const* pixels, int n) {
        if (!pending_) {
            Start(kind);
        } else if (count_ == 64) {
            Flush();
            Start(kind);
        } else if (kind != kind_) {
            // A raw run of four or more pixels always gets a run of its own; a short one is merged
            // into a short or already mixed run, whose key pixels keep their key colour in the
            // stream.
            if (n >= 4 || (kind_ != kRunTrans && count_ >= 4)) {
                Flush();
                Start(kind);
            } else {
                kind_ = kRunTrans;
            }
        }
        Append(kind, pixels, n);
    }
    // Closes a pending run and returns the stream length in bytes.
    std::size_t Finish() {
        if (pending_) Flush();
        return pos_;
    }

private:
    void Start(int kind) {
        pending_ = true;
        kind_ = kind;
        count_ = 0;
    }
    // EncodeKeyed passes at most 64 pixels, so a run that fills up splits them at most once; the
    // rest start one new run of the raw run's own kind, not trans, as they are all of one class.
    void Append(int kind, const u8* const* pixels, int n) {
        int take = std::min(n, 64 - count_);
        for (int i = 0; i < take; ++i)
            Put(pixels[i]);
        if (count_ == 64) {
            Flush();
            if (take < n) {
                Start(kind);
                for (int i = take; i < n; ++i)
                    Put(pixels[i]);
            }
        }
    }
    // Writes data for zero pixels too; Flush then moves pos_ past only the control byte, so that
    // data is overwritten by the next run.
    void Put(const u8* px) {
        std::memcpy(out_ + pos_ + 1 + static_cast<std::size_t>(count_) * data_, px, data_);
        ++count_;
    }
    // The control byte holds count - 1 in its low six bits (0..63) and the kind in the top two.
    void Flush() {
        out_[pos_] = static_cast<u8>((count_ - 1) | kind_);
        pos_ += kind_ == kRunZero ? 1 : 1 + static_cast<std::size_t>(count_) * data_;
        pending_ = false;
    }

    u8* out_;
    std::size_t data_;
    std::size_t pos_ = 0;
    bool pending_ = false;
    int kind_ = 0;
    int count_ = 0;
};

// Feeds raw runs (maximal stretches of at most 64 key or non-key pixels) to the writer.
// colour(i) gives a pointer to pixel i's stored bytes, is_key(i) its class.
template <class ColourAt, class IsKey>
std::size_t EncodeKeyed(std::size_t n, std::size_t data, u8* out, ColourAt colour, IsKey is_key) {
    KeyedWriter writer(out, data);
    const u8* run[64];
    std::size_t i = 0;
    while (i < n) {
        bool key = is_key(i);
        int len = 0;
        // Each raw run stops at the first pixel of the other class or at 64 pixels, whichever
        // comes first, so RawRun's appends split at most once.
        while (i < n && len < 64 && is_key(i) == key)
            run[len++] = colour(i++);
        writer.RawRun(key ? kRunZero : kRunNormal, run, len);
    }
    return writer.Finish();
}

// Alpha encoder: kinds from 8-bit alpha, runs of one kind up to 64.
int AlphaKind(int a) {
    // Alpha 0..7 draws nothing and 248..255 is opaque: 7 is zero, 8 and 247 are alpha, 248 is
    // normal. These are exactly the values whose top five bits are all clear or all set.
    return a < 8 ? kRunZero : a < 248 ? kRunAlpha : kRunNormal;
}

// The top five bits of eight alpha bytes: all clear is eight zero pixels, all set eight
// normal ones.
constexpr std::uint64_t kAlphaHigh = 0xF8F8F8F8F8F8F8F8ull;

// countr_zero / 8 in AlphaRunEnd names the first differing byte only when the byte at the lowest
// address is the lowest byte of the loaded word.
static_assert(std::endian::native == std::endian::little, "bytes are found low byte first");
std::uint64_t Load64(const u8* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Where the zero or normal run that starts at i ends, at most at lim (n is the plane's end).
// These stretches, the bulk of a sprite, are passed eight bytes at a time, the first byte of
// another kind found from the bits that differ.
std::size_t AlphaRunEnd(const u8* alpha, std::size_t i, std::size_t lim, std::size_t n, int kind) {
    const std::uint64_t all = kind == kRunZero ? 0 : kAlphaHigh;
    while (i < lim && i + 8 <= n) {
        // Example for a normal run: bytes FF FF FF 80 mask to F8 F8 F8 80, and XOR with F8 leaves
        // 00 00 00 78, whose lowest set bit is bit 27, so the run ends 27 / 8 = 3 bytes on. The
        // result is clamped to lim because the eight bytes can reach past it.
        const std::uint64_t other = (Load64(alpha + i) & kAlphaHigh) ^ all;
        if (other) return std::min(lim, i + static_cast<std::size_t>(std::countr_zero(other) / 8));
        i += 8;
    }
    // Fewer than eight bytes remain before n: compared one at a time against 0x00 or 0xF8.
    const u8 one = static_cast<u8>(all);
    while (i < lim && (alpha[i] & 0xF8) == one)
        ++i;
    return std::min(i, lim);
}

bool Usable(const void* p, int w, int h) {
    // Null pixels, a zero or negative side or an oversized area make the encoders return 0.
    return p && w > 0 && h > 0 && SizeOk(w, h);
}

// Copies a work block's head and stream into a block of its exact size, and frees the work
// block. (Cutting the work block in place would keep a large one in its own mapping of whole
// pages, and the allocator would go on mapping every large work block afresh.)
SPic16_* Shrink(SPic16_* work, std::size_t size, int* out_size) {
    // On a failed allocation it still frees the work block and returns null, leaving *out_size
    // unchanged.
    SPic16_* p = Alloc(size);
    if (p) {
        std::memcpy(PicBytes_(p), PicBytes_(work), size);
        if (out_size) *out_size = static_cast<int>(size);
    }
    PicFree_(work);
    return p;
}

struct FreePic {
    void operator()(SPic16_* p) const { PicFree_(p); }
};

// A PIC_8RLE work block with room for the longest stream; its head and palette are set, the
// stream is left for the encoder to write.
SPic16_* Work8Rle(int w, int h, u8 key, const u16 palette[256]) {
    if (!SizeOk(w, h)) return nullptr;
    // Room for three bytes per pixel, the longest stream: an alpha run of one pixel takes a
    // control byte, an index and an alpha byte. Unset memory is enough because Shrink copies out
    // only the head, palette and written stream.
    SPic16_* p = AllocUnset(kPic8RleStream + 3 * Area(w, h));
    if (!p) return nullptr;
    u8* b = PicBytes_(p);
    PicStore16_(b, PIC_8RLE);
    PicStore16_(b + 2, static_cast<u16>(w));
    PicStore16_(b + 4, static_cast<u16>(h));
    b[6] = key;
    b[7] = 0;
    // A null palette gives 256 zero entries (512 bytes).
    if (palette)
        std::memcpy(b + kPic8KeyPalette, palette, 512);
    else
        std::memset(b + kPic8KeyPalette, 0, 512);
    return p;
}

}  // namespace

std::size_t PicEncodeKeyed8_(const u8* indices, int width, int height, u8 key, u8* out) {
    // Each pixel's stored data is its own index byte, and a pixel is key when that index equals
    // key.
    if (!Usable(indices, width, height) || !out) return 0;
    return EncodeKeyed(
        Area(width, height), 1, out, [&](std::size_t i) { return indices + i; },
        [&](std::size_t i) { return indices[i] == key; });
}

std::size_t PicEncodeKeyed16_(const std::uint32_t* pixels, int width, int height, std::uint32_t key,
                              u8* out) {
    if (!Usable(pixels, width, height) || !out) return 0;
    std::size_t n = Area(width, height);
    // Colours are reduced before keying, so colours that differ only in bits the reduction drops
    // match the key as well. The stream holds each u16 in memory order, low byte first.
    std::vector<u16> reduced(n);
    for (std::size_t i = 0; i < n; ++i)
        reduced[i] = To565(pixels[i]);
    u16 k = To565(key);
    return EncodeKeyed(
        n, 2, out, [&](std::size_t i) { return reinterpret_cast<const u8*>(&reduced[i]); },
        [&](std::size_t i) { return reduced[i] == k; });
}

std::size_t PicEncodeAlpha8_(const u8* indices, const u8* alpha, int width, int height, u8* out) {
    if (!Usable(indices, width, height) || !alpha || !out) return 0;
    const std::size_t n = Area(width, height);
    std::size_t pos = 0, i = 0;
    // A run ends at 64 pixels (lim) or where AlphaKind changes.
    while (i < n) {
        const int kind = AlphaKind(alpha[i]);
        const std::size_t lim = std::min(n, i + 64);
        const std::size_t ctl = pos++;
        std::size_t end;
        if (kind == kRunAlpha) {
            // Written as they are found: the run ends at the first pixel of another kind.
            end = i;
            // Alpha pixels are written as found: index, then alpha >> 3 (0..31). The loop goes on
            // while masked alpha minus 8, as a byte, is below 0xF0, which holds only for masked
            // values 0x08 to 0xF0: 0x00 wraps to 0xF8 and 0xF8 gives 0xF0.
            do {
                out[pos] = indices[end];
                out[pos + 1] = static_cast<u8>(alpha[end] >> 3);
                pos += 2;
                ++end;
            } while (end < lim && static_cast<u8>((alpha[end] & 0xF8) - 8) < 0xF0);
        } else {
            // Pixel i is already known to be of this kind, so the search starts at i + 1; normal
            // runs store only indices, zero runs nothing.
            end = AlphaRunEnd(alpha, i + 1, lim, n, kind);
            if (kind == kRunNormal) {
                std::memcpy(out + pos, indices + i, end - i);
                pos += end - i;
            }
        }
        // end - i is 1..64, so count - 1 fits the six low bits.
        out[ctl] = static_cast<u8>((end - i - 1) | static_cast<std::size_t>(kind));
        i = end;
    }
    return pos;
}

std::size_t PicEncodeAlpha16_(const std::uint32_t* pixels, int width, int height, u8* out) {
    if (!Usable(pixels, width, height) || !out) return 0;
    const std::size_t n = Area(width, height);
    // A pixel's kind comes from its top byte.
    const auto kindAt = [pixels](std::size_t i) {
        return AlphaKind(static_cast<int>(pixels[i] >> 24));
    };
    std::size_t pos = 0, i = 0;
    while (i < n) {
        // A run of one kind, at most 64 pixels; a transparent one carries no pixels.
        const int kind = kindAt(i);
        const std::size_t lim = std::min(n, i + 64);
        std::size_t end = i + 1;
        while (end < lim && kindAt(end) == kind)
            ++end;
        out[pos++] = static_cast<u8>((end - i - 1) | static_cast<std::size_t>(kind));
        if (kind != kRunZero)
            for (std::size_t k = i; k < end; ++k) {
                const u16 colour = To565(pixels[k]);
                std::memcpy(out + pos, &colour, 2);
                pos += 2;
                // An alpha pixel stores its 565 colour, then the top five bits of its alpha.
                if (kind == kRunAlpha) out[pos++] = static_cast<u8>(pixels[k] >> 27);
            }
        i = end;
    }
    return pos;
}

// Control word: kind in the top four bits and count - 1 in the low twelve, so a run holds up to
// 4096 pixels. Kind 0 carries no data, 1 carries 565 words, 2 and 3 carry 4:4:4:4 words, and 4
// carries one word repeated. With a null out nothing is written and only the word count is
// returned.
std::size_t PicEncode4444_(const std::uint32_t* px, int width, int height, u16* out) {
    if (!Usable(px, width, height)) return 0;
    const std::size_t n = Area(width, height);
    auto alpha = [&](std::size_t i) { return static_cast<int>(px[i] >> 24); };
    auto word = [&](std::size_t i) {
        std::uint32_t v = px[i];
        // Keeps the top nibble of each byte, alpha highest: 0xFF804020 becomes 0xF842.
        return static_cast<u16>((v >> 28) << 12 | ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 |
                                ((v >> 4) & 15));
    };
    std::size_t pos = 0;
    auto emit = [&](u16 w) {
        if (out) out[pos] = w;
        ++pos;
    };
    // The open kind-2/3 run, so that short transparent gaps can join it as kind 3.
    std::size_t open_ctl = 0;
    int open_kind = 0, open_count = 0;
    bool open_has_zero_nibble = false;
    auto close_open = [&] {
        if (open_kind && out) out[open_ctl] = static_cast<u16>(open_kind << 12 | (open_count - 1));
        open_kind = 0;
    };
    std::size_t i = 0;
    while (i < n) {
        int a = alpha(i);
        if (a <= 7) {
            std::size_t j = i;
            while (j < n && alpha(j) <= 7)
                ++j;
            std::size_t len = j - i;
            // A gap of one or two pixels joins only while the open run has no word with a zero
            // alpha nibble, since kind 3 would skip such a word too; the gap pixels are written as
            // word 0.
            if (open_kind && len < 3 && !open_has_zero_nibble && open_count + len <= 4096) {
                // A short gap inside translucent pixels: kind 3 leaves nibble-0 words untouched.
                open_kind = 3;
                for (std::size_t k = 0; k < len; ++k)
                    emit(0);
                open_count += static_cast<int>(len);
            } else {
                close_open();
                // Longer gaps become kind-0 control words of up to 4096 pixels each: 5000
                // transparent pixels give 0x0FFF, then 0x0387 for the other 904.
                for (std::size_t left = len; left > 0;) {
                    std::size_t c = std::min<std::size_t>(left, 4096);
                    emit(static_cast<u16>(c - 1));
                    left -= c;
                }
            }
            i = j;
            continue;
        }
        // Three or more equal words: one kind-4 run.
        std::size_t j = i + 1;
        // Stops at 4096 equal words, at a different word or at a transparent pixel.
        while (j < n && alpha(j) > 7 && word(j) == word(i) && j - i < 4096)
            ++j;
        if (j - i >= 3) {
            close_open();
            emit(static_cast<u16>(4 << 12 | (j - i - 1)));
            emit(word(i));
            i = j;
            continue;
        }
        if (a >= 248) {
            close_open();
            // The control word is written as 0 and patched once the count is known.
            std::size_t ctl = pos;
            emit(0);
            int count = 0;
            // The kind-1 run ends at a non-opaque pixel, at 4096 pixels, or just before three
            // equal words, which the next pass turns into a kind-4 run.
            while (i < n && alpha(i) >= 248 && count < 4096) {
                std::size_t k = i + 1;
                while (k < n && alpha(k) > 7 && word(k) == word(i) && k - i < 3)
                    ++k;
                if (k - i >= 3) break;  // leave the stretch to a kind-4 run
                emit(To565(px[i]));
                ++count;
                ++i;
            }
            if (out) out[ctl] = static_cast<u16>(1 << 12 | (count - 1));
            continue;
        }
        // Translucent pixel: joins the open run or opens a kind-2 run.
        bool zero_nibble = (word(i) >> 12) == 0;
        // Alpha 8..15 gives a zero alpha nibble, a word kind 3 would not draw. A new kind-2 run
        // opens when none is open, the open one is full, or it is kind 3 and would skip this word.
        if (!open_kind || open_count == 4096 || (open_kind == 3 && zero_nibble)) {
            close_open();
            open_ctl = pos;
            emit(0);
            open_kind = 2;
            open_count = 0;
            open_has_zero_nibble = false;
        }
        emit(word(i));
        open_has_zero_nibble = open_has_zero_nibble || zero_nibble;
        ++open_count;
        ++i;
    }
    // The last open run's control word is written only here.
    close_open();
    return pos;
}

SPic16_* PicMake8RleKeyed_(const u8* indices, int width, int height, u8 key, const u16 palette[256],
                           int* size) {
    // A null source is accepted only for zero pixels, which give an empty stream.
    if (!SizeOk(width, height) || (!indices && width * height > 0)) return nullptr;
    SPic16_* work = Work8Rle(width, height, key, palette);
    if (!work) return nullptr;
    std::size_t len =
        PicEncodeKeyed8_(indices, width, height, key, PicBytes_(work) + kPic8RleStream);
    // The block keeps kPic8RleStream bytes of head and palette, then the stream.
    return Shrink(work, kPic8RleStream + len, size);
}

SPic16_* PicMake8RleAlpha_(const u8* indices, const u8* alpha, int width, int height,
                           const u16 palette[256], int* size) {
    if (!SizeOk(width, height) || ((!indices || !alpha) && width * height > 0)) return nullptr;
    // The alpha kind stores key index 0.
    SPic16_* work = Work8Rle(width, height, 0, palette);
    if (!work) return nullptr;
    std::size_t len =
        PicEncodeAlpha8_(indices, alpha, width, height, PicBytes_(work) + kPic8RleStream);
    return Shrink(work, kPic8RleStream + len, size);
}

SPic16_* PicMake16RleKeyed_(const std::uint32_t* pixels, int width, int height, std::uint32_t key,
                            int* size) {
    if (!SizeOk(width, height) || (!pixels && width * height > 0)) return nullptr;
    // Four bytes per pixel covers the longest stream: a one-pixel alpha run takes a control byte,
    // two colour bytes and an alpha byte.
    SPic16_* work = AllocSized(PIC_16RLE, width, height, kPic16RleStream + 4 * Area(width, height));
    if (!work) return nullptr;
    // The key is stored as the reduced word the encoder compares with.
    PicStore16_(PicBytes_(work) + 6, To565(key));
    std::size_t len =
        PicEncodeKeyed16_(pixels, width, height, key, PicBytes_(work) + kPic16RleStream);
    return Shrink(work, kPic16RleStream + len, size);
}

SPic16_* PicMake16RleAlpha_(const std::uint32_t* pixels, int width, int height, int* size) {
    // AllocSized zeroes the block, so the key field stays 0 here.
    if (!SizeOk(width, height) || (!pixels && width * height > 0)) return nullptr;
    SPic16_* work = AllocSized(PIC_16RLE, width, height, kPic16RleStream + 4 * Area(width, height));
    if (!work) return nullptr;
    std::size_t len = PicEncodeAlpha16_(pixels, width, height, PicBytes_(work) + kPic16RleStream);
    return Shrink(work, kPic16RleStream + len, size);
}

SPic16_* PicMakeRle4444_(const std::uint32_t* pixels, int width, int height, int* size) {
    if (!SizeOk(width, height) || (!pixels && width * height > 0)) return nullptr;
    // Measured first, then written into a block of exactly its size.
    std::size_t words = PicEncode4444_(pixels, width, height, nullptr);
    SPic16_* p = AllocSized(PIC_RLE4444, width, height, kPicRle4444Stream + 2 * words);
    if (!p) return nullptr;
    std::vector<u16> stream(words);
    PicEncode4444_(pixels, width, height, stream.data());
    // Skipped for an empty stream, where stream.data() may be null.
    if (words) std::memcpy(PicBytes_(p) + kPicRle4444Stream, stream.data(), 2 * words);
    if (size) *size = static_cast<int>(kPicRle4444Stream + 2 * words);
    return p;
}

// ---- Masks ----
int PicMaskSize_(const SPic16_* pic) {
    if (!pic) return 0;
    // Rows of whole bytes: a 10 x 3 picture needs 2 bytes per row, 6 in all.
    return PicHeight_(pic) * ((PicWidth_(pic) + 7) / 8);
}

namespace {

// Sets the bits of pixels x0 to x1 - 1 of one mask row.
void SetMaskBits(u8* row, int x0, int x1) {
    // Bit x & 7 of byte x >> 3, low bit first. For x0 = 3 and x1 = 13, head 0xF8 in byte 0 and
    // tail 0x1F in byte 1 set bits 3 to 12. x1 must exceed x0.
    const int first = x0 >> 3, last = (x1 - 1) >> 3;
    const u8 head = static_cast<u8>(0xFF << (x0 & 7));
    const u8 tail = static_cast<u8>(0xFF >> (7 - ((x1 - 1) & 7)));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    if (last > first + 1)
        std::memset(row + first + 1, 0xFF, static_cast<std::size_t>(last - first - 1));
    row[last] |= tail;
}

// Walks the mask rows along the stream: the row and column of the next pixel.
struct MaskCursor {
    u8* row;
    int x = 0;
    int w;
    std::size_t row_bytes;

    void Skip(std::size_t count) {
        std::size_t next = static_cast<std::size_t>(x) + count;
        // A skip may cross several rows: each whole width moves the row pointer on by one row.
        while (next >= static_cast<std::size_t>(w)) {
            next -= static_cast<std::size_t>(w);
            row += row_bytes;
        }
        x = static_cast<int>(next);
    }
    void Fill(std::size_t count) {
        while (count > 0) {
            // Each piece stops at the row's end; Skip then moves to the next row.
            const int take =
                static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(w - x)));
            SetMaskBits(row, x, x + take);
            count -= static_cast<std::size_t>(take);
            Skip(static_cast<std::size_t>(take));
        }
    }
    void Pixel(bool on) {
        if (on) row[x >> 3] |= static_cast<u8>(1u << (x & 7));
        if (++x == w) {
            x = 0;
            row += row_bytes;
        }
    }
};

}  // namespace

int PicMakeMask_(const SPic16_* pic, u8* mask, int threshold) {
    // Only PIC_8RLE pictures are read; returns 1 when the mask was made, 0 otherwise. The mask
    // starts cleared, so zero pixels need no work.
    if (!pic || !mask || PicKind_(pic) != PIC_8RLE) return 0;
    int w = W(pic), h = H(pic);
    const std::size_t row_bytes = static_cast<std::size_t>((w + 7) / 8);
    std::memset(mask, 0, row_bytes * static_cast<std::size_t>(h));
    const u8* s = PicBytes_(pic) + kPic8RleStream;
    const u8 key = PicBytes_(pic)[6];
    const std::size_t n = Area(w, h);
    // Whole runs at a time: zero runs move on, normal runs set their bits row piece by row
    // piece, and only alpha and trans runs look at each pixel.
    MaskCursor at{mask, 0, w, row_bytes};
    std::size_t i = 0;
    while (i < n) {
        const int kind = *s & 0xC0;
        // The count is clamped to the pixels left, so an overlong last run does not walk past the
        // mask.
        const std::size_t count = std::min<std::size_t>((*s & 0x3F) + 1u, n - i);
        ++s;
        switch (kind) {
            case kRunZero:
                at.Skip(count);
                break;
            case kRunNormal:
                at.Fill(count);
                s += count;
                break;
            case kRunAlpha:
                // s[1] is the stored alpha, which PicEncodeAlpha8_ writes as alpha >> 3, so
                // threshold is compared on that 0..31 scale.
                for (std::size_t k = 0; k < count; ++k, s += 2)
                    at.Pixel(s[1] >= threshold);
                break;
            default:
                // Trans pixels are set unless they hold the key index from the head.
                for (std::size_t k = 0; k < count; ++k, ++s)
                    at.Pixel(s[0] != key);
                break;
        }
        i += count;
    }
    return 1;
}

int PicMaskBit_(const u8* mask, int width, int x, int y) {
    if (!mask || x < 0 || y < 0 || width <= 0 || x >= width) return 0;
    // Same row layout as PicMakeMask_: (width + 7) / 8 bytes per row, low bit first.
    return (mask[static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8] >> (x & 7)) & 1;
}

// ---- Dumps ----
namespace {

// f.Run sees each run once, then f.Pixel each of its pixels with its index and a pointer to its
// data; a zero pixel's pointer has no data behind it.
template <class F>
void ForEachRlePixel(const SPic16_* pic, F&& f) {
    bool wide = PicKind_(pic) == PIC_16RLE;
    std::size_t cb = wide ? 2 : 1;
    const u8* s = PicBytes_(pic) + (wide ? kPic16RleStream : kPic8RleStream);
    std::size_t n = Area(W(pic), H(pic)), i = 0;
    while (i < n) {
        int kind = *s & 0xC0;
        std::size_t count = std::min<std::size_t>((*s & 0x3F) + 1u, n - i);
        ++s;
        f.Run(kind, count);
        std::size_t step = RunData(kind, cb);
        for (std::size_t k = 0; k < count; ++k, ++i)
            f.Pixel(i, kind, s + k * step);
        s += count * step;
    }
}

bool IsByteRle(const SPic16_* pic) {
    return pic && (PicKind_(pic) == PIC_16RLE || PicKind_(pic) == PIC_8RLE);
}

}  // namespace

std::string PicRleStatistics_(const SPic16_* pic) {
    if (!IsByteRle(pic)) return {};
    // Per kind, indexed by kind >> 6: runs, pixels and stream bytes, each run's control byte
    // included.
    struct Stats {
        std::string text = "\r\n";
        int w;
        std::size_t cb;
        long runs[4] = {}, pixels[4] = {}, bytes[4] = {};
        void Run(int kind, std::size_t count) {
            int k = kind >> 6;
            ++runs[k];
            pixels[k] += static_cast<long>(count);
            bytes[k] += 1 + static_cast<long>(count * RunData(kind, cb));
        }
        void Pixel(std::size_t i, int kind, const u8*) {
            // One letter per pixel in the order zero, normal, alpha, trans, with a line break
            // after each row.
            text += "ZNAT"[kind >> 6];
            if ((i + 1) % w == 0) text += "\r\n";
        }
    } st{"\r\n", W(pic), PicKind_(pic) == PIC_16RLE ? 2u : 1u};
    ForEachRlePixel(pic, st);
    std::string out = st.text + "          BlkNum  PxlNum  Size\r\n";
    const char* names[4] = {"zero    ", "normal  ", "alpha   ", "trans   "};
    for (int k = 0; k < 4; ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "%s%8ld%8ld%8ld\r\n", names[k], st.runs[k], st.pixels[k],
                      st.bytes[k]);
        out += line;
    }
    return out;
}

std::string PicRleAlphaMap_(const SPic16_* pic) {
    if (!IsByteRle(pic)) return {};
    struct Map {
        std::string text = "\r\n";
        int w;
        std::size_t cb;
        void Run(int, std::size_t) {}
        // Two hex digits per pixel: 00 for zero pixels, the stored alpha byte for alpha ones, and
        // 1F for normal and trans pixels, key ones included.
        void Pixel(std::size_t i, int kind, const u8* at) {
            char buf[8];
            if (kind == kRunZero)
                text += "00";
            else if (kind == kRunAlpha) {
                std::snprintf(buf, sizeof buf, "%02X", at[cb]);
                text += buf;
            } else
                text += "1F";
            if ((i + 1) % w == 0) text += "\r\n";
        }
    } m{"\r\n", W(pic), PicKind_(pic) == PIC_16RLE ? 2u : 1u};
    ForEachRlePixel(pic, m);
    return m.text;
}

std::string PicKeyMap_(const u16* pixels, int width, int height, u16 key, char key_mark,
                       char other_mark) {
    std::string out;
    if (!Usable(pixels, width, height)) return out;
    for (int y = 0; y < height; ++y) {
        // Row-major, width pixels per row with no padding.
        for (int x = 0; x < width; ++x)
            out += pixels[static_cast<std::size_t>(y) * width + x] == key ? key_mark : other_mark;
        out += "\r\n";
    }
    return out;
}

bool PicWriteDump_(const char* path, const std::string& text) {
    if (!path) return false;
    // Binary mode keeps the \r\n line breaks as they are. Returns true only when every byte was
    // written.
    plat::FilePtr f = plat::OpenFile(path, "wb");
    if (!f) return false;
    return std::fwrite(text.data(), 1, text.size(), f.get()) == text.size();
}

// plane is indexed by pixel number, so it must hold width pixels per row like the picture.
void PicSilhouette_(const SPic16_* pic, u16* plane, u16 colour) {
    if (!IsByteRle(pic) || !plane) return;
    const PicBlendTable_& bt = PicBlendTable();
    bool wide = PicKind_(pic) == PIC_16RLE;
    struct Shape {
        u16* plane;
        u16 colour;
        bool wide;
        const SPic16_* pic;
        const PicBlendTable_& bt;
        void Run(int, std::size_t) {}
        void Pixel(std::size_t i, int kind, const u8* at) {
            const u8* b = PicBytes_(pic);
            bool key = wide ? PicLoad16_(at) == PicLoad16_(b + 6) : at[0] == b[6];
            // Normal pixels and non-key trans pixels take colour; zero and key pixels leave the
            // plane as it was.
            if (kind == kRunNormal || (kind == kRunTrans && !key)) plane[i] = colour;
            if (kind == kRunAlpha) {
                // Alpha pixels blend colour over the plane, weighting it by the stored alpha a and
                // the plane by 31 - a.
                int a = at[wide ? 2 : 1];
                plane[i] = static_cast<u16>(bt.t[a][colour] + bt.t[31 - a][plane[i]]);
            }
        }
    } shape{plane, colour, wide, pic, bt};
    ForEachRlePixel(pic, shape);
}
