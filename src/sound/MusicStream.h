#pragma once
// A music file decoded piece by piece into the mix format, so that music
// starts at once and is decoded ahead of the playing, never in the audio
// callback. libsndfile reads MP3, Ogg Vorbis, Opus, FLAC and WAV in any
// format; other rates are converted with libsoxr.
#include <memory>
#include <string>

#include "sound/Mixer.h"

namespace tolv {

class MusicStream {
  public:
    MusicStream();
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Takes the file's bytes; false (with why) when they are no sound.
    bool Open(std::string bytes, std::string& why);
    // The next piece of up to `frames` frames (before conversion); none at the end.
    std::shared_ptr<const SoundData> Next(size_t frames);
    bool AtEnd() const { return atEnd_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool atEnd_ = false;
};

}  // namespace tolv
