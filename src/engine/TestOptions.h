#pragma once
// Switches tests turn to look at the engine's inner workings; a game never
// sets them.
#include <functional>

namespace tolv {

struct TestOptions {
    // Inert statements are passed over (ScriptLoop.cpp); off, a save point
    // is taken before every statement, to compare with.
    bool passOverInert = true;
    // Runs when half of a slot file has been written.
    std::function<void()> midwayHook;
};

}  // namespace tolv
