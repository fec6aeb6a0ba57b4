// Any bytes read as a sound file (the first byte chooses WAV or Ogg) give a
// decoded sound in the mix format or a failure with a reason: never a crash
// or an endless read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sound/SoundDecoder.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ogg = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const DecodedSound sound = DecodeSound(bytes, ogg);
    if (sound.data) {
        if (sound.data->samples.size() % 2 != 0) __builtin_trap();
    } else if (sound.why.empty()) {
        __builtin_trap();
    }
    return 0;
}
