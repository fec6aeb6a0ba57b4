#pragma once
// Where the last save point was recorded; the whole state capture joins it
// when saving is built.
#include <cstdint>

namespace tolv {

struct SavePoint {
    bool enabled = false;   // SavePointEnabled (saveon / saveoff)
    int32_t position = -1;  // ScriptPos of the last recorded save point
};

}  // namespace tolv
