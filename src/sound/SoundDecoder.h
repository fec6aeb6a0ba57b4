#pragma once
// Sound files read whole into the mix format (44,100 Hz stereo float).
#include <cstdint>
#include <memory>
#include <optional>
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

// Where a WAV file's sound lies, found as DecodeSound finds it: the first
// "fmt " block, then the first "data" block after it, its length held to
// the file. `bytes` may be the file's head only; `fileSize` is the whole.
struct WavLayout {
    std::string_view format;  // the "fmt " block, within `bytes`
    int tag = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
    uint64_t dataStart = 0;  // offset in the file
    uint64_t dataBytes = 0;
};
std::optional<WavLayout> FindWavLayout(std::string_view bytes, uint64_t fileSize, std::string& why);

// Whether PCM of this layout can be read: 8-bit unsigned, 16, 24 or 32-bit
// signed, frames large enough for their samples.
bool PcmLayoutReadable(int channels, int bits, int blockAlign);
// `frames` frames of such PCM to floats, `channels` to a frame.
void PcmToFloats(const char* data, size_t frames, int channels, int bytes, int blockAlign,
                 float* out);

// The rates a sound file may have.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 768000;

// The longest sound decoded whole: ten minutes.
constexpr size_t kMaxSoundFrames = size_t{10} * 60 * Mixer::kRate;

}  // namespace tolv
