#pragma once
// Buttons: the rectangles of the screen the button wait watches (ButtonTable),
// the settings btndef puts back, and the wait itself.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Surface.h"

namespace tolv {

class Engine;

enum class ButtonKind { Picture, Sprite, Extended, Custom };

struct ButtonSlot {
    ButtonKind kind = ButtonKind::Picture;
    int number = 0;  // what the button wait returns for a click on it
    int left = 0, top = 0, width = 0, height = 0;
    int right = 0, bottom = 0;  // left + width - 1, top + height - 1
    // Picture: the highlighted image's place in the button picture.
    // Custom selection: source x = -1 - item. Sprite: source y = -1 - sprite;
    // extended: source y = -1000 - sprite.
    int sourceX = 0, sourceY = 0;
    std::string extended;  // exbtn: run while the button is highlighted

    int Sprite() const { return kind == ButtonKind::Extended ? -1000 - sourceY : -1 - sourceY; }
    int CustomItem() const { return -1 - sourceX; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// What btndef puts back.
struct ButtonSettings {
    int mask = -1;                      // maskbtn: numbers not above it are inert
    int overLow = -1, overHigh = -1;    // getmouseover
    bool reportOnPress = false;         // btndown
    int timeout = -1;                   // btntime, ms; -1 none
    bool timeoutWaitsForVoice = false;  // btntime2
    int area = 0;                       // btnarea: 0 none
    bool pixelExact = false;            // transbtn
    bool spaceNotReported = false;      // spclclk
    bool escapeMoves = false;           // escoutcursor
    int escapeX = 0, escapeY = 0;
    bool reportModes = false;  // getskipoff
    bool pageUp = false, page = false, insert = false, zxc = false, function = false, tab = false,
         enter = false, cursor = false;  // the key reports
    std::string defaultExtended;         // exbtn_d
};

struct ButtonState {
    static constexpr size_t kSlots = 512;
    std::vector<ButtonSlot> table;  // ButtonTable, filled from slot 0
    Surface picture;                // btndef's button picture
    ButtonSettings settings;
    bool noWindowErase = false;  // btnnowindowerase
    int lastWaitMs = 0;          // getbtntimer

    void Define() {
        table.clear();
        settings = ButtonSettings{};
    }
};

// The value several commands leave for getret.
struct SharedReturn {
    int32_t value = 0;
    std::string text;  // Shift-JIS
};

// ButtonWait: highlights the button under the pointer and returns the
// number of the one clicked (0 for a click on none), or a code: -1 right
// click, -2/-5 time-out, -2/-3 the wheel, -4 the button area left, -10 to
// -53 the reported keys, -60/-61 skip or auto mode changed. With
// `textButtonMode` the page's text buttons take part and skipping ends the
// wait; `selectMode` is textbtnwait's selection form.
int ButtonWait(Engine& e, bool textButtonMode, bool selectMode);

// The button under (x, y): a table index, table count + i for text button
// i, or -1 for none.
int FindButton(Engine& e, int x, int y);

// Moves the highlight from one button to another (either -1 for none,
// numbered as FindButton numbers them) and shows the change.
void LightButton(Engine& e, int from, int to);

// Draws text button i in the active link colour or the link colour; a
// button that wraps goes on at the start of the next line.
void DrawTextButton(Engine& e, int index, bool active);

}  // namespace tolv
