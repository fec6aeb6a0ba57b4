/* A plug-in of every kind for the tests. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tolvarine/plugin.h"

/* ---- One-shot: parameters are "command:argument". ---- */

TOLV_ENTRY int TolvPlugInMain(TolvInstance* program, TolvWindow* window, const char* parameters,
                              int* returnValue, char* returnText) {
    /* The argument starts after the first colon, so "alloc:big.bmp" gives "big.bmp". Without a
       colon it is an empty text, never null, and can be passed on unchecked. */
    const char* argument = strchr(parameters, ':');
    argument = argument ? argument + 1 : "";
    (void)program;
    (void)window;
    if (strncmp(parameters, "alloc:", 6) == 0) {
        TolvPictureRecord record;
        unsigned long sum = 0;
        size_t i, size;
        AllocDIB(&record, argument);
        /* Rows are padded to a multiple of four bytes. At 640 x 480 that is 1920 * 480 bytes, and
           a picture filled with 1, 2, 3 sums to 640 * 480 * 6. */
        size = (size_t)record.height * (size_t)((record.width * 3 + 3) & ~3);
        /* The pointer is tested along with the index, so a picture without pixels is reported with
           a sum of 0 instead of being read. */
        for (i = 0; record.pixels && i < size; ++i)
            sum += record.pixels[i];
        *returnValue = record.width;
        snprintf(returnText, TOLV_TEXT_SIZE, "%d %d %d %lu %d", (int)record.width,
                 (int)record.height, (int)record.paletteCount, sum, record.pixels != NULL);
        FreeDIB(&record);
        return 0;
    }
    if (strncmp(parameters, "spritedata:", 11) == 0) {
        /* The -1 values show in the returned text when the engine leaves the variables alone, as
           it does for sprite 1000. */
        int cellWidth = -1, height = -1, cells = -1;
        GetSpriteData(atoi(argument), &cellWidth, &height, &cells);
        snprintf(returnText, TOLV_TEXT_SIZE, "%d %d %d", cellWidth, height, cells);
        return 0;
    }
    if (strcmp(parameters, "events") == 0) {
        int turns = 0;
        /* The turn limit ends the loop even if TolvDoEvents never returns nonzero. */
        while (turns < 1000000 && !TolvDoEvents())
            ++turns;
        *returnValue = turns;
        /* Once the engine is ending, its functions do nothing. */
        snprintf(returnText, TOLV_TEXT_SIZE, "%p", (void*)TolvGetDestDC());
        return 0;
    }
    if (strncmp(parameters, "drawsp:", 7) == 0) {
        int n, cell, alpha, x, y;
        if (sscanf(argument, "%d,%d,%d,%d,%d", &n, &cell, &alpha, &x, &y) == 5)
            DrawSP(n, cell, alpha, x, y);
        /* The result 1 asks the engine to repaint the window from the display; the other commands
           return 0. */
        return 1;
    }
    if (strcmp(parameters, "long") == 0) {
        /* A text that fills the whole buffer, with no zero byte. */
        memset(returnText, 'x', TOLV_TEXT_SIZE);
        return 0;
    }
    *returnValue = 7;
    snprintf(returnText, TOLV_TEXT_SIZE, "[%s]", parameters);
    return 0;
}

/* ---- Layer: each call is written to the log file the parameters name. ---- */

static char logPath[1024];

/* The file is opened for appending and closed on each call, so lines from several layers add up in
   call order. With an empty path nothing is written. */
static void Log(const char* what) {
    FILE* f;
    if (!logPath[0]) return;
    f = fopen(logPath, "a");
    if (!f) return;
    fprintf(f, "%s\n", what);
    fclose(f);
}

/* The path is stored before the first line is logged. Layers of one loaded module share it, so the
   latest call decides where all of them write. */
TOLV_ENTRY void Initialize(const char* parameters) {
    snprintf(logPath, sizeof logPath, "%s", parameters);
    Log("initialize");
}

TOLV_ENTRY void Finalize(void) {
    Log("finalize");
}

TOLV_ENTRY int Timer(void) {
    Log("timer");
    return 1;
}

