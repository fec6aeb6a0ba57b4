// MIDI in a web page: FluidSynth built for the browser (libfluidsynth.js,
// loaded by resources/web/midi.js when the first song plays), driven as
// the native module (sound/FluidSynthModule.cpp) drives the system's
// FluidSynth: the same settings, the same soundfont, one player a song,
// rendered piece by piece into the mixer.
#include <emscripten.h>

#include "core/WholeFiles.h"
#include "sound/MidiBackend.h"

namespace {

// The page's synthesizer: 0 when it could not be made; a song's player
// likewise. tolv_midi_render writes frames * 2 interleaved floats at
// `samples` and answers 1 once the song has ended.
EM_ASYNC_JS(int, tolv_midi_synth, (int rate, const char* soundfont, int size), {
    return await Module.tolv.midi.synth(rate, HEAPU8.slice(soundfont, soundfont + size));
});
EM_JS(int, tolv_midi_song, (int synth, const char* bytes, int size),
      { return Module.tolv.midi.song(synth, HEAPU8.subarray(bytes, bytes + size)); });
EM_JS(int, tolv_midi_render, (int synth, int song, float* samples, int frames), {
    return Module.tolv.midi.render(synth, song,
                                   HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2));
});
EM_JS(void, tolv_midi_end_song, (int synth, int song), { Module.tolv.midi.endSong(synth, song); });
EM_JS(void, tolv_midi_end_synth, (int synth), { Module.tolv.midi.endSynth(synth); });

class WebMidiSong : public tolv::SoundSource {
  public:
    WebMidiSong(int synth, int song) : synth_(synth), song_(song) {}
    ~WebMidiSong() override { tolv_midi_end_song(synth_, song_); }
    std::shared_ptr<const tolv::SoundData> Next(size_t frames) override {
        if (atEnd_) return nullptr;
        auto piece = std::make_shared<tolv::SoundData>();
        piece->samples.resize(frames * 2);
        atEnd_ = tolv_midi_render(synth_, song_, piece->samples.data(), static_cast<int>(frames));
        return piece;
    }
    bool AtEnd() const override { return atEnd_; }

  private:
    int synth_;
    int song_;
    bool atEnd_ = false;
};

class WebMidi : public tolv::MidiBackend {
  public:
    explicit WebMidi(int synth) : synth_(synth) {}
    ~WebMidi() override { tolv_midi_end_synth(synth_); }
    std::unique_ptr<tolv::SoundSource> Open(const std::string& bytes, std::string& why) override {
        const int song = tolv_midi_song(synth_, bytes.data(), static_cast<int>(bytes.size()));
        if (!song) {
            why = "FluidSynth cannot play it";
            return nullptr;
        }
        return std::make_unique<WebMidiSong>(synth_, song);
    }

  private:
    int synth_;
};

}  // namespace

extern "C" tolv::MidiBackend* TolvarineMidiBackend(int rate, const char* soundfont,
                                                   std::string* why) {
    const auto bytes = tolv::ReadWholeFile(soundfont);
    if (!bytes) {
        *why = std::string("no soundfont at ") + soundfont;
        return nullptr;
    }
    const int synth = tolv_midi_synth(rate, bytes->data(), static_cast<int>(bytes->size()));
    if (!synth) {
        *why = "FluidSynth for the web could not be loaded or refused the soundfont";
        return nullptr;
    }
    return new WebMidi(synth);
}
