#pragma once
// The script in memory: one Shift-JIS buffer ending in a line feed and a NUL,
// the reading position every reader advances, and where each numbered file ends.
#include <array>
#include <cstdint>
#include <string>

namespace tolv {

struct Script {
    std::string buffer;                    // ScriptBuffer: the text, one line feed, one NUL
    int32_t pos = 0;                       // ScriptPos
    int32_t length = 0;                    // ScriptLength: text bytes plus the appended line feed
    std::array<int32_t, 100> fileTable{};  // ScriptFileTable: last offset of each numbered file
    bool fromDat = false;                  // read from "tolvarn.dat" (no file boundaries)

    bool Loaded() const { return !buffer.empty(); }
    unsigned char At(int32_t p) const { return static_cast<unsigned char>(buffer[p]); }
    unsigned char Cur() const { return static_cast<unsigned char>(buffer[pos]); }
    const char* Ptr() const { return buffer.data() + pos; }
};

struct FileLine {
    int file;
    int line;
};

// File number and 1-based line of an offset, counted from the start of its file.
FileLine PositionToFileLine(const Script& script, int32_t offset);

}  // namespace tolv
