/*
 * Converts each statement to UTF-8 and appends it to the transcript.
 */
#include "host/Engine.h"
#include "text/ShiftJis.h"

namespace tolv {

void Interpret(Engine& e, const std::string& text, int mode) {
    e.display.transcript.push_back(SjisToUtf8(text));
}

}  // namespace tolv
