#pragma once
// MIDI music: Standard MIDI files rendered by FluidSynth into the mixer with
// a General MIDI soundfont (Debian's TimGM6mb, or the file named by the
// TOLVARINE_SOUNDFONT environment variable), loaded on first use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "sound/MusicStream.h"

namespace tolv {

class Engine;

// The synthesizer, made at its first use (its module opened, the soundfont
// loaded) and let go when no MIDI has played for a minute.
class MidiSynth {
  public:
    MidiSynth();
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;
    // Makes the synthesizer the first time; false (with why) when it cannot.
    bool Ready(std::string& why);
    bool Loaded() const;
    // Frees the synthesizer and its soundfont; the next song makes them again.
    void Release();
    // A new song from a file's bytes; none (with why) when they are no MIDI.
    std::unique_ptr<SoundSource> Open(const std::string& bytes, std::string& why);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct MidiPlayer {
    static constexpr uint32_t kIdleRelease = 60000;  // ms without MIDI before the synth goes
    MidiSynth synth;
    uint32_t lastPlayed = 0;  // platform clock
    std::string name;         // the script's file name
    bool loop = false;
    bool open = false;  // a song is loaded (the MCI device is open)
    std::unique_ptr<SoundSource> song;
    std::filesystem::path tempCopy;
};

void PlayMIDI(Engine& e, const std::string& name, bool loop);
void StopMIDI(Engine& e);
// The tick's MIDI steps: the song rendered ahead, a looping song that has
// stopped started again.
void MidiTick(Engine& e);

}  // namespace tolv
