/* A one-shot plug-in (exec_dll): fills the screen with a colour.
 *
 *   exec_dll "fill.dll/255,128,0"    ; orange, shown at once
 *   getret %1, $1                    ; 383 (the sum) and "filled"
 *
 * Without a colour it changes nothing and asks for no repaint. */
#include <stdio.h>
#include <string.h>

#include "tolvarine/plugin.h"

TOLV_ENTRY int TolvPlugInMain(TolvInstance* program, TolvWindow* window, const char* parameters,
                              int* returnValue, char* returnText) {
    int red, green, blue;
    (void)program;
    (void)window;
    if (sscanf(parameters, "%d,%d,%d", &red, &green, &blue) != 3) {
        *returnValue = 0;
        snprintf(returnText, TOLV_TEXT_SIZE, "no colour");
        return 0;
    }
    DrawFill(red, green, blue);
    *returnValue = red + green + blue;
    snprintf(returnText, TOLV_TEXT_SIZE, "filled");
    return 1;
}
