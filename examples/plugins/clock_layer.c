/* A layer plug-in: a clock bar that fills over each minute of play.
 *
 *   setlayer 0, 1000, "clock.dll/20,20,200,12"   ; x, y, width, height
 *   lsp 10, "*0"                                 ; shown at sprite 10's place
 *   layermessage 0, "seconds" : getret %1        ; the seconds it shows
 *
 * Timer runs every interval while sprite "*0" is shown and asks for the
 * screen again when the second changed; Draw paints the bar into the
 * picture being composed. */
#include <stdio.h>
#include <string.h>

#include "tolvarine/plugin.h"

static int barX = 20, barY = 20, barWidth = 200, barHeight = 12;
static uint32_t startTime;
static int shownSeconds = -1;

static int Seconds(void) {
    return (int)((TolvGetTime() - startTime) / 1000 % 60);
}

TOLV_ENTRY void Initialize(const char* parameters) {
    int x, y, w, h;
    if (sscanf(parameters, "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0 && h > 0) {
        barX = x;
        barY = y;
        barWidth = w;
        barHeight = h;
    }
    startTime = TolvGetTime();
    shownSeconds = 0;
}

TOLV_ENTRY void Finalize(void) {}

TOLV_ENTRY int Timer(void) {
    const int now = Seconds();
    if (now == shownSeconds) return 0;
    shownSeconds = now;
    return 1;
}

/* Paints one line of the bar, clipped to the area being composed. */
static void Span(unsigned char* line, int from, int to, const TolvRect* area, unsigned char blue,
                 unsigned char green, unsigned char red) {
    int x;
    if (from < area->left) from = area->left;
    if (to > area->right + 1) to = area->right + 1;
    for (x = from; x < to; ++x) {
        line[x * 3] = blue;
        line[x * 3 + 1] = green;
        line[x * 3 + 2] = red;
    }
}

TOLV_ENTRY void Draw(unsigned char* pixels, const TolvRect* area) {
    int width = 0, height = 0, y;
    TolvGetWindowSize(&width, &height);
    const int stride = (width * 3 + 3) & ~3;
    const int filled = barWidth * (shownSeconds < 0 ? 0 : shownSeconds) / 59;
    for (y = barY; y < barY + barHeight; ++y) {
        if (y < area->top || y > area->bottom || y < 0 || y >= height) continue;
        unsigned char* line = pixels + (size_t)(height - 1 - y) * (size_t)stride;
        Span(line, barX < 0 ? 0 : barX, barX + filled > width ? width : barX + filled, area, 0x30,
             0xC0, 0xFF);
        Span(line, barX + filled < 0 ? 0 : barX + filled,
             barX + barWidth > width ? width : barX + barWidth, area, 0x40, 0x20, 0x20);
    }
}

TOLV_ENTRY int Message(const char* text, int* returnValue, char* returnText) {
    if (strcmp(text, "seconds") == 0) {
        *returnValue = shownSeconds;
        snprintf(returnText, TOLV_TEXT_SIZE, "%d", shownSeconds);
        return 0;
    }
    if (strcmp(text, "restart") == 0) {
        startTime = TolvGetTime();
        shownSeconds = 0;
        return 1;
    }
    return 0;
}
