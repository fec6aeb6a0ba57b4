#pragma once
// The MIDI synthesizer behind MidiSynth lives in a module of its own,
// "tolvarine-midi.so" (FluidSynth and the libraries it pulls in are mapped
// only when MIDI first plays; see platform/Modules.h).
#include <memory>
#include <string>

#include "sound/MusicStream.h"

namespace tolv {

class MidiBackend {
  public:
    virtual ~MidiBackend() = default;
    // A song from the bytes of a Standard MIDI file already checked; none,
    // with why, when the synthesizer refuses it.
    virtual std::unique_ptr<SoundSource> Open(const std::string& bytes, std::string& why) = 0;
};

inline constexpr const char* kMidiModule = "tolvarine-midi.so";
inline constexpr const char* kMidiEntry = "TolvarineMidiBackend";
// The module's entry point: a synthesizer at `rate` with `soundfont`
// loaded, or null with why.
using MidiBackendFactory = MidiBackend* (*)(int rate, const char* soundfont, std::string* why);

}  // namespace tolv
