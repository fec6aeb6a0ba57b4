#pragma once
// The names keys go by between the backends and the engine ("Return",
// "Ctrl", "F10", "A", ...), and the check of a name an events file gives.
#include <string_view>

namespace tolv {

// The left mouse button, held from its press to its release, as KeyHeld
// and the events file's hold and release name it.
inline constexpr std::string_view kLeftButton = "LeftButton";

bool IsKeyName(std::string_view name);

}  // namespace tolv
