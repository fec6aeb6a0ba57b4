#pragma once
// The engine's own mixer: every sound the engine plays is a voice here,
// 44,100 Hz stereo float. The platform's audio output pulls Render (the
// desktop from its audio callback, headless as the virtual clock moves), so
// a sound ends at an exact sample and the end is flagged at that sample.
//
// Render runs on the audio thread; everything else on the main thread (or
// the sound thread). One mutex guards the voices; Render never decodes.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tolv {

// A decoded sound: interleaved stereo frames at the mix rate.
struct SoundData {
    std::vector<float> samples;
    size_t Frames() const { return samples.size() / 2; }
};

// Gain of an attenuation (0 full, 100 silent): 10^(-a/80), 0 at 100.
float GainOf(int attenuation);

class Mixer {
  public:
    static constexpr int kRate = 44100;
    // Sound channels 0-51, the wave player, music, CD audio, MIDI and a movie's sound.
    static constexpr int kVoices = 57;
    static constexpr int kWaveVoice = 52;
    static constexpr int kMusicVoice = 53;
    static constexpr int kCdVoice = 54;
    static constexpr int kMidiVoice = 55;
    static constexpr int kMovieVoice = 56;

    // Gives a voice its sound, stopped at its start.
    void Load(int voice, std::shared_ptr<const SoundData> data);
    // Forgets the voice's sound (and stops it).
    void Unload(int voice);
    // Plays from where the voice stands (its start after Load; a voice that
    // had played to its end starts again).
    void Play(int voice, bool loop);
    void Stop(int voice);
    void SetGain(int voice, float gain);
    // Started, and not stopped or ended since.
    bool Sounding(int voice) const;
    // The end-of-play flag: set at the sample where a one-shot voice ends,
    // cleared by reading it (an auto-reset event).
    bool TakeEnded(int voice);
    void ClearEnded(int voice);
    // When `from` ends by itself, `to` starts looping at the next sample:
    // an intro followed by its loop without a gap. -1 cancels.
    void ChainOnEnd(int from, int to);
    // True once the chain has fired (the loop has started).
    bool ChainFired(int from) const;

    // A streamed voice: pieces are appended as they are decoded, ahead of
    // the playing; it ends once closed and played out (a piece missing in
    // time is silence, not an end).
    void StartStream(int voice);
    void AppendStream(int voice, std::shared_ptr<const SoundData> piece);
    void CloseStream(int voice);
    // Frames appended and not yet played.
    size_t StreamAhead(int voice) const;
    // Frames the output has taken from a streamed voice since it started,
    // silence while a piece was late included: the stream's own clock.
    uint64_t StreamRendered(int voice) const;

    // Mixes the next `frames` frames into `out` (interleaved stereo).
    void Render(float* out, int frames);

  private:
    struct Voice {
        std::shared_ptr<const SoundData> data;
        size_t position = 0;  // in frames
        bool sounding = false;
        bool loop = false;
        float gain = 1.0f;
        bool ended = false;
        int chainTo = -1;
        bool chainFired = false;
        int startOffset = 0;  // a chained voice starts this far into the round
        bool streaming = false;
        bool streamClosed = false;
        uint64_t rendered = 0;  // frames taken since StartStream
        std::deque<std::shared_ptr<const SoundData>> pending;  // pieces after `data`
    };
    void StartLocked(Voice& v, bool loop);
    void MixLocked(size_t index, float* out, int from, int frames);
    mutable std::mutex mutex_;
    std::array<Voice, kVoices> voices_;
};

}  // namespace tolv
