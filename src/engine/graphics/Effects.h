#pragma once
// Transition effects: everything reaches the window through RunEffect, which
// carries a rectangle from the old picture (DisplayBuffer) to the newly
// composed one (CompositionBuffer) step by step.
#include <array>
#include <string>

#include "core/Rect.h"

namespace tolv {

class Engine;
struct Surface;

struct EffectEntry {
    int type = -1;  // -1 = undefined
    int duration = 0;
    std::string picture;  // the rule picture of types 15 and 18 (Shift-JIS)
};

struct EffectSettings {
    std::array<EffectEntry, 256> table;  // EffectTable
    EffectEntry windowEffect{1, 0, {}};  // WindowEffect
    int speed = 0;                       // 0 normal, 1 half, 2 instant
    bool cut = false;                    // effectcut: skipping makes effects instant
    int blank = 30;                      // effectblank: ms after each effect

    // Effects 0 and 1 are built in; every other number is undefined.
    EffectSettings() {
        table[0] = EffectEntry{0, 0, {}};
        table[1] = EffectEntry{1, 0, {}};
    }
};

// Runs an effect over the rectangle (none = the whole screen).
void RunEffect(Engine& e, int type, int duration, const std::string& picture, const Rect* rect);

// Reads "n [, duration [, picture]]" after a command, composes UpdateRect and
// shows it with the effect (print, and the effect arguments of picture commands).
void ReadEffectAndShow(Engine& e);

// Copies a rectangle of a screen-sized picture into the window and shows it.
void ShowOnWindow(Engine& e, const Surface& from, const Rect& r);
// The window shows the whole of DisplayBuffer again.
void RepaintWindow(Engine& e);

}  // namespace tolv
