#pragma once
// How the execution loop and the error path reach saving, which lives in a
// layer above them: the engine sets these when it is made.
#include <cstdint>
#include <functional>

namespace tolv {

class Engine;

struct SaveHooks {
    // The save point: the state at the start of the statement at `position`.
    void (*recordSavePoint)(Engine& e, int32_t position) = nullptr;
    // The error save (errorsave): slot 999, quietly.
    void (*errorSave)(Engine& e) = nullptr;
    // Inert statements are passed over (ScriptLoop.cpp); tests turn this
    // off to compare with a save point taken before every statement.
    bool passOverInert = true;
    // Tests: runs when half of a slot file has been written.
    std::function<void()> midwayHook;
};

}  // namespace tolv
