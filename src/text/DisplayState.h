#pragma once
// Settings of display statements that the execution loop consults while it
// collects a statement, and the record of what it handed to the interpreter.
#include <string>
#include <vector>

#include "platform/BoundedLog.h"

namespace tolv {

struct DisplayState {
    std::string pretextLabel;  // pretextgosub routine; empty when none
    bool textGosub = false;    // textgosub: "@" and "\" end a statement
    bool zenkakko = false;     // "【" ... "】" is a tag statement
    bool linepage = false;
    bool linepage2 = false;
    int pageThreshold = 0;               // the n of linepage2
    BoundedLog<std::string> transcript;  // the statements handed to Interpret (UTF-8), newest kept
};

class Engine;

// Shows a display statement (Shift-JIS). Until the interpreter exists it
// records the statement in the transcript.
void Interpret(Engine& e, const std::string& text, int mode);

}  // namespace tolv
