#pragma once
// What outlives a play: the global variables ("gloval.sav"), the read marks
// ("kidoku.dat"), the player's settings ("envdata") and the file and label
// logs ("Tolvflog.dat", "Tolvllog.dat").
#include <string>
#include <string_view>

namespace tolv {

class Engine;
class NameLog;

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

// A log's file text: the count, a line feed, each entry masked in quotes;
// and back.
std::string LogFileText(const NameLog& log);
void ParseLogFile(std::string_view text, NameLog& log);

}  // namespace tolv