/* A 4 x 4 red square at the area's top-left corner. */
TOLV_ENTRY void Draw(unsigned char* pixels, const TolvRect* area) {
    int width = 0, height = 0, x, y;
    TolvGetWindowSize(&width, &height);
    /* The area's bottom and right edges are inclusive, hence "<=": a smaller area clips the
       square. */
    for (y = area->top; y < area->top + 4 && y <= area->bottom; ++y) {
        /* Rows are stored bottom line first: with a height of 480, y = 0 is row 479. */
        unsigned char* line = pixels + (size_t)(height - 1 - y) * (size_t)((width * 3 + 3) & ~3);
        for (x = area->left; x < area->left + 4 && x <= area->right; ++x) {
            line[x * 3] = 0;
            line[x * 3 + 1] = 0;
            line[x * 3 + 2] = 255;
        }
    }
}

/* The number is the length of the whole text, even where the echo is cut to fit the buffer:
   "hello" gives 5 and "echo:hello". */
TOLV_ENTRY int Message(const char* text, int* returnValue, char* returnText) {
    *returnValue = (int)strlen(text);
    snprintf(returnText, TOLV_TEXT_SIZE, "echo:%s", text);
    return 1;
}

/* ---- Picture plug-in: "TPIC", width, height (a byte each), then the
   pixels blue-green-red, top line first. ---- */

static void Put32(unsigned char* at, unsigned long v) {
    int i;
    /* Low byte first, whatever the machine's own order: 4000 becomes A0 0F 00 00 in hex. */
    for (i = 0; i < 4; ++i)
        at[i] = (unsigned char)(v >> (8 * i));
}

/* With flag 0 the source is a file path; otherwise it is the picture's bytes in memory, length of
   them. Both blocks come from calloc and are handed over only on success; on failure info and
   pixels stay untouched. */
TOLV_ENTRY int GetPicture(const char* source, long length, unsigned int flag, void** info,
                          void** pixels, void* progress, long data) {
    unsigned char buffer[4096];
    const unsigned char* bytes;
    int width, height, stride, y;
    unsigned char *header, *out;
    (void)progress;
    (void)data;
    if (flag == 0) {
        FILE* f = fopen(source, "rb");
        if (!f) return 1;
        length = (long)fread(buffer, 1, sizeof buffer, f);
        fclose(f);
        bytes = buffer;
    } else {
        bytes = (const unsigned char*)source;
    }
    /* The length is tested first, so the signature and the two size bytes are there to be read. */
    if (length < 6 || memcmp(bytes, "TPIC", 4) != 0) return 2;
    width = bytes[4];
    height = bytes[5];
    if (length == 6 && width == 255 && height == 255) {
        /* A header that lies: 4000 x 4000 pixels said, 16 bytes given. */
        header = calloc(40, 1);
        out = calloc(16, 1);
        if (!header || !out) {
            free(header);
            free(out);
            return 3;
        }
        Put32(header, 40);
        Put32(header + 4, 4000);
        Put32(header + 8, 4000);
        header[12] = 1;
        header[14] = 24;
        *info = header;
        *pixels = out;
        return 0;
    }
    if (width == 0 || height == 0 || length < 6 + (long)width * height * 3) return 2;
    /* A width of 2 takes 6 bytes, padded to 8; calloc leaves the padding zero. */
    stride = (width * 3 + 3) & ~3;
    header = calloc(40, 1);
    out = calloc((size_t)stride * (size_t)height, 1);
    if (!header || !out) {
        free(header);
        free(out);
        return 3;
    }
    Put32(header, 40);
    Put32(header + 4, (unsigned long)width);
    Put32(header + 8, (unsigned long)height);
    header[12] = 1;
    header[14] = 24;
    /* The source has its top line first and a positive height in the header means bottom line
       first, so the rows are copied in reverse. */
    for (y = 0; y < height; ++y)
        memcpy(out + (size_t)(height - 1 - y) * (size_t)stride, bytes + 6 + y * width * 3,
               (size_t)width * 3);
    *info = header;
    *pixels = out;
    return 0;
}

