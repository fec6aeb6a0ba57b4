#pragma once
#include <cstdint>

namespace tolv {

class Engine;

// One pass of the sound thread: the intro-to-loop handover of music on
// channels 50 and 51 (the mixer starts the loop at the intro's last sample;
// the pass records it), or, with bgmdownmode, the music lowered while the
// voice sounds. Returns the pause before the next pass, ms.
uint32_t SoundThreadPass(Engine& e);

}  // namespace tolv
