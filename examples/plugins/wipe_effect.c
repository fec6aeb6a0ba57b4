/* An effect module (effect type 99): the new picture wipes in from the left.
 *
 *   print 99, 800, "wipe.dll"        ; 800 ms over the whole screen
 *
 * The engine hands over what the window shows and the composed picture;
 * the module draws on the window's own picture, shows what changed, and
 * returns when the time is up (or when the program is closing). */
#include <stddef.h>

#include "tolvarine/plugin.h"

static unsigned char* Line(TolvDC* dc, int y) {
    return dc->pixels + (size_t)(dc->height - 1 - y) * (size_t)dc->stride;
}

TOLV_ENTRY int Effect(TolvDC* window, TolvDC* dest, TolvDC* src, unsigned char* destPixels,
                      unsigned char* srcPixels, const TolvRect* area, const char* parameters,
                      int duration) {
    const uint32_t start = TolvGetTime();
    const int width = area->right - area->left + 1;
    int shown = 0;
    (void)dest;
    (void)destPixels;
    (void)srcPixels;
    (void)parameters;
    for (;;) {
        const uint32_t elapsed = TolvGetTime() - start;
        int reach = duration <= 0 ? width : (int)((long long)elapsed * width / duration);
        int y;
        if (reach > width) reach = width;
        if (reach > shown) {
            TolvRect changed;
            for (y = area->top; y <= area->bottom; ++y) {
                unsigned char* to = Line(window, y) + (area->left + shown) * 3;
                const unsigned char* from = Line(src, y) + (area->left + shown) * 3;
                int i;
                for (i = 0; i < (reach - shown) * 3; ++i)
                    to[i] = from[i];
            }
            changed.left = area->left + shown;
            changed.right = area->left + reach - 1;
            changed.top = area->top;
            changed.bottom = area->bottom;
            TolvPresentWindow(&changed);
            shown = reach;
        }
        if (shown >= width || TolvDoEvents()) break;
    }
    return 0;
}
