#pragma once
#include <cstdint>
#include <string>

namespace tolv {

class Engine;

// Runs statements from ScriptPos. In define mode it starts at *define and
// returns after the command that ends the block; otherwise it returns when a
// reset or quit is requested.
void ScriptLoop(Engine& e, bool defineMode);

// Runs one command whose lower-case name has just been read.
void DispatchCommand(Engine& e, const std::string& name);

// A number as full-width Shift-JIS digits, with "－" before a negative value.
std::string FullWidthNumber(int32_t value);

}  // namespace tolv
