#pragma once
// The little language of extended buttons (exbtn) and spstr: letters that
// hide, show, move sprites and play sounds, e.g. "C1-3P4,1M5,100,20S1,(on.wav)".
#include <string_view>

namespace tolv {

class Engine;

// RunExtendedString: runs every command of the text; rectangles of sprites
// that change are marked for the next composition.
void RunExtendedString(Engine& e, std::string_view text);

}  // namespace tolv
