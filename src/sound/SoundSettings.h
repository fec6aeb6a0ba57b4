#pragma once
// The sound settings *define makes; the outputs and what they play are the
// channels', the music's and the CD's.
#include <cstddef>
#include <string>
#include <vector>

namespace tolv {

struct SoundSettings {
    static constexpr size_t kMaxSoundPress = 50;
    std::vector<std::string> soundPress;  // SoundPressTable: "dll|ext"
    bool noDwaveError = false;            // nodv
    bool waveDuringSkip = false;          // mode_wave_demo
    int bgmFadeInTime = 0;                // bgmfadein
    int cdFadeOutTime = 1000;             // cdfadeout
};

}  // namespace tolv
