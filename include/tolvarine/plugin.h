/*
 * Tolvarine plug-ins: what a game's shared object may call in the engine,
 * and the entry points the engine looks for in it. The guide, with an
 * example of each kind, is docs/plugins.md.
 *
 * A game names its plug-ins as the DLLs it was written for ("clock.dll");
 * the engine loads "clock.so" from the game folder instead: the last
 * extension becomes ".so" (a name without one gains it), folders may be
 * named with "\" or "/", every part is matched without regard to case, and
 * a name that leaves the game folder (absolute, a drive, "..") is refused.
 * Build one with
 *     cc -std=c99 -shared -fPIC -fvisibility=hidden -o clock.so clock.c
 * and mark each entry point with TOLV_ENTRY: only those are looked up. The
 * file must be a whole ELF shared object for the player's machine; one cut
 * short, for another processor, or not a regular file is refused before it
 * is mapped.
 *
 * Rules every call follows:
 * - Texts from the script (parameters, messages, returned texts) are
 *   Shift-JIS bytes; file paths are UTF-8.
 * - A returned text goes into a buffer of TOLV_TEXT_SIZE bytes that the
 *   engine has zeroed; it is read up to its first zero byte.
 * - Pictures are 24-bit blue-green-red, rows stored bottom-up, each row
 *   padded to a multiple of 4 bytes (TolvDC.stride).
 * - Rectangles are inclusive: right and bottom are the last column and line.
 * - Everything runs on the engine's main thread. The engine's functions
 *   work only while the engine is calling the plug-in; outside such a call
 *   they do nothing and return 0. Once TolvDoEvents has returned non-zero
 *   they all do nothing until the plug-in returns: return at once.
 * - Bad arguments are ignored: null pointers, sprite numbers outside 0-999.
 * - An entry point must not throw a C++ exception: one that does ends the
 *   game with a script error naming the function.
 * - Memory the engine frees (GetPicture's blocks) comes from malloc.
 */
#ifndef TOLVARINE_PLUGIN_H
#define TOLVARINE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TOLV_ENTRY __attribute__((visibility("default")))
#define TOLV_TEXT_SIZE 256  /* returned texts and font faces, with the zero byte */
#define TOLV_PATH_SIZE 4096 /* the archive path of TVAGetFile */

/* A picture the engine or a plug-in can draw on. */
typedef struct TolvDC {
    unsigned char* pixels; /* the bottom line first */
    int width;
    int height;
    int stride;       /* bytes per line */
    int bitsPerPixel; /* 24 */
} TolvDC;

typedef struct TolvRect {
    int left, top, right, bottom; /* inclusive */
} TolvRect;

/* What AllocDIB fills and FreeDIB releases. */
typedef struct TolvPictureRecord {
    int32_t width;
    int32_t height;
    int32_t paletteCount;  /* 0 for 24-bit pictures */
    unsigned char* pixels; /* height * stride bytes, bottom line first */
} TolvPictureRecord;

/* What an archive plug-in's GetFileInfo fills; the engine reads position. */
typedef struct TolvFileInfo {
    char method[8];
    uint64_t position; /* non-zero when the file was found */
    uint64_t compressedSize;
    uint64_t fileSize;
    int64_t timestamp;
    char path[200];
    char fileName[200];
    uint32_t crc;
} TolvFileInfo;

typedef struct TolvInstance TolvInstance; /* the running program */
typedef struct TolvWindow TolvWindow;     /* the game's window */

/* ---- Functions of the engine ---- */

/* The picture the window shows (DisplayBuffer). */
TolvDC* TolvGetDestDC(void);
/* The picture the next screen is composed in (CompositionBuffer). */
TolvDC* TolvGetSrcDC(void);
TolvWindow* TolvGetWindow(void);
void TolvGetWindowSize(int* width, int* height);
/* Shows the whole DisplayBuffer on the window. */
void TolvRefreshWindow(void);
/* Lets the engine handle one message; non-zero: the program is closing and
   the plug-in must return at once. */
int TolvDoEvents(void);
/* The text window's font face (TOLV_TEXT_SIZE bytes) and, when it is one of
   the listed faces, its index. */
void TolvGetFontType(char* face, int* index);
/* Where an archived file lies: 1 with the archive's path (TOLV_PATH_SIZE
   bytes), the entry's offset and its unpacked length; 0 when not archived. */
int TVAGetFile(const char* name, char* archivePath, int* offset, int* length);
/* The whole bitmap of a sprite (every cell) to (0, 0) of dest. */
void BltSpriteTo(TolvDC* dest, int sprite);
/* The whole background picture to (0, 0) of dest. */
void BltBGTo(TolvDC* dest);
/* A sprite's visible cell width, height and cell count. */
void GetSpriteData(int sprite, int* cellWidth, int* height, int* cells);
/* Keeps cell and alpha in the sprite and draws it into the composition at
   (x, y), clipped to one cell. */
void RenderSprite(int sprite, int cell, int x, int y, int alpha);
/* The background into DisplayBuffer. */
void DrawBG(void);
/* The background, scaled (per cent) and turned (degrees, anticlockwise),
   centred at (x, y) of DisplayBuffer. */
