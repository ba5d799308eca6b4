// Measuring, line output, word wrap and DrawText over any Font.
#include <algorithm>
#include <array>
#include <mutex>

#include "plat/codec.h"
#include "plat/font.h"

namespace plat {
namespace {

// Code points of every lead/trail pair, decoded once; '?' where the pair is no character.
const std::array<char32_t, 126 * 256>& PairTable() {
    // One entry per lead byte 0x81..0xFE (126 leads) and each of 256 trail bytes, at index (lead -
    // 0x81) * 256 + trail; for example, lead 0x82 with trail 0x10 sits at 256 + 16 = 272.
    static std::array<char32_t, 126 * 256> table;
    static std::once_flag once;
    // call_once fills the table on first use, even when several threads measure at once; later
    // calls only read it.
    std::call_once(once, [] {
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                std::u32string u = Cp950ToUtf32(std::string_view(pair, 2));
                // A pair that decodes to no code point, to several, or to U+FFFD becomes '?', so
                // every lookup yields exactly one character.
                char32_t c = (u.size() == 1 && u[0] != 0xFFFD) ? u[0] : U'?';
                table[(lead - 0x81) * 256 + trail] = c;
            }
        }
    });
    return table;
}

// The reference lets UseFontBackend set the pointer; while it is null, CreateFont opens through
// RealFontBackend.
FontBackend*& ChosenBackend() {
    static FontBackend* backend = nullptr;
    return backend;
}

bool IsBlank(char32_t c) {
    return c == U' ';
}

}  // namespace

// The length comes from Big5CharLen; a lone byte at or above 0x80 has no character of its own and
// reads as '?', and a pair is looked up in the table filled once by PairTable.
Big5Char DecodeBig5At(std::string_view text, std::size_t i) {
    std::size_t n = Big5CharLen(text, i);
    auto lead = static_cast<unsigned char>(text[i]);
    if (n == 1) return {1, lead < 0x80 ? static_cast<char32_t>(lead) : U'?'};
    auto trail = static_cast<unsigned char>(text[i + 1]);
    return {2, PairTable()[(lead - 0x81) * 256 + trail]};
}

void UseFontBackend(FontBackend& backend) {
    ChosenBackend() = &backend;
}

// Only a pointer to the chosen backend is kept, so that backend must outlive every later call
// here.
std::unique_ptr<Font> CreateFont(const FontSpec& wanted) {
    FontBackend* b = ChosenBackend();
    return (b ? *b : RealFontBackend()).Open(wanted);
}

// Adds advance plus extra once per character, not per byte: two characters of advance 8 with extra
// 1 give 18. The height is always one cell.
TextExtent MeasureText(Font& font, std::string_view text, int extra) {
    long long cx = 0;
    for (std::size_t i = 0; i < text.size();) {
        Big5Char ch = DecodeBig5At(text, i);
        cx += font.Advance(ch.code) + static_cast<long long>(extra);
        i += ch.length;
    }
    // Absurd texts or extras saturate instead of wrapping.
    cx = std::clamp<long long>(cx, -(1LL << 30), 1LL << 30);
    // The clamp above keeps the sum inside int range before the cast.
    return TextExtent{static_cast<int>(cx), font.CellHeight()};
}

void DrawTextLine(Font& font, std::string_view text, int x, int y, int extra,
                  const Surface16& surface, std::uint16_t colour) {
    long long pen = x;
    for (std::size_t i = 0; i < text.size();) {
        Big5Char ch = DecodeBig5At(text, i);
        // Glyphs starting at or past the right edge are never drawn, so the rest of the text is
        // skipped.
        if (pen >= surface.width) break;
        int advance = font.Advance(ch.code);
        // Glyphs that cannot reach column 0, even with a margin of four cell heights, are skipped
        // but still advance the pen.
        if (pen + advance + 4LL * font.CellHeight() > 0)
            font.DrawGlyph(ch.code, static_cast<int>(pen), y, surface, colour);
        pen += advance + static_cast<long long>(extra);
        // With large negative extras the pen runs far left, where nothing more can be drawn, so
        // the loop ends.
        if (pen < -(1LL << 40)) break;
        i += ch.length;
    }
}

