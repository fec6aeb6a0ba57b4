#pragma once
// The checks around the call stack. A frame that `noreturn` or `return
// *label` cut short leaves entries that can hold anything, so whatever next,
// return and getparam take from the stack is checked before it is used.
#include <cstdint>

namespace tolv {

class Engine;

// Reports the stack error `message` unless `entries` more fit on the stack.
void RequireStackRoom(Engine& e, int entries, const char* message);
// Pushes a position, or reports the stack error `message` when the stack is full.
void PushOrReport(Engine& e, int32_t position, const char* message);
// Reports the stack error `message` unless `position` lies inside the script.
int32_t CheckedPosition(Engine& e, int32_t position, const char* message);
// Reports the stack error `message` unless `number` is a variable number.
int CheckedVariable(Engine& e, int32_t number, const char* message);

}  // namespace tolv
