/* A sound-press plug-in (soundpressplgin): plays raw sound files, 8-bit
 * unsigned mono samples at 22,050 Hz, by writing them out as a WAV file.
 *
 *   soundpressplgin "raw.dll|u8"       ; in *define
 *   dwave 1, "beep.u8"                 ; expanded, then played
 *
 * The engine looks up the entry point "expand" (lower case) and calls it
 * with the file to read and the WAV file to write. */
#include <stdio.h>
#include <string.h>

#include "tolvarine/plugin.h"

static void Put32(unsigned char* at, unsigned long v) {
    int i;
    for (i = 0; i < 4; ++i)
        at[i] = (unsigned char)(v >> (8 * i));
}

TOLV_ENTRY int expand(const char* source, const char* destination) {
    unsigned char header[44], buffer[4096];
    unsigned long count = 0;
    size_t n;
    FILE *in = fopen(source, "rb"), *out;
    if (!in) return 1;
    out = fopen(destination, "wb");
    if (!out) {
        fclose(in);
        return 1;
    }
    memset(header, 0, sizeof header);
    fwrite(header, 1, sizeof header, out); /* written again below, with the sizes */
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) {
        fwrite(buffer, 1, n, out);
        count += (unsigned long)n;
    }
    fclose(in);
    memcpy(header, "RIFF", 4);
    Put32(header + 4, 36 + count);
    memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    header[20] = 1; /* PCM */
    header[22] = 1; /* mono */
    Put32(header + 24, 22050);
    Put32(header + 28, 22050);
    header[32] = 1;
    header[34] = 8;
    memcpy(header + 36, "data", 4);
    Put32(header + 40, count);
    fseek(out, 0, SEEK_SET);
    fwrite(header, 1, sizeof header, out);
    return fclose(out) == 0 ? 0 : 1;
}