/* ---- Sound-press plug-in: 8-bit mono samples at 8000 Hz into a WAV. ---- */

TOLV_ENTRY int expand(const char* source, const char* destination) {
    unsigned char samples[65536], header[44];
    size_t count;
    FILE *in = fopen(source, "rb"), *out;
    if (!in) return 1;
    count = fread(samples, 1, sizeof samples, in);
    fclose(in);
    memcpy(header, "RIFF", 4);
    /* The RIFF size leaves out its own first 8 bytes: 800 samples give 836 in a file of 844. */
    Put32(header + 4, 36 + count);
    memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    header[20] = 1; /* PCM */
    header[21] = 0;
    header[22] = 1; /* mono */
    header[23] = 0;
    Put32(header + 24, 8000);
    Put32(header + 28, 8000);
    header[32] = 1;
    header[33] = 0;
    header[34] = 8;
    header[35] = 0;
    memcpy(header + 36, "data", 4);
    Put32(header + 40, count);
    out = fopen(destination, "wb");
    if (!out) return 1;
    fwrite(header, 1, sizeof header, out);
    fwrite(samples, 1, count, out);
    fclose(out);
    return 0;
}

/* ---- Archive plug-in: a text file of lines "name=contents" (contents
   beginning "hex:" are bytes in hex). Names are matched without regard to
   ASCII case, as on Windows; a file is written under the name the archive
   stores. ---- */

static int SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const int x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
        const int y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
        if (x != y) return 0;
    }
    /* The loop stops at the shorter name's end; the names match only if both end there. */
    return *a == *b;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

/* Searches in two ways: a name finds its line and stores the line's number in position; with a
   null name, position selects the line. GetFileInfo uses the first and GetFile the second, so the
   number links the two calls. */
static int FindLine(const char* archive, const char* name, long* position, char* contents,
                    size_t size) {
    char line[1024];
    long number = 0;
    FILE* f = fopen(archive, "r");
    if (!f) return 0;
    while (fgets(line, sizeof line, f)) {
        char* equals = strchr(line, '=');
        /* Lines without "=" are counted too, so both kinds of search number the lines alike. */
        ++number;
        if (!equals) continue;
        *equals = '\0';
        if ((name && SameName(line, name)) || (!name && number == *position)) {
            equals[1 + strcspn(equals + 1, "\n")] = '\0';
            if (contents) snprintf(contents, size, "%s=%s", line, equals + 1);
            *position = number;
            fclose(f);
            return 1;
        }
    }
    fclose(f);
    return 0;
}

TOLV_ENTRY int GetFileInfo(const char* archive, long offset, const char* name, unsigned int flag,
                           TolvFileInfo* info) {
    long position = 0;
    (void)offset;
    (void)flag;
    if (!FindLine(archive, name, &position, NULL, 0)) return 1;
    info->position = (uint64_t)position;
    /* This is the name as asked for, while GetFile writes the file under the archive's own
       spelling. */
    snprintf(info->fileName, sizeof info->fileName, "%s", name);
    return 0;
}

TOLV_ENTRY int GetFile(const char* archive, long position, const char* destination,
                       unsigned int flag, void* progress, long data) {
    char entry[1100], path[4096];
    char* equals;
    FILE* out;
    (void)flag;
    (void)progress;
    (void)data;
    if (!FindLine(archive, NULL, &position, entry, sizeof entry)) return 1;
    equals = strchr(entry, '=');
    snprintf(path, sizeof path, "%s/%.*s", destination, (int)(equals - entry), entry);
    out = fopen(path, "wb");
    if (!out) return 1;
    if (strncmp(equals + 1, "hex:", 4) == 0) {
        const char* h;
        /* Stops at the first pair that is not two lowercase hex digits. The second is read only if
           the first is valid, so the scan never passes the closing zero. */
        for (h = equals + 5; HexValue(h[0]) >= 0 && HexValue(h[1]) >= 0; h += 2)
            fputc(HexValue(h[0]) * 16 + HexValue(h[1]), out);
    } else {
        fputs(equals + 1, out);
    }
    fclose(out);
    return 0;
}
