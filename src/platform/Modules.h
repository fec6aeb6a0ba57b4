#pragma once
// Parts of the engine built as shared objects of their own and opened when
// first needed: the desktop backend (Qt, SDL) when a window is wanted, the
// MIDI synthesizer when MIDI first plays. A run that needs neither never
// maps their libraries, which are most of a start's cost.
//
// A module is looked for in $TOLVARINE_MODULE_DIR when it is set, then
// beside the executable (a build tree), then in ../lib/tolvarine beside it
// (an installed program); never on the system's library path or in the game
// folder. A module stays open until the process ends.
#include <string>
#include <string_view>

namespace tolv {

// The entry point `symbol` of the module file `fileName`; null, with why,
// when the module or the entry point cannot be had.
void* ModuleEntry(std::string_view fileName, const char* symbol, std::string& why);

}  // namespace tolv
