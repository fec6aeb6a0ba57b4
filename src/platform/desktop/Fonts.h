#pragma once
// The desktop's fonts, found through fontconfig.
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

// The Japanese fixed-pitch families installed (Shift-JIS names, sorted).
std::vector<std::string> InstalledJapaneseMonospaceFaces();
// The file fontconfig picks for a face (a Japanese face when the face is
// unknown); empty when none.
std::string FontFileForFace(std::string_view sjisFace);

}  // namespace tolv
