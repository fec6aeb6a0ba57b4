#include "sound/MusicStream.h"

#include "sound/SndfileMemory.h"
#include "sound/SoundDecoder.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolv {

struct MusicStream::Impl {
    std::string bytes;
    SndfileMemory memory;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    soxr_t resampler = nullptr;
    std::vector<float> read;  // as read, any channels
    std::vector<float> stereo;

    ~Impl() {
        if (file) sf_close(file);
        if (resampler) soxr_delete(resampler);
    }
};

void TopUpStream(Mixer& mixer, int voice, SoundSource& source, size_t ahead, size_t piece) {
    while (!source.AtEnd() && mixer.StreamAhead(voice) < ahead) {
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
    if (m.info.samplerate != Mixer::kRate) {
        const soxr_io_spec_t floats = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_error_t error = nullptr;
        m.resampler =
            soxr_create(m.info.samplerate, Mixer::kRate, 2, &error, &floats, nullptr, nullptr);
        if (error) {
            why = error;
            return false;
        }
    }
    return true;
}

std::shared_ptr<const SoundData> MusicStream::Next(size_t frames) {
    Impl& m = *impl_;
    if (atEnd_ || !m.file) return nullptr;
    const auto channels = static_cast<size_t>(m.info.channels);
    m.read.resize(frames * channels);
    const sf_count_t got = sf_readf_float(m.file, m.read.data(), static_cast<sf_count_t>(frames));
    const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
    if (n < frames) atEnd_ = true;
    m.stereo.resize(n * 2);
    for (size_t f = 0; f < n; ++f) {
        m.stereo[2 * f] = m.read[f * channels];
        m.stereo[2 * f + 1] = m.read[f * channels + (channels > 1 ? 1 : 0)];
    }
    auto piece = std::make_shared<SoundData>();
    if (!m.resampler) {
        piece->samples = m.stereo;
    } else {
        const size_t room = n * Mixer::kRate / static_cast<size_t>(m.info.samplerate) + 1024;
        piece->samples.resize(room * 2);
        size_t done = 0;
        // At the end the converter is flushed (no input) to give its last frames.
        soxr_process(m.resampler, m.stereo.data(), n, nullptr, piece->samples.data(), room, &done);
        if (atEnd_) {
            size_t more = 0;
            piece->samples.resize((done + 2048) * 2);
            soxr_process(m.resampler, nullptr, 0, nullptr, piece->samples.data() + 2 * done, 2048,
                         &more);
            done += more;
        }
        piece->samples.resize(done * 2);
    }
    if (piece->samples.empty()) return nullptr;
    return piece;
}

}  // namespace tolv