void DrawBG2(int x, int y, int scaleX, int scaleY, int angle);
/* A sprite at a cell and alpha (both kept) into DisplayBuffer at (x, y). */
void DrawSP(int sprite, int cell, int alpha, int x, int y);
/* As DrawSP, scaled and turned, centred at (x, y). */
void DrawSP2(int sprite, int cell, int alpha, int x, int y, int scaleX, int scaleY, int angle);
/* DisplayBuffer black, or one colour. */
void DrawClear(void);
void DrawFill(int red, int green, int blue);
/* Loads a picture (an image tag) into a copy the plug-in owns; a picture
   that cannot be loaded gives four zeros. */
void AllocDIB(TolvPictureRecord* out, const char* picture);
void FreeDIB(TolvPictureRecord* record);

/* What Windows gave plug-ins for free. */
/* The window's own picture; drawing there shows after TolvPresentWindow. */
TolvDC* TolvGetWindowDC(TolvWindow* window);
/* Shows a rectangle of the window's picture (null: all of it). */
void TolvPresentWindow(const TolvRect* area);
/* Milliseconds of the engine's clock (virtual when headless). */
uint32_t TolvGetTime(void);
/* Whether a key is held: "Ctrl", "Alt", "Shift", "Space", "Return",
   "Escape", "Tab", "Left", "Up", "Right", "Down", "PageUp", "PageDown",
   "A" to "Z", "0" to "9", "F1" to "F12", "LeftButton". */
int TolvKeyHeld(const char* name);
/* The pointer in the window's picture. */
void TolvGetCursorPos(int* x, int* y);

/* ---- Entry points the engine looks for ---- */

/* exec_dll "name/parameters": return 1 to have the window repainted. */
typedef int (*TolvPlugInMainFn)(TolvInstance* program, TolvWindow* window, const char* parameters,
                                int* returnValue, char* returnText);
/* setlayer n, interval, "name/parameters": the layer's five functions, each
   optional. Initialize runs when the define block ends, Finalize when the
   program ends, Timer every interval ms while the layer's sprite ("*n") is
   shown (non-zero: compose the whole screen again), Draw at the sprite's
   place in the drawing order, Message for layermessage. */
typedef void (*TolvInitializeFn)(const char* parameters);
typedef void (*TolvFinalizeFn)(void);
typedef int (*TolvTimerFn)(void);
/* pixels: the picture being composed, ScreenWidth x ScreenHeight, 24-bit,
   bottom line first; its stride is TolvGetSrcDC()->stride (the same
   picture). Draw only inside `area`. */
typedef void (*TolvDrawFn)(unsigned char* pixels, const TolvRect* area);
typedef int (*TolvMessageFn)(const char* text, int* returnValue, char* returnText);
/* Effect type 99 (print 99, ms, "name.dll/parameters", or any command's
   effect in that three-argument form): animate the window over `area` for
   `duration` ms, from what it shows (dest) to the composed picture (src).
   The result is not read; afterwards the engine copies src over the area. */
typedef int (*TolvEffectFn)(TolvDC* window, TolvDC* dest, TolvDC* src, unsigned char* destPixels,
                            unsigned char* srcPixels, const TolvRect* area, const char* parameters,
                            int duration);
/* Picture plug-ins (spi "name.dll|ext"): source is a path (flag 0) or
   length bytes in memory (flag 1, an archived file). On success (0) *info
   holds a BMP info header (biSize >= 40, biHeight > 0: bottom line first, a
   top-down picture is refused; biCompression 0; 1, 4, 8, 16, 24 or 32 bits)
   and its palette (biClrUsed entries, or all of them when 0), *pixels the
   rows, each ((width * bits + 31) / 32) * 4 bytes. Both blocks come from
   malloc; the engine frees them whatever the result. */
typedef int (*TolvGetPictureFn)(const char* source, long length, unsigned int flag, void** info,
                                void** pixels, void* progress, long data);
/* Archive plug-ins (arc "archive|name.dll"): name is the file the game asks
   for (Shift-JIS, \ between folders, in the script's case: match it as
   Windows would), flag 128, info zeroed. Return 0 when found, with
   info->position non-zero; no other field is read. */
typedef int (*TolvGetFileInfoFn)(const char* archive, long offset, const char* name,
                                 unsigned int flag, TolvFileInfo* info);
/* Writes the entry at `position` into the folder `destination` (empty for
   this call) under the name the archive stores, Shift-JIS or UTF-8, in any
   case: the engine takes the file it finds there. 0 on success. */
typedef int (*TolvGetFileFn)(const char* archive, long position, const char* destination,
                             unsigned int flag, void* progress, long data);
/* Sound-press plug-ins (soundpressplgin "name.dll|ext"): the entry point is
   named "expand", in lower case ("Expand" is not looked up). Write `source`
   as a WAV file (a Standard MIDI file for MIDI songs) at `destination`; the
   result is not read: the engine plays what the destination holds. */
typedef int (*TolvExpandFn)(const char* source, const char* destination);

#ifdef __cplusplus
}
#endif

#endif /* TOLVARINE_PLUGIN_H */
