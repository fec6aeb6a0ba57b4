/*
 * Turns the bytes of a sound file into one block of stereo floats at the mix rate. DecodeSound
 * picks a reader: Ogg goes to libsndfile, while anything else is scanned for its WAV blocks, then
 * unpacked here if it is PCM or wrapped in a new header for libsndfile. Either way the frames land
 * in a Pcm with their own channels and rate, and the last step converts those. Failures travel
 * back as a reason in `why`, with no data.
 */
#include "sound/SoundDecoder.h"

#include "sound/SndfileMemory.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolv {
namespace {

// The caller makes sure that four bytes are there. Going through uint8_t keeps a byte above 127
// from spreading its sign over the higher bits.
uint32_t Le32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

// Frames of any channel count and rate, as read.
struct Pcm {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int rate = 0;
};

// Everything libsndfile can read, to the end (its frame count is only an
// estimate for some formats).
bool ReadWithSndfile(std::string_view bytes, Pcm& out, std::string& why) {
    SndfileMemory file{bytes};
    SF_INFO info{};
    SNDFILE* f = file.Open(info);
    if (!f) {
        why = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(f);
        why = "no channels or no rate";
        return false;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    // The frame count is only an estimate (and may lie): a start for the room.
    out.samples.reserve(static_cast<size_t>(std::clamp<sf_count_t>(info.frames, 0, 1 << 22)) *
                        static_cast<size_t>(info.channels));
    std::vector<float> block(static_cast<size_t>(4096) * info.channels);
    for (;;) {
        const sf_count_t n = sf_readf_float(f, block.data(), 4096);
        if (n <= 0) break;
        out.samples.insert(out.samples.end(), block.begin(),
                           block.begin() + static_cast<ptrdiff_t>(n * info.channels));
        // Checked after each block, so a file whose header understates its length is still stopped
        // within 4096 frames of the limit.
        if (out.samples.size() / static_cast<size_t>(info.channels) > kMaxSoundFrames) {
            sf_close(f);
            why = "longer than ten minutes";
            return false;
        }
    }
    sf_close(f);
    return true;
}

// PCM as it is: 8-bit unsigned, 16, 24 or 32-bit signed.
bool ReadPcm(std::string_view data, int channels, int bits, int blockAlign, Pcm& out,
             std::string& why) {
    if (!PcmLayoutReadable(channels, bits, blockAlign)) {
        why = "PCM of " + std::to_string(bits) + " bits";
        return false;
    }
    // The layout check above has ruled out a zero blockAlign. An incomplete frame at the end is
    // dropped: 1003 bytes at 4 to a frame give 250 frames.
    const size_t frames = data.size() / static_cast<size_t>(blockAlign);
    if (frames > kMaxSoundFrames) {
        why = "longer than ten minutes";
        return false;
    }
    out.samples.resize(frames * static_cast<size_t>(channels));
    PcmToFloats(data.data(), frames, channels, bits / 8, blockAlign, out.samples.data());
    return true;
}

}  // namespace

bool PcmLayoutReadable(int channels, int bits, int blockAlign) {
    const int bytes = bits / 8;
    // A frame may be larger than its samples, and PcmToFloats then skips the padding. Stereo
    // 24-bit needs a blockAlign of at least 6; 12-bit is refused because it does not fill whole
    // bytes.
    return channels > 0 && bits % 8 == 0 && bytes >= 1 && bytes <= 4 &&
           blockAlign >= channels * bytes;
}

void PcmToFloats(const char* data, size_t frames, int channels, int bytes, int blockAlign,
                 float* out) {
    for (size_t f = 0; f < frames; ++f) {
        const char* frame = data + f * static_cast<size_t>(blockAlign);
        for (int c = 0; c < channels; ++c) {
            const auto* p = reinterpret_cast<const uint8_t*>(frame + c * bytes);
            float v = 0;
            if (bytes == 1) {
                // Unsigned 8-bit rests at 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992.
                v = (static_cast<int>(p[0]) - 128) / 128.0f;
            } else {
                int32_t s = 0;
                // The little-endian bytes go to the top of the 32-bit word, so the sign falls into
                // place and one divisor serves every width. The 16-bit sample 0x4000 becomes
                // 0x40000000, which gives 0.5.
                for (int k = 0; k < bytes; ++k)
                    s |= static_cast<int32_t>(static_cast<uint32_t>(p[k]) << (8 * (k + 4 - bytes)));
                v = static_cast<float>(s) / 2147483648.0f;
            }
            out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
        }
    }
}

std::optional<WavLayout> FindWavLayout(std::string_view b, uint64_t fileSize, std::string& why) {
    const size_t fmt = b.find("fmt ");
    if (fmt == std::string_view::npos || fmt + 8 > b.size()) {
        why = "no \"fmt \" block";
        return std::nullopt;
    }
    // A stated length of 40 with only 20 bytes left becomes 20, so the search for "data" starts
    // inside the bytes or right at their end.
    const size_t fmtLength = std::min<size_t>(Le32(b, fmt + 4), b.size() - (fmt + 8));
    WavLayout w;
    w.format = b.substr(fmt + 8, fmtLength);
    const size_t data = b.find("data", fmt + 8 + fmtLength);
    if (data == std::string_view::npos || data + 8 > b.size()) {
        why = "no \"data\" block";
        return std::nullopt;
    }
    w.dataStart = data + 8;
    // `fileSize` must be no smaller than `b`, or the unsigned subtraction would wrap. When `b` is
    // only the file's head, the sound may reach beyond it.
    w.dataBytes = std::min<uint64_t>(Le32(b, data + 4), fileSize - w.dataStart);
    // The fields read below reach up to byte 15 of the block.
    if (w.format.size() < 16) {
        why = "a \"fmt \" block of " + std::to_string(w.format.size()) + " bytes";
        return std::nullopt;
    }
    w.tag = Le16(w.format, 0);
    w.channels = Le16(w.format, 2);
    w.blockAlign = Le16(w.format, 12);
    w.bits = Le16(w.format, 14);
    // Capped while still unsigned, so a huge rate cannot turn negative as an int. The cap lies
    // above kMaxSoundRate, so DecodeSound still refuses such a rate.
    w.rate = static_cast<int>(std::min<uint32_t>(Le32(w.format, 4), 1000000));
    if (w.channels == 0 || w.rate == 0 || w.blockAlign == 0) {
        why = "no channels, rate or block size";
        return std::nullopt;
    }
    return w;
}

namespace {

// The WAV file as the engine reads it.
bool ReadWav(std::string_view b, Pcm& out, std::string& why) {
    const std::optional<WavLayout> w = FindWavLayout(b, b.size(), why);
    if (!w) return false;
    const std::string_view format = w->format;
    const std::string_view sound = b.substr(w->dataStart, w->dataBytes);
    const int tag = w->tag, channels = w->channels, blockAlign = w->blockAlign, rate = w->rate;
    if (tag == 1) {
        out.channels = channels;
        out.rate = rate;
        return ReadPcm(sound, channels, w->bits, blockAlign, out, why);
    }
    // Another format: a clean RIFF file of the two blocks for libsndfile.
    std::string riff = "RIFF";
    auto put32 = [&riff](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            riff.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    put32(static_cast<uint32_t>(4 + 8 + format.size() + 8 + sound.size()));
    riff += "WAVEfmt ";
    put32(static_cast<uint32_t>(format.size()));
    riff += format;
    // RIFF blocks start at even offsets; the padding byte is not part of the block's stated
    // length.
    if (format.size() % 2) riff.push_back('\0');
    riff += "data";
    put32(static_cast<uint32_t>(sound.size()));
    riff += sound;
    if (!ReadWithSndfile(riff, out, why)) {
        why = "format tag " + std::to_string(tag) + ": " + why;
        return false;
    }
    return true;
}

// Any channels and rate to stereo at the mix rate: more than two channels
// keep the first two; the rate is converted before mono becomes stereo.
std::shared_ptr<SoundData> ToMixFormat(const Pcm& in, std::string& why) {
    const size_t frames = in.samples.size() / static_cast<size_t>(in.channels);
    const int kept = std::min(in.channels, 2);
    std::vector<float> source;
    if (kept != in.channels) {
        source.resize(frames * 2);
        for (size_t f = 0; f < frames; ++f) {
            source[2 * f] = in.samples[f * static_cast<size_t>(in.channels)];
            source[2 * f + 1] = in.samples[f * static_cast<size_t>(in.channels) + 1];
        }
    }
    // Files with one or two channels are used in place; only wider ones need the copy.
    const std::vector<float>& pcm = kept != in.channels ? source : in.samples;
    std::unique_ptr<float[]> converted;  // written whole by the conversion
    size_t outFrames = frames;
    if (in.rate != Mixer::kRate) {
        const double ratio = static_cast<double>(Mixer::kRate) / in.rate;
        // The limit is applied to the converted length before memory is taken: 1,000,000 frames at
        // 1000 Hz would become 44,100,000, over the 26,460,000 allowed.
        if (static_cast<double>(frames) * ratio > static_cast<double>(kMaxSoundFrames)) {
            why = "longer than ten minutes";
            return nullptr;
        }
        // Counted in frames, with 16 spare for rounding: 1000 frames at 22,050 Hz get room for
        // 2016. soxr then sets outFrames to the number it really wrote.
        const size_t room = static_cast<size_t>(static_cast<double>(frames) * ratio) + 16;
        converted.reset(new float[room * static_cast<size_t>(kept)]);
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_error_t error =
            soxr_oneshot(in.rate, Mixer::kRate, static_cast<unsigned>(kept), pcm.data(), frames,
                         nullptr, converted.get(), room, &outFrames, &io, nullptr, nullptr);
        if (error) {
            why = error;
            return nullptr;
        }
    }
    const float* from = in.rate != Mixer::kRate ? converted.get() : pcm.data();
    auto out = std::make_shared<SoundData>();
    out->samples.resize(outFrames * 2);
    for (size_t f = 0; f < outFrames; ++f) {
        out->samples[2 * f] = from[f * static_cast<size_t>(kept)];
        // For mono `kept - 1` is 0, so the right side repeats the left; for stereo it is 1.
        out->samples[2 * f + 1] =
            from[f * static_cast<size_t>(kept) + static_cast<size_t>(kept - 1)];
    }
    return out;
}

}  // namespace

DecodedSound DecodeSound(std::string_view bytes, bool ogg) {
    DecodedSound result;
    Pcm pcm;
    const bool read =
        ogg ? ReadWithSndfile(bytes, pcm, result.why) : ReadWav(bytes, pcm, result.why);
    if (!read) return result;
    // Files that open but hold no whole frame end here, before any conversion.
    if (pcm.samples.empty()) {
        result.why = "no sound";
        return result;
    }
    // Rates far outside what sound files use would only make the conversion
    // blow a few bytes up into minutes of sound.
    if (pcm.rate < kMinSoundRate || pcm.rate > kMaxSoundRate) {
        result.why = "a rate of " + std::to_string(pcm.rate) + " Hz";
        return result;
    }
    // A failed conversion leaves `data` null and its reason in `why`, just as a failed read does.
    result.data = ToMixFormat(pcm, result.why);
    return result;
}

}  // namespace tolv
