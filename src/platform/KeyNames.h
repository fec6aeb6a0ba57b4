#pragma once
// The names keys go by between the backends and the engine ("Return",
// "Ctrl", "F10", "A", ...), and the check of a name an events file gives.
#include <string_view>

namespace tolv {

bool IsKeyName(std::string_view name);

}  // namespace tolv
