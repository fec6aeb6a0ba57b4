#pragma once
// The save point: the play state recorded in memory at the top of each page
// (and after each load), which a save writes out; and the slot settings.
#include <cstdint>
#include <string>

#include "persist/PlayState.h"

namespace tolv {

struct SavePoint {
    static constexpr size_t kInitialBytes = 130000;

    bool enabled = false;   // SavePointEnabled (saveon / saveoff)
    int32_t position = -1;  // ScriptPos of the last recorded save point
    PlayState state;        // what was recorded, cells and alphas included
    std::string buffer;     // SavePointBuffer: the state written out by the first save
    bool backlogAppended = false;

    SavePoint() { buffer.reserve(kInitialBytes); }
};

// The slots and their menu's texts.
struct SaveSettings {
    std::string folder;  // SaveFolder; empty = the game folder
    int slotCount = 9;
    std::string saveCaption, loadCaption, slotWord;  // savename (Shift-JIS)
    bool errorSave = false;                          // errorsave
    std::string loadRoutine;                         // loadgosub; empty = none

    SaveSettings() { ResetNames(); }
    void ResetNames();
};

}  // namespace tolv
