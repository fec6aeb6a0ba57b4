/*
 * Ducking goes first and sets the pause when it acts; otherwise the pass polls every 50 ms, or
 * every 5 ms around an intro's handover.
 */
#include "sound/SoundThread.h"

#include "host/Engine.h"

namespace tolv {

uint32_t SoundThreadPass(Engine& e) {
    if (const uint32_t pause = DuckingPass(e)) return pause;
    SoundChannels& s = e.sound;
    if (s.introState.load() != 1) return 50;
    std::lock_guard lock(s.streamLock);
    if (!s.mixer.ChainFired(50)) return 5;  // the intro still plays
    SoundChannel& loop = s.channels[51];
    loop.looping = true;
    loop.playing = true;
    s.introState = 2;
    return 5;
}

}  // namespace tolv
