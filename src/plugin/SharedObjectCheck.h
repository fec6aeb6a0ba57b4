#pragma once
// What a plug-in file must be before it is mapped: a regular file holding a
// whole ELF shared object for this machine. A file cut short would be mapped
// beyond its end and fault inside the loader (SIGBUS); a FIFO would block the
// open for ever; an object for another machine cannot run.
#include <filesystem>
#include <string>

namespace tolv {

// Empty when the file may be loaded; otherwise why not, in a few words.
std::string WhyNotAPlugin(const std::filesystem::path& file);

}  // namespace tolv
