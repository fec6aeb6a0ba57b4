#pragma once
// The JSON report of a headless run: how it ended, the error, the variables,
// the display statements, the message boxes and the screen size.
#include <string>

#include "core/BoundedLog.h"
#include "platform/RunEnd.h"
#include "platform/ShownBox.h"

namespace tolv {

class Engine;

std::string StateReportJson(const Engine& e, ExitKind exit, const BoundedLog<ShownBox>& boxes);
const char* ExitKindName(ExitKind kind);
// A JSON string of UTF-8 text, quoted and escaped.
std::string Quote(const std::string& utf8);

}  // namespace tolv
