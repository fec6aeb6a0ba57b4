/* A picture plug-in (spi): reads binary PPM pictures ("P6", 8 bits a colour).
 *
 *   spi "ppm.dll|ppm"                  ; in *define
 *   bg "sky.ppm", 1                    ; loose, archived or from an arc plug-in
 *
 * GetPicture gets a path (flag 0) or the file's bytes (flag 1, for a file in
 * a TVA archive) and returns a BMP info header and the pixels, both from
 * malloc: the engine frees them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tolvarine/plugin.h"

static void Put32(unsigned char* at, unsigned long v) {
    int i;
    for (i = 0; i < 4; ++i)
        at[i] = (unsigned char)(v >> (8 * i));
}

/* The next number of the PPM header, after blanks and comments. */
static long Number(const unsigned char* bytes, long length, long* at) {
    long value = 0;
    int digits = 0;
    while (*at < length) {
        const unsigned char c = bytes[*at];
        if (c == '#') {
            while (*at < length && bytes[*at] != '\n')
                ++*at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++*at;
        } else {
            break;
        }
    }
    while (*at < length && bytes[*at] >= '0' && bytes[*at] <= '9' && digits < 6) {
        value = value * 10 + (bytes[*at] - '0');
        ++*at;
        ++digits;
    }
    return digits ? value : -1;
}

static int Decode(const unsigned char* bytes, long length, void** info, void** pixels) {
    long at = 2, width, height, maxval, stride, y;
    unsigned char *header, *out;
    if (length < 2 || bytes[0] != 'P' || bytes[1] != '6') return 1;
    width = Number(bytes, length, &at);
    height = Number(bytes, length, &at);
    maxval = Number(bytes, length, &at);
    if (width < 1 || height < 1 || maxval != 255 || width > 8192 || height > 8192) return 1;
    ++at; /* the one blank after the header */
    if (length - at < width * height * 3) return 1;
    stride = (width * 3 + 3) & ~3L;
    header = calloc(40, 1);
    out = calloc((size_t)stride * (size_t)height, 1);
    if (!header || !out) {
        free(header);
        free(out);
        return 1;
    }
    Put32(header, 40);             /* biSize */
    Put32(header + 4, width);      /* biWidth */
    Put32(header + 8, height);     /* biHeight: positive, the bottom line first */
    header[12] = 1;                /* biPlanes */
    header[14] = 24;               /* biBitCount */
    for (y = 0; y < height; ++y) { /* PPM is top line first, red-green-blue */
        const unsigned char* from = bytes + at + y * width * 3;
        unsigned char* to = out + (size_t)(height - 1 - y) * (size_t)stride;
        long x;
        for (x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    *info = header;
    *pixels = out;
    return 0;
}

TOLV_ENTRY int GetPicture(const char* source, long length, unsigned int flag, void** info,
                          void** pixels, void* progress, long data) {
    (void)progress;
    (void)data;
    if (flag == 1) return Decode((const unsigned char*)source, length, info, pixels);
    {
        FILE* f = fopen(source, "rb");
        unsigned char* bytes;
        long size;
        int result;
        if (!f) return 1;
        fseek(f, 0, SEEK_END);
        size = ftell(f);
        fseek(f, 0, SEEK_SET);
        bytes = size > 0 ? malloc((size_t)size) : NULL;
        if (!bytes || fread(bytes, 1, (size_t)size, f) != (size_t)size) {
            free(bytes);
            fclose(f);
            return 1;
        }
        fclose(f);
        result = Decode(bytes, size, info, pixels);
        free(bytes);
        return result;
    }
}
