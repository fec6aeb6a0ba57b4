#pragma once
// The JSON report of a headless run: how it ended, the error, the variables,
// the display statements and the screen size.
#include <string>

#include "platform/RunEnd.h"

namespace tolv {

class Engine;

std::string StateReportJson(const Engine& e, ExitKind exit);
const char* ExitKindName(ExitKind kind);

}  // namespace tolv
