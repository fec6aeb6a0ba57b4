#pragma once
// The one fatal path for an error in a script: a message box with the message,
// the file and line, and the lines before the error; then the run ends.
#include <string>
#include <string_view>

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

// title and message are UTF-8 (the engine's own texts, with any script words
// already converted). Never returns: throws RunEnd{ExitKind::Error}.
[[noreturn]] void ReportScriptError(Engine& e, std::string_view title, std::string_view message);

// The box text without showing it, for tests and the report.
ScriptErrorInfo BuildScriptError(const Engine& e, std::string_view title, std::string_view message);

// printf-style formatting of a UTF-8 message; the compiler checks the
// arguments against the format.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tolv
