// Blitting and blending: the blend and colour tables and the clipping draws.
//
// Every drawing of the programs goes through PicDrawClipped_, the one place that cuts a
// rectangle to the destination buffer and to the (mirrored) picture; the kernels behind
// PicOpTable never check anything.
//
// Alpha rule: level l = (alpha >> 3) & 31; level 0 draws nothing, 31 copies, otherwise a pixel
// becomes T[31 - l][dst] + T[l][src]. The kernels compute the same values sixteen pixels at a
// time with a rounding multiply (exactly, for every level and channel); the tables here are
// the reference they are tested against, and serve single pixels.
#pragma once
#include <cstdint>

#include "picture/pic16.h"

// scale[l][c] = l*c/31 rounded to nearest (ties up); T[l][p] = p with each 5-bit channel
// scaled, 0 for p with bit 15 set (5-5-5 build). One block: 1 KB of scale, then
// 32 x 65536 u16.
struct PicBlendTable_ {
    std::uint8_t scale[32][32];
    std::uint16_t t[32][65536];
};
// Built on first use, for 5-5-5.
const PicBlendTable_& PicBlendTable();
// Builds a table for 5-5-5 (format 0) or 5-6-5 (format 1) into out.
void PicBuildBlendTable_(PicBlendTable_& out, int format);

// 12-bit 4:4:4 colours to screen pixels; format 0 is 5-5-5 (the table built at start),
// 1 is 5-6-5. Asking for the format the table already holds does nothing.
struct PicColorTable_ {
    std::uint16_t colour[4096];
    int format = -1;
};
const PicColorTable_& PicColorTable();
void PicBuildColorTable_(int format);

// One blended pixel by the alpha rule (l 0..31), exactly T[31 - l][dst] + T[l][src].
constexpr std::uint16_t PicScale5_(unsigned l, unsigned c) {
    return static_cast<std::uint16_t>((2 * l * c / 31 + 1) / 2);
}
constexpr std::uint16_t PicScale555_(unsigned l, std::uint16_t p) {
    if (p & 0x8000) return 0;
    return static_cast<std::uint16_t>(PicScale5_(l, p >> 10) << 10 |
                                      PicScale5_(l, (p >> 5) & 31) << 5 | PicScale5_(l, p & 31));
}
constexpr std::uint16_t PicBlend555_(unsigned l, std::uint16_t src, std::uint16_t dst) {
    return static_cast<std::uint16_t>(PicScale555_(l, src) + PicScale555_(31 - l, dst));
}

// Cuts a drawing rectangle to a destination of dst_w x dst_h and to a picture of pic_w x pic_h
// (sx, sy name a rectangle of the mirrored picture, so mirroring does not change the cut).
// False when nothing is left.
bool PicClipRect_(int pic_w, int pic_h, int dst_w, int dst_h, int& dx, int& dy, int& sx, int& sy,
                  int& w, int& h);

// The central clip wrapper: PicDraw_ into a buffer of dst_w x dst_h pixels whose rows are
// pitch bytes apart; nothing is written or read outside the buffer or the picture.
void PicDrawClipped_(const SPic16_* pic, std::uint16_t* dst, int pitch, int dst_w, int dst_h,
                     int dx, int dy, int sx, int sy, int w, int h, int alpha, int flags);

// The whole picture at (x, y), clipped to a buffer of pitch / 2 x dst_h pixels.
void PicDrawClip_(std::uint16_t* dst, int pitch, int dst_h, int x, int y, const SPic16_* pic,
                  int alpha, int flags);
