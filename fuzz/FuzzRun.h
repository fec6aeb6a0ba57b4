#pragma once
// Runs a game folder on a fresh headless engine, as a fuzz target does for
// each input. The screen's bitmaps keep their memory from input to input:
// allocating them afresh took most of a run.
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tolv {

inline void RunFuzzGame(HeadlessPlatform& platform, const std::filesystem::path& folder) {
    Engine engine(platform, folder, folder);
    static ScreenBuffers spare;
    ScreenBuffers& screen = engine.screen;
    const auto surfaces = {&ScreenBuffers::display,    &ScreenBuffers::composition,
                           &ScreenBuffers::background, &ScreenBuffers::snapshot,
                           &ScreenBuffers::textLayer,  &ScreenBuffers::window};
    for (auto member : surfaces) {
        (screen.*member).pixels.swap((spare.*member).pixels);
        (screen.*member).pixels.clear();  // memory kept, contents not
    }
    screen.textCoverage.swap(spare.textCoverage);
    screen.textCoverage.clear();
    RunEngine(engine);
    for (auto member : surfaces)
        (screen.*member).pixels.swap((spare.*member).pixels);
    screen.textCoverage.swap(spare.textCoverage);
}

}  // namespace tolv
