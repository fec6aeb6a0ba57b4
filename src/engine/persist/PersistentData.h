#pragma once
// What outlives a play: the global variables ("gloval.sav"), the read marks
// ("kidoku.dat"), the player's settings ("envdata") and the file and label
// logs ("Tolvflog.dat", "Tolvllog.dat").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolv {

class Engine;
class NameLog;
struct VariableStore;

// The flags the script switches on; never cleared, definereset included.
struct PersistentFlags {
    bool globalSaving = false;  // globalon
    bool labelLogOn = false;    // labellog
    std::string logFolder;      // savedir moves the logs there; empty = the game folder
};

// WritePersistentData: the read marks, the global variables (under
// globalon), the settings and the logs that are kept, each file replaced
// whole. Called by a wait that has lasted over a second, at a button wait's
// time-out and when the window goes.
void WritePersistentData(Engine& e);
// WriteSettings: "envdata".
void WriteSettings(Engine& e);
// ReadSettingsFolder: SaveFolder from "envdata", before the script is read.
void ReadSettingsFolder(Engine& e);
// The global variables from "gloval.sav"; none there: all 0 and empty.
void ReadGlobals(Engine& e);
// The logs whose keeping is on, from their files.
void LoadLogs(Engine& e);
// ApplySettings: "envdata" applied after *define, partly through menu commands.
void ApplySettings(Engine& e);
// The read marks from "kidoku.dat" (kidokuskip).
void ReadReadMarks(Engine& e);

// The items of "envdata".
struct StoredSettings {
    int32_t fullScreen = 0, soundOn = 1, textSpeed = 1, pageMode = 0;
    std::string face;
    int32_t cdAudioOn = 1;
    std::string cdDrive;
    int32_t voice = 0, se = 0, bgm = 0, readSkip = 1, ducking = 0;
    std::string saveFolder;
    int32_t autoWait = 0;
};

// The readers of the files' bytes. ParseGlobals: false for a short file
// (what is missing reads as 0 and empty). ParseSettings: none for a
// damaged file.
bool ParseGlobals(std::string_view bytes, VariableStore& v);
std::optional<StoredSettings> ParseSettings(std::string_view bytes);

// A log's file text: the count, a line feed, each entry masked in quotes;
// and back.
std::string LogFileText(const NameLog& log);
void ParseLogFile(std::string_view text, NameLog& log);

}  // namespace tolv
