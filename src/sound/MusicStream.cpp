/*
 * Decodes a music file in pieces and hands them to a streamed mixer voice. TopUpStream pulls from
 * a source until the voice is far enough ahead; each pull reads frames through libsndfile and
 * passes them to the converter, which makes them stereo at the mix rate. The converter keeps
 * resampler state between pieces, so they must go through it in order, with the last one marked.
 */
#include "sound/MusicStream.h"

#include "sound/SndfileMemory.h"
#include "sound/SoundDecoder.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolv {

struct MusicStream::Impl {
    // `memory` views these bytes and `file` reads through `memory`, so both must stay in place
    // while the handle is open. The destructor closes the handle before the members go.
    std::string bytes;
    SndfileMemory memory;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    PieceConverter converter;
    std::vector<float> read;  // as read, any channels

    ~Impl() {
        if (file) sf_close(file);
    }
};

PieceConverter::~PieceConverter() {
    if (resampler_) soxr_delete(resampler_);
}

bool PieceConverter::Open(int rate, std::string& why) {
    rate_ = rate;
    // No resampler is made at the mix rate, and Convert takes its absence to mean that frames pass
    // through.
    if (rate == Mixer::kRate) return true;
    const soxr_io_spec_t floats = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_error_t error = nullptr;
    resampler_ = soxr_create(rate, Mixer::kRate, 2, &error, &floats, nullptr, nullptr);
    if (error) why = error;
    return !error;
}

void PieceConverter::Clear() {
    if (resampler_) soxr_clear(resampler_);
}

std::shared_ptr<SoundData> PieceConverter::Convert(const float* frames, size_t n, int channels,
                                                   bool last) {
    const auto width = static_cast<size_t>(channels);
    stereo_.resize(n * 2);
    for (size_t f = 0; f < n; ++f) {
        stereo_[2 * f] = frames[f * width];
        stereo_[2 * f + 1] = frames[f * width + (width > 1 ? 1 : 0)];
    }
    auto piece = std::make_shared<SoundData>();
    if (!resampler_) {
        piece->samples = stereo_;
        return piece;
    }
    // Room is counted in frames: 8192 frames at 22,050 Hz give 16,384 + 1024 = 17,408. The vector
    // is cut to what was really written at the end.
    const size_t room = n * Mixer::kRate / static_cast<size_t>(rate_) + 1024;
    piece->samples.resize(room * 2);
    size_t done = 0;
    soxr_process(resampler_, stereo_.data(), n, nullptr, piece->samples.data(), room, &done);
    // At the end the converter is flushed (no input) to give its last frames.
    if (last) {
        size_t more = 0;
        piece->samples.resize((done + 2048) * 2);
        soxr_process(resampler_, nullptr, 0, nullptr, piece->samples.data() + 2 * done, 2048,
                     &more);
        done += more;
    }
    piece->samples.resize(done * 2);
    return piece;
}

void TopUpStream(Mixer& mixer, int voice, SoundSource& source, size_t ahead, size_t piece) {
    while (!source.AtEnd() && mixer.StreamAhead(voice) < ahead) {
        // An empty result is not the end, since the resampler may hold back its first input; only
        // AtEnd stops the loop.
        if (auto next = source.Next(piece)) mixer.AppendStream(voice, std::move(next));
    }
    if (source.AtEnd()) mixer.CloseStream(voice);
}

MusicStream::MusicStream() : impl_(std::make_unique<Impl>()) {}
MusicStream::~MusicStream() = default;

bool MusicStream::Open(std::string bytes, std::string& why) {
    Impl& m = *impl_;
    m.bytes = std::move(bytes);
    m.memory.bytes = m.bytes;
    m.file = m.memory.Open(m.info);
    if (!m.file) {
        why = sf_strerror(nullptr);
        return false;
    }
    if (m.info.channels < 1 || m.info.samplerate < kMinSoundRate ||
        m.info.samplerate > kMaxSoundRate) {
        why = "no channels or a rate of " + std::to_string(m.info.samplerate) + " Hz";
        return false;
    }
    return m.converter.Open(m.info.samplerate, why);
}

std::shared_ptr<const SoundData> MusicStream::Next(size_t frames) {
    Impl& m = *impl_;
    if (atEnd_ || !m.file) return nullptr;
    const auto channels = static_cast<size_t>(m.info.channels);
    m.read.resize(frames * channels);
    const sf_count_t got = sf_readf_float(m.file, m.read.data(), static_cast<sf_count_t>(frames));
    const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
    // A short read, or a failed one counted as 0, marks the end before Convert runs, so the same
    // call flushes the resampler. A file of exactly 16,384 frames read by 8192 ends on the third
    // call, which reads nothing.
    if (n < frames) atEnd_ = true;
    auto piece = m.converter.Convert(m.read.data(), n, m.info.channels, atEnd_);
    if (piece->samples.empty()) return nullptr;
    return piece;
}

}  // namespace tolv
