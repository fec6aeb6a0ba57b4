#pragma once
// The desktop backend (a real window, menus and dialogs). Its toolkit stays
// behind this factory.
#include <memory>

#include "platform/Platform.h"

namespace tolv {

// Starts the toolkit with the program's arguments.
std::unique_ptr<Platform> CreateDesktopPlatform(int& argc, char** argv);

// The same, as the module "tolvarine-desktop.so" offers it to the program.
inline constexpr const char* kDesktopModule = "tolvarine-desktop.so";
inline constexpr const char* kDesktopEntry = "TolvarineDesktopPlatform";
using DesktopPlatformFactory = Platform* (*)(int* argc, char** argv);

}  // namespace tolv