// Lines are offsets and lengths into text. A line ends at a line end, before a run of blanks, or
// between two-byte characters. The first character of a line is always kept even if it is wider
// than width, so every pass moves forward.
std::vector<TextLine> WrapText(Font& font, std::string_view text, int width, int extra) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    const std::size_t end = text.size();
    bool line_pending = true;  // an empty text, or one ending in a line end, has a last line
    while (pos < end) {
        std::size_t start = pos;
        std::size_t i = pos;
        long long used = 0;
        std::size_t break_at = std::string_view::npos;  // end of the line's text at a break
        std::size_t resume_at = 0;                      // where the next line then starts
        bool emitted = false;
        while (i < end) {
            char c0 = text[i];
            if (c0 == '\n' || c0 == '\r') {
                lines.push_back({start, i - start});
                // "\r\n" counts as one line end; a lone '\r' or '\n' counts as one too.
                i += (c0 == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
                pos = i;
                emitted = true;
                line_pending = true;
                break;
            }
            Big5Char ch = DecodeBig5At(text, i);
            if (IsBlank(ch.code)) {
                // Blanks hang past the edge; the line may end before them.
                std::size_t j = i;
                long long blanks = 0;
                while (j < end && text[j] == ' ') {
                    blanks += font.Advance(U' ') + static_cast<long long>(extra);
                    ++j;
                }
                // A blank run at the start of a line is no break point, because breaking there
                // would emit an empty line.
                if (i > start) {
                    break_at = i;
                    resume_at = j;
                }
                used += blanks;
                i = j;
                continue;
            }
            long long w = font.Advance(ch.code) + static_cast<long long>(extra);
            bool two_byte = ch.length == 2;
            // A two-byte character may break before it, and after it (below), so such text wraps
            // between any two characters, while single-byte words wrap only at blanks.
            if (two_byte && i > start) {
                break_at = i;
                resume_at = i;
            }
            if (used + w > width && i > start) {
                if (break_at != std::string_view::npos) {
                    lines.push_back({start, break_at - start});
                    pos = resume_at;
                } else {
                    lines.push_back({start, i - start});
                    pos = i;
                }
                // Blanks after a break do not start the next line.
                while (pos < end && text[pos] == ' ')
                    ++pos;
                emitted = true;
                // When the break and its skipped blanks use up the text, no empty last line
                // follows.
                line_pending = pos < end;
                break;
            }
            used += w;
            i += ch.length;
            if (two_byte) {
                break_at = i;
                resume_at = i;
            }
        }
        if (!emitted) {
            lines.push_back({start, end - start});
            pos = end;
            line_pending = false;
        }
    }
    // For example, "ab\n" yields {0,2} then {3,0}, and "" yields {0,0}.
    if (line_pending) lines.push_back({end, 0});
    return lines;
}

int DrawTextBox(Font& font, std::string_view text, const TextRect& rect, unsigned format, int extra,
                const Surface16& surface, std::uint16_t colour) {
    std::vector<TextLine> lines;
    // Without kDtWordBreak the width 1 << 30 is never reached, so only line ends split the text.
    if (format & kDtSingleLine) {
        lines.push_back({0, text.size()});
    } else if (format & kDtWordBreak) {
        lines = WrapText(font, text, rect.right - rect.left, extra);
    } else {
        lines = WrapText(font, text, 1 << 30, extra);
    }
    const int cy = font.CellHeight();
    // Three lines with a 16-pixel cell give 48; this is returned even when nothing is drawn.
    const int total = cy * static_cast<int>(lines.size());
    if (format & kDtCalcRect) return total;

    Surface16 target = surface;
    int origin_x = 0, origin_y = 0;
    if (!(format & kDtNoClip)) {
        // Clip to the rectangle by drawing into the part of the surface it covers.
        int l = std::max(rect.left, 0), t = std::max(rect.top, 0);
        int r = std::min(rect.right, surface.width), b = std::min(rect.bottom, surface.height);
        if (r <= l || b <= t) return total;
        // The target starts at (l,t) with the surface's pitch, so drawing cannot pass the clipped
        // rectangle; coordinates are shifted by origin_x and origin_y.
        target.pixels = surface.pixels + static_cast<std::ptrdiff_t>(t) * surface.pitch + l;
        target.width = r - l;
        target.height = b - t;
        origin_x = l;
        origin_y = t;
    }
    int y = rect.top;
    // Vertical alignment applies only to a single line; wrapped text always starts at the top.
    if (format & kDtSingleLine) {
        if (format & kDtBottom)
            y = rect.bottom - cy;
        else if (format & kDtVCenter)
            y = rect.top + (rect.bottom - rect.top - cy) / 2;
    }
    for (const TextLine& line : lines) {
        std::string_view s = text.substr(line.offset, line.length);
        int x = rect.left;
        if (format & (kDtCenter | kDtRight)) {
            int cx = MeasureText(font, s, extra).cx;
            x = (format & kDtCenter) ? rect.left + (rect.right - rect.left - cx) / 2
                                     : rect.right - cx;
        }
        // Later lines only lie lower, so the loop stops at the first line starting below the
        // target; lines wholly above it are skipped.
        if (y - origin_y >= target.height) break;
        if (y + cy > origin_y)
            DrawTextLine(font, s, x - origin_x, y - origin_y, extra, target, colour);
        y += cy;
    }
    return total;
}

}  // namespace plat
