#pragma once
// One movie playing: its decoder, its voice in the mixer and the picture
// last shown. The player steps it; each step shows the last picture whose
// time has come (late ones are dropped unseen) and keeps the sound decoded
// ahead (half a second, once the movie runs), on the calling thread.
//
// The movie's clock is its voice's place in the mixer (the samples the
// output has taken since the movie began), so pictures follow the sound;
// a silent movie, or one whose sound has played out, follows the platform
// clock instead.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/Surface.h"
#include "sound/Mixer.h"
#include "video/VideoBackend.h"

namespace tolv {

class Movie {
  public:
    // `mixer` null: the movie plays silent. Pictures are scaled to
    // width x height. `now` is the platform clock.
    Movie(std::unique_ptr<MovieDecoder> decoder, Mixer* mixer, int width, int height, uint32_t now);
    // Stops its voice and removes the temporary copy it was played from.
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // A copy out of the archives, removed with the movie.
    void RemoveWithMovie(std::filesystem::path copy) { copy_ = std::move(copy); }
    void SetGain(float gain);

    // True when a new picture is in Picture().
    bool Step(uint32_t now);
    // Read to its end, its last picture shown and its sound played out.
    bool Ended() const;
    // Back to the start, sound and clock with it; false when it cannot be read again.
    bool Rewind(uint32_t now);

    const Surface& Picture() const { return picture_; }
    int FramesShown() const { return framesShown_; }
    // The movie's clock at `now`: ms since it began.
    int64_t Clock(uint32_t now);

  private:
    void StartVoice();
    void Decode(int64_t clock, size_t soundAhead);
    void FeedSound();

    std::unique_ptr<MovieDecoder> decoder_;
    Mixer* mixer_;
    Surface picture_;
    std::filesystem::path copy_;
    uint32_t startedAt_;
    bool readToEnd_ = false;
    bool streamClosed_ = false;
    // Where the voice's clock stood when its sound ended, and when.
    int64_t voiceClockAtEnd_ = -1;
    uint32_t voiceEndedAt_ = 0;
    int framesShown_ = 0;
    std::vector<float> sound_;
};

}  // namespace tolv
