#pragma once
// A music file decoded piece by piece into the mix format, so that music
// starts at once and is decoded ahead of the playing, never in the audio
// callback. libsndfile reads MP3, Ogg Vorbis, Opus, FLAC and WAV in any
// format; other rates are converted with libsoxr.
#include <memory>
#include <string>
#include <vector>

#include "sound/Mixer.h"

struct soxr;

namespace tolv {

// Something that gives sound piece by piece (a music file, a MIDI file).
class SoundSource {
  public:
    virtual ~SoundSource() = default;
    // The next piece of up to about `frames` frames; none at the end.
    virtual std::shared_ptr<const SoundData> Next(size_t frames) = 0;
    virtual bool AtEnd() const = 0;
};

// Keeps a streamed mixer voice about `ahead` frames ahead of the playing,
// `piece` frames at a time; closes the voice's stream at the source's end.
void TopUpStream(Mixer& mixer, int voice, SoundSource& source, size_t ahead = 2 * 44100,
                 size_t piece = 8192);

// Pieces of any channel count and rate to the mix format: more than two
// channels keep the first two, mono goes to both, other rates are
// converted with libsoxr (flushed after the last piece).
class PieceConverter {
  public:
    PieceConverter() = default;
    ~PieceConverter();
    PieceConverter(const PieceConverter&) = delete;
    PieceConverter& operator=(const PieceConverter&) = delete;

    // False (with why) when the rate cannot be converted.
    bool Open(int rate, std::string& why);
    std::shared_ptr<SoundData> Convert(const float* frames, size_t count, int channels, bool last);
    // Forgets what the converter holds, for a stream that starts again.
    void Clear();

  private:
    int rate_ = Mixer::kRate;
    soxr* resampler_ = nullptr;
    std::vector<float> stereo_;
};

class MusicStream : public SoundSource {
  public:
    MusicStream();
    ~MusicStream() override;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Takes the file's bytes; false (with why) when they are no sound.
    bool Open(std::string bytes, std::string& why);
    // The next piece of up to `frames` frames (before conversion); none at the end.
    std::shared_ptr<const SoundData> Next(size_t frames) override;
    bool AtEnd() const override { return atEnd_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool atEnd_ = false;
};

}  // namespace tolv
