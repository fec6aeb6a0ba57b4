#pragma once
// A fault in the game's script, thrown where it is found: the caption and
// the text of the error box (UTF-8), exactly as the player is to read them.
// Whatever runs the script catches it and does what an error does once, in
// one place (ReportScriptError): the box, the error save, the report, the
// end of the run. Code that finds a fault then needs its input, not the
// whole engine.
#include <string>
#include <string_view>

namespace tolv {

struct ScriptFault {
    std::string title;
    std::string message;
};

// Out of line and cold: the readers that call it are on the hot path, and
// building the texts there would weigh on every call that does not fail.
[[noreturn]] [[gnu::cold]] void ThrowScriptFault(std::string_view title, std::string_view message);

}  // namespace tolv
