// Any bytes read as a sound file (the first byte chooses WAV or Ogg) give a
// decoded sound in the mix format or a failure with a reason; streamed from
// a file as a long WAV is (bit 2 of the first byte), they give pieces to an
// end, and again after a rewind. Never a crash or an endless read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "sound/SoundDecoder.h"
#include "sound/WavStream.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ogg = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 2) {
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("tolv-sound-fuzz-" + std::to_string(::getpid()));
        std::ofstream(file, std::ios::binary) << bytes;
        if (auto stream = WavStream::OpenIfLong(file, 0)) {
            for (int round = 0; round < 2; ++round) {
                while (!stream->AtEnd()) {
                    auto piece = stream->Next(4096);
                    if (piece && piece->samples.size() % 2 != 0) __builtin_trap();
                }
                stream->Rewind();
            }
        }
        std::filesystem::remove(file);
        return 0;
    }
    const DecodedSound sound = DecodeSound(bytes, ogg);
    if (sound.data) {
        if (sound.data->samples.size() % 2 != 0) __builtin_trap();
    } else if (sound.why.empty()) {
        __builtin_trap();
    }
    return 0;
}
