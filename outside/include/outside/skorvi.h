/* The avatar library Skorvi: the players' layered avatars. Every function has the C calling
   convention. Texts are CP950. A layer code is kind * 10000 + item * 10 + variant; an avatar
   description is a text of such codes as six-digit words separated by blanks.

   Pictures come from the avatar pack "avatar.wad" in the folder given to SetPath (else the
   library's own folder): for layer code C the entries "C.bmp" (colour) and "Cm.bmp" (mask: the
   blue channel is the alpha, white opaque), and "C.txt" with the layer's place on the figure as
   "at=x,y" ((0, 0) without it); for a strip of frames side by side, "C.txt" also gives the frame
   count as "frames=N" and the frame script as "script=f,d,f,d,...". */
#ifndef OUTSIDE_SKORVI_H
#define OUTSIDE_SKORVI_H
#include "outside/bitmap.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder of the avatar pack; 1 when it holds one. */
int SetPath(const char* folder);
/* The avatar server; kept, not used (avatars come from the pack). */
int SetAvatarServAddr(const char* address, int port);
int IsAvatarEnabled(void);
/* The kind of a layer code (its top two digits). */
int GetAvatarLayer(int code);
/* The player's avatar list: "<freeid> <description>" copied into buffer (size bytes with the
   zero). Nonzero when copied. */
int GetAvatarList(const char* freeid, char* buffer, int size, int reserved);
/* The same; answers at once (nonzero), so the notify message is never posted. */
int GetAvatarListPost(const char* freeid, char* buffer, int size, uint32_t notifyWindow,
                      uint32_t notifyMessage, int reserved);
/* The number of layers of the player's description. */
int GetAvatarCount(const char* freeid);
/* The layer's frame script ("" for a still layer) into buffer; its length, -1 for no layer. */
int GetAvatarScript(int code, char* buffer, int size, int reserved);
int GetAvatarScript0(int code, char* buffer, int size);
/* The layer's picture (part 0) or mask (part 1), and where it lies on the avatar. */
const OutsideBitmap* GetAvatarOrigBmp(int code, int part, OutsidePoint* position, int reserved);
const OutsideBitmap* GetAvatarOrigBmpSet(int code, int part, OutsidePoint* position,
                                         int* frameCount, int reserved);
/* The same pictures; the avatar is shown at its original size. */
const OutsideBitmap* GetAvatarBmp(int code, int part, OutsidePoint* position, int reserved);
const OutsideBitmap* GetAvatarBmpSet(int code, int part, OutsidePoint* position, int* frameCount,
                                     int reserved);

#ifdef __cplusplus
}
#endif
#endif
