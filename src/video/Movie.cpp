#include "video/Movie.h"

namespace tolv {
namespace {

// A step decodes what the output needs soon; a step that shows no picture
// goes on to half a second ahead. So the first picture is not held back by
// half a second of sound, and the sound is ahead once the movie runs.
constexpr size_t kSoundNeeded = Mixer::kRate / 10;  // 100 ms
constexpr size_t kSoundAhead = Mixer::kRate / 2;    // 500 ms
// Pictures decoded ahead of their time, at most, by count and by bytes
// (the sound may lie far ahead of them in a badly interleaved file).
constexpr size_t kMostPictures = 64;
constexpr size_t kMostPictureBytes = size_t{96} << 20;
// Sound decoded ahead of the output, at most: a movie whose pictures end
// long before its sound (or a file with no more pictures at all) is read
// only this far ahead, so its memory stays bounded.
constexpr size_t kMostSoundAhead = Mixer::kRate * 2;  // 2 s
// Packets read by one step at most: a step never holds the wait loop for
// long, whatever the file (a silent run reads sound it throws away).
constexpr int kMostPacketsAStep = 512;

}  // namespace

Movie::Movie(std::unique_ptr<MovieDecoder> decoder, Mixer* mixer, int width, int height,
             uint32_t now)
    : decoder_(std::move(decoder)),
      mixer_(mixer && decoder_->HasSound() ? mixer : nullptr),
      startedAt_(now) {
    picture_.Create(width, height);
    StartVoice();
}

Movie::~Movie() {
    if (mixer_) {
        mixer_->Stop(Mixer::kMovieVoice);
        mixer_->Unload(Mixer::kMovieVoice);
    }
    if (!copy_.empty()) {
        std::error_code ec;
        std::filesystem::remove(copy_, ec);
    }
}

void Movie::StartVoice() {
    streamClosed_ = false;
    voiceClockAtEnd_ = -1;
    if (mixer_) mixer_->StartStream(Mixer::kMovieVoice);
}

void Movie::SetGain(float gain) {
    if (mixer_) mixer_->SetGain(Mixer::kMovieVoice, gain);
}

int64_t Movie::Clock(uint32_t now) {
    if (!mixer_) return static_cast<int32_t>(now - startedAt_);
    if (voiceClockAtEnd_ >= 0) return voiceClockAtEnd_ + static_cast<int32_t>(now - voiceEndedAt_);
    const int64_t clock =
        static_cast<int64_t>(mixer_->StreamRendered(Mixer::kMovieVoice) * 1000 / Mixer::kRate);
    if (streamClosed_ && !mixer_->Sounding(Mixer::kMovieVoice)) {
        voiceClockAtEnd_ = clock;
        voiceEndedAt_ = now;
    }
    return clock;
}

void Movie::FeedSound() {
    sound_.clear();
    decoder_->TakeSound(sound_);
    if (!mixer_ || sound_.empty()) return;
    auto piece = std::make_shared<SoundData>();
    piece->samples.swap(sound_);
    mixer_->AppendStream(Mixer::kMovieVoice, std::move(piece));
}

// Reads on until the picture after `clock` is decoded and the sound is
// `soundAhead` frames ahead, or the file is read, within the bounds above.
void Movie::Decode(int64_t clock, size_t soundAhead) {
    for (int packets = 0; !readToEnd_ && packets < kMostPacketsAStep; ++packets) {
        const size_t n = decoder_->Pictures();
        const size_t ahead = mixer_ ? mixer_->StreamAhead(Mixer::kMovieVoice) : 0;
        const bool wantPicture = n == 0 || decoder_->PictureTime(n - 1) <= clock;
        const bool wantSound = mixer_ && ahead < soundAhead;
        if ((!wantPicture && !wantSound) || n >= kMostPictures ||
            decoder_->PictureBytes() >= kMostPictureBytes || ahead >= kMostSoundAhead)
            break;
        if (!decoder_->Advance()) readToEnd_ = true;
        FeedSound();
    }
    if (readToEnd_ && mixer_ && !streamClosed_) {
        mixer_->CloseStream(Mixer::kMovieVoice);
        streamClosed_ = true;
    }
}

bool Movie::Step(uint32_t now) {
    const int64_t clock = Clock(now);
    Decode(clock, kSoundNeeded);
    while (decoder_->Pictures() >= 2 && decoder_->PictureTime(1) <= clock)
        decoder_->DropPicture();
    if (decoder_->Pictures() == 0 || decoder_->PictureTime(0) > clock) {
        Decode(clock, kSoundAhead);
        return false;
    }
    decoder_->TakePicture(picture_.Row(0), -picture_.stride, picture_.width, picture_.height);
    ++framesShown_;
    return true;
}

bool Movie::Ended() const {
    return readToEnd_ && decoder_->Pictures() == 0 &&
           (!mixer_ || !mixer_->Sounding(Mixer::kMovieVoice));
}

bool Movie::Rewind(uint32_t now) {
    if (!decoder_->Rewind()) return false;
    readToEnd_ = false;
    startedAt_ = now;
    StartVoice();
    return true;
}

}  // namespace tolv
