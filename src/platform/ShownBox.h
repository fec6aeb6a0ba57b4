#pragma once
// A message box as a run without a window records it.
#include <string>

namespace tolv {

struct ShownBox {
    std::string title;  // UTF-8
    std::string text;
};

}  // namespace tolv
