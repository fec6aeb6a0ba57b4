/* An archive plug-in (arc): reads "PAK" archives, a format of its own:
 *   "TPAK", the entry count (4 bytes, little-endian), then each entry's
 *   name (Shift-JIS, ending in a zero byte), offset and size (4 bytes each,
 *   little-endian, the offset from the start of the file), then the data.
 *
 *   arc "data.pak|pak.dll"             ; in *define
 *   bg "Sky.PPM", 1                    ; found in data.pak, in any case
 *
 * GetFileInfo says where a name lies (info->position, non-zero when found);
 * GetFile writes that entry into the folder it is given, under the name the
 * archive stores. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tolvarine/plugin.h"

static unsigned long Get32(const unsigned char* at) {
    return (unsigned long)at[0] | (unsigned long)at[1] << 8 | (unsigned long)at[2] << 16 |
           (unsigned long)at[3] << 24;
}

/* Names match as Windows matches them: ASCII letters in either case, the
   two bytes of a Shift-JIS character as they are. */
static int SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x != y) return 0;
    }
    return *a == *b;
}

/* Entry `wanted` (from 1) or the entry named `name`: its number, name,
   offset and size; 0 when there is none. */
static long FindEntry(FILE* f, const char* name, long wanted, char* stored, size_t storedSize,
                      unsigned long* offset, unsigned long* size) {
    unsigned char head[8], numbers[8];
    unsigned long count, i;
    if (fread(head, 1, 8, f) != 8 || memcmp(head, "TPAK", 4) != 0) return 0;
    count = Get32(head + 4);
    for (i = 1; i <= count; ++i) {
        size_t n = 0;
        int c;
        while ((c = fgetc(f)) != EOF && c != 0)
            if (n + 1 < storedSize) stored[n++] = (char)c;
        stored[n] = '\0';
        if (c == EOF || fread(numbers, 1, 8, f) != 8) return 0;
        if ((name && SameName(stored, name)) || (!name && (long)i == wanted)) {
            *offset = Get32(numbers);
            *size = Get32(numbers + 4);
            return (long)i;
        }
    }
    return 0;
}

TOLV_ENTRY int GetFileInfo(const char* archive, long offset, const char* name, unsigned int flag,
                           TolvFileInfo* info) {
    char stored[256];
    unsigned long at, size;
    long number;
    FILE* f = fopen(archive, "rb");
    (void)offset;
    (void)flag;
    if (!f) return 1;
    number = FindEntry(f, name, 0, stored, sizeof stored, &at, &size);
    fclose(f);
    if (!number) return 1;
    info->position = (uint64_t)number;
    info->fileSize = size;
    snprintf(info->fileName, sizeof info->fileName, "%.199s", stored);
    return 0;
}

TOLV_ENTRY int GetFile(const char* archive, long position, const char* destination,
                       unsigned int flag, void* progress, long data) {
    char stored[256], path[4096];
    unsigned long at, size;
    unsigned char buffer[4096];
    FILE *f = fopen(archive, "rb"), *out;
    (void)flag;
    (void)progress;
    (void)data;
    if (!f) return 1;
    if (!FindEntry(f, NULL, position, stored, sizeof stored, &at, &size) ||
        fseek(f, (long)at, SEEK_SET) != 0) {
        fclose(f);
        return 1;
    }
    snprintf(path, sizeof path, "%s/%s", destination, stored);
    out = fopen(path, "wb");
    if (!out) {
        fclose(f);
        return 1;
    }
    while (size > 0) {
        const size_t n = fread(buffer, 1, size < sizeof buffer ? size : sizeof buffer, f);
        if (n == 0 || fwrite(buffer, 1, n, out) != n) break;
        size -= n;
    }
    fclose(f);
    return fclose(out) == 0 && size == 0 ? 0 : 1;
}
