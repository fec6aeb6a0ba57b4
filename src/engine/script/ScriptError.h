#pragma once
// The one fatal path for an error in a script: a message box with the message,
// the file and line, and the lines before the error; then the run ends.
#include <string>
#include <string_view>

#include "core/Format.h"
#include "core/ScriptFault.h"

namespace tolv {

class Engine;

// What the last script error said, kept for the run's report.
struct ScriptErrorInfo {
    std::string title;    // UTF-8
    std::string message;  // UTF-8
    std::string file;     // "3.txt", "03.txt" or "tolvarn.dat"; empty when no script was loaded
    int line = 0;
    std::string text;  // the whole box text, UTF-8
};

// Where an offset of the loaded script lies: "3.txt", "03.txt" or
// "tolvarn.dat", and the line (from 1).
struct ScriptPlace {
    std::string file;
    int line = 0;
};
ScriptPlace PlaceInScript(const Engine& e, int32_t pos);

// What a fault caught where the script runs does: the box (with the place
// in the script, which has not moved since the fault), the error save, the
// sound stopped. Never returns: throws RunEnd{ExitKind::Error}.
[[noreturn]] void ReportScriptError(Engine& e, const ScriptFault& fault);

// The box text without showing it, for tests and the report.
ScriptErrorInfo BuildScriptError(const Engine& e, std::string_view title, std::string_view message);

}  // namespace tolv
