#pragma once

namespace tolv {

class Engine;

// Reads the script (numbered "0.txt"... files, or "tolvarn.dat"), fills
// ScriptBuffer and ScriptFileTable and applies the header line.
void LoadScript(Engine& e);

// Applies the header line (";mode800", ";value", ...) at the start of the buffer.
void ApplyHeaderLine(Engine& e);

}  // namespace tolv
