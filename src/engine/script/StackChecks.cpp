/*
 * Each check either lets the caller go on or throws a script fault carrying the caller's message;
 * the two Checked functions hand their argument back unchanged, so a call can stand where the
 * value is used.
 */
#include "engine/script/StackChecks.h"

#include "engine/Engine.h"

namespace tolv {

void RequireStackRoom(Engine& e, int entries, const char* message) {
    // Filling the stack exactly is allowed.
    if (e.play.callStack.count + entries > CallStack::kCapacity) {
        ThrowScriptFault("スタックエラー", message);
    }
}

void PushOrReport(Engine& e, int32_t position, const char* message) {
    if (!e.play.callStack.Push(position)) ThrowScriptFault("スタックエラー", message);
}

int32_t CheckedPosition(Engine& e, int32_t position, const char* message) {
    if (position < 0 || position >= e.defs.script.length) {
        ThrowScriptFault("スタックエラー", message);
    }
    return position;
}

int CheckedVariable(Engine& e, int32_t number, const char* message) {
    if (number < 0 || number >= VariableStore::kCount) {
        ThrowScriptFault("スタックエラー", message);
    }
    return number;
}

}  // namespace tolv
