#pragma once
#include <string>

namespace tolv {

struct Surface;

// Writes a 24-bit surface as an RGB PNG file. Returns false when the file
// cannot be written.
bool WritePng(const Surface& surface, const std::string& path);

}  // namespace tolv
