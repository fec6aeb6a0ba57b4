#pragma once
// The desktop backend (a real window, menus and dialogs). Its toolkit stays
// behind this factory.
#include <memory>

#include "platform/Platform.h"

namespace tolv {

// Starts the toolkit with the program's arguments.
std::unique_ptr<Platform> CreateDesktopPlatform(int& argc, char** argv);

}  // namespace tolv
