/* Bitmaps handed out by the outside resource and avatar libraries, in place of GDI bitmap
   handles: 0x00RRGGBB pixels, top row first, width * height of them. The library that hands one
   out owns it; it stays valid until the library is unloaded. */
#ifndef OUTSIDE_BITMAP_H
#define OUTSIDE_BITMAP_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OutsideBitmap {
    int32_t width;
    int32_t height;
    const uint32_t* pixels;
} OutsideBitmap;

typedef struct OutsidePoint {
    int32_t x;
    int32_t y;
} OutsidePoint;

#ifdef __cplusplus
}
#endif
#endif
