// Any bytes opened as music (a music file through libsndfile, or, with
// "MThd" in front, a MIDI file through the FluidSynth module) stream a few pieces or
// fail with a reason: never a crash or an endless read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/sound/Midi.h"
#include "sound/MusicStream.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    std::unique_ptr<SoundSource> source;
    if (bytes.compare(0, 4, "MThd") == 0) {
        [[maybe_unused]] static const bool moduleFound =
            ::setenv("TOLVARINE_MODULE_DIR", TOLVARINE_MODULE_DIR, 0);
        static MidiSynth synth;  // the soundfont is loaded once for the run
        source = synth.Open(bytes, why);
    } else {
        auto stream = std::make_unique<MusicStream>();
        if (stream->Open(bytes, why)) source = std::move(stream);
    }
    if (!source) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    // A few pieces, as the tick would decode them ahead.
    for (int i = 0; i < 8 && !source->AtEnd(); ++i) {
        auto piece = source->Next(4096);
        if (piece && piece->samples.size() % 2 != 0) __builtin_trap();
    }
    return 0;
}
