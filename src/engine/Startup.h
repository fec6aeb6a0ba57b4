#pragma once
#include "platform/RunEnd.h"

namespace tolv {

class Engine;

// The entry point's engine steps (colour depth, random seed, main window) and
// then InitSequence with the game loop. Returns how the run ended.
ExitKind RunEngine(Engine& e);

// Resets one play-through and puts ScriptPos at *start.
void RestartGame(Engine& e);

// Reads "config.txt" in the game folder.
void ReadConfig(Engine& e);

}  // namespace tolv
