#pragma once
// Sound files read whole into the mix format (44,100 Hz stereo float).
#include <memory>
#include <string>
#include <string_view>

#include "sound/Mixer.h"

namespace tolv {

struct DecodedSound {
    std::shared_ptr<const SoundData> data;  // none when the file cannot be read
    std::string why;                        // what was wrong, when it cannot
};

// An Ogg Vorbis file (`ogg`) goes whole to the decoder. Anything else is a
// WAV file as the engine reads one: the bytes are scanned for "fmt " and
// then "data" (each length held to the file), PCM is taken as it is and
// every other format tag is decoded by libsndfile over a rebuilt header.
DecodedSound DecodeSound(std::string_view bytes, bool ogg);

// The rates a sound file may have.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 768000;

// The longest sound decoded whole: ten minutes.
constexpr size_t kMaxSoundFrames = size_t{10} * 60 * Mixer::kRate;

}  // namespace tolv
