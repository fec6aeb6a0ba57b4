#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tolv {

class Engine;

// Every byte of "tolvarn.dat" is XORed with this after deciphering.
constexpr uint8_t kScriptMask = 0x71;

// The numbered script files of a folder ("0.txt" or "00.txt" ... "99.txt")
// joined as Windows reads text: CR LF becomes LF, every file ends with a line
// feed. `fileTable[k]` is the offset of the last byte of file k.
struct JoinedScript {
    std::string text;
    std::array<int32_t, 100> fileTable{};
    std::string unreadable;  // the name of a file that exists but cannot be read
    bool tooLarge = false;   // ... because the script would pass 2 GiB
};
JoinedScript JoinNumberedScripts(const std::filesystem::path& folder);
bool HasNumberedScript(const std::filesystem::path& folder);

// Reads the script (numbered files, or "tolvarn.dat"), fills ScriptBuffer and
// ScriptFileTable and applies the header line.
void LoadScript(Engine& e);

// Applies the header line (";mode800", ";value", ...) at the start of the buffer.
void ApplyHeaderLine(Engine& e);

}  // namespace tolv
