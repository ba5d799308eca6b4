/* The zone's resource library QnvRes: pictures and texts of the hall's shared resources. Every
   function has the C calling convention; texts are CP950. The table client binds all of them and
   calls none; our hall has no characters, medals, guilds, clothes or head pictures, so those
   lookups find nothing. Files are read from the resource folder (resInitResPath; else the
   library's own folder). */
#ifndef OUTSIDE_QNVRES_H
#define OUTSIDE_QNVRES_H
#include "outside/bitmap.h"

#ifdef __cplusplus
extern "C" {
#endif

int resInitResPath(const char* folder);
int resSetResPath(const char* folder);
/* Names of the files of the resource folder, separated by blanks; their count. */
int resGetRawResList(char* buffer, int size);
int resSetResName(const char* name);
int resLoadCharBmp(int character);
int resGetCharList(char* buffer, int size);
const OutsideBitmap* resGetCharBmp(int character, int part);
int resCheckCharBmp(int character);
const OutsideBitmap* resGetMedalBmp(int medal);
int resGetMedalName(int medal, char* buffer, int size);
int resGetMedalDesc(int medal, char* buffer, int size);
int resGetMedalList(char* buffer, int size);
const OutsideBitmap* resGetGuildBmp(int guild);
const OutsideBitmap* resGetBigGuildBmp(int guild);
int resGetGuildName(int guild, char* buffer, int size);
int resCheckGuildBmp(int guild);
int resCheckBigGuildBmp(int guild);
const OutsideBitmap* resGetClothBmp(int cloth, int part);
int resCheckClothBmp(int cloth);
int resGetClothName(int cloth, char* buffer, int size);
/* A BMP file of the resource folder (8 or 24 bits). */
const OutsideBitmap* resLoadFileBmp(const char* name);
/* Picture n of a strip of equal frames side by side in a BMP file. */
const OutsideBitmap* resLoadFileBmpN(const char* name, int n, int count);
/* A text file of the resource folder into buffer; its length, -1 when missing. */
int resGetFileText(const char* name, char* buffer, int size);
const OutsideBitmap* resLoadFileIcon(const char* name);
const OutsideBitmap* resLoadFileCursor(const char* name);
const OutsideBitmap* resGetBigHead(int face);
const OutsideBitmap* resGetCurHead(int face);

#ifdef __cplusplus
}
#endif
#endif
