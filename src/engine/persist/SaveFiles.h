#pragma once
// Save files: the save point recorded at page starts, slots written from it
// and read back, and the script position as line and colons.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persist/PlayState.h"

namespace tolv {

class Engine;
struct Script;

// SlotFileName: "save%d.dat" (or ".ss"), under SaveFolder when one is set;
// a Shift-JIS name relative to the game folder.
std::string SlotFileName(const Engine& e, int32_t n, const char* extension);
std::filesystem::path SlotPath(const Engine& e, int32_t n, const char* extension);
// The file name of a save called `base` ("save3", "quicksave") with
// `extension`, under SaveFolder when one is set.
std::string SaveFileName(const Engine& e, const std::string& base, const char* extension);

// RecordSavePoint: the play state now, into the save point, for the
// statement at `position` (ScriptPos when none is given).
void RecordSavePoint(Engine& e, int32_t position = -1);
// SaveGame: the save point into slot n, with savegame2's text after it;
// the shared return value says 0 (written) or 1 (not). The slot is replaced
// whole or not at all; one that cannot be written shows a box (unless
// `quiet`: the error save) and the game goes on.
void SaveGame(Engine& e, int32_t n, std::string_view appended = {}, bool quiet = false);
// The same into the save called `base` (the quick save's own file).
void SaveGameAs(Engine& e, const std::string& base, std::string_view appended = {},
                bool quiet = false);
// What a save writes now: the save point with the backlog and the place in
// the script; empty before the play's first save point.
std::string SavePointBytes(Engine& e);
// LoadGame: slot n back into the play state, at the top of its page. A
// slot without a file does nothing; a damaged one is refused with a box and
// changes nothing. True when the game was loaded.
bool LoadGame(Engine& e, int32_t n);
bool LoadGameAs(Engine& e, const std::string& base);
// A save's bytes back into the play state, as LoadGame does with a file's;
// `backgroundCopy` is the picture a *bgcpy background shows. A damaged save
// is refused with a box and changes nothing.
struct Surface;
bool LoadSaveBytes(Engine& e, std::string_view bytes, const Surface* backgroundCopy);

struct LineColons {
    int32_t line = 0;
    int32_t colons = 0;
};
LineColons PositionToLineColons(const Script& s, int32_t position);
// The position, or nullopt when the script has not that many lines or colons.
std::optional<int32_t> LineColonsToPosition(const Script& s, int32_t line, int32_t colons);

// What a slot file holds once it has been checked.
struct SlotContents {
    PlayState state;
    std::vector<std::pair<std::string, std::string>> backlog;  // page, tag
    int32_t position = 0;
};
// Parses a slot's bytes against the running script; nullopt for a damaged slot.
std::optional<SlotContents> ParseSlot(const Engine& e, std::string_view bytes);

// getsavestr's text: what savegame2 appended, or nullopt.
std::optional<std::string> AppendedSaveText(std::string_view bytes);

}  // namespace tolv
