/*
 * Plays long PCM WAV files from disk, holding one piece at a time. OpenIfLong judges the file by
 * its head and gives null for whatever it does not take; Next then reads, turns to floats and
 * converts piece after piece, and Rewind puts file, frame count and converter back to the start
 * together.
 */
#include "sound/WavStream.h"

#include <algorithm>

#include "core/FetchOnOpen.h"

namespace tolv {

struct WavStream::Impl {
    std::ifstream file;
    int channels = 0, bytes = 0, blockAlign = 0, rate = 0;
    uint64_t dataStart = 0;
    // Both count frames at the file's own rate, before conversion.
    uint64_t framesLeft = 0, framesTotal = 0;
    PieceConverter converter;
    std::vector<char> raw;
    std::vector<float> read;  // as read, any channels
};

WavStream::WavStream() : impl_(std::make_unique<Impl>()) {}
WavStream::~WavStream() = default;

std::unique_ptr<WavStream> WavStream::OpenIfLong(const std::filesystem::path& path,
                                                 uint64_t longerThan) {
    if (!FetchBeforeOpen(path)) return nullptr;
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    // The blocks of a real file lie at its head; a file whose blocks are
    // not found there is read whole, as before.
    constexpr size_t kHeadBytes = 64 * 1024;
    auto stream = std::make_unique<WavStream>();
    Impl& m = *stream->impl_;
    m.file.open(path, std::ios::binary);
    // Never larger than the file, since a read that hits the end fails and would turn short files
    // away.
    std::string head(static_cast<size_t>(std::min<uint64_t>(size, kHeadBytes)), '\0');
    if (!m.file.read(head.data(), static_cast<std::streamsize>(head.size()))) return nullptr;
    std::string why;
    const std::optional<WavLayout> w = FindWavLayout(head, size, why);
    if (!w || w->tag != 1 || !PcmLayoutReadable(w->channels, w->bits, w->blockAlign) ||
        w->rate < kMinSoundRate || w->rate > kMaxSoundRate)
        return nullptr;
    m.framesTotal = w->dataBytes / static_cast<uint64_t>(w->blockAlign);
    // The limit is in frames at the mix rate: 220,500 frames at 22,050 Hz count as 441,000. A
    // sound exactly at the limit is not streamed.
    if (m.framesTotal * Mixer::kRate / static_cast<uint64_t>(w->rate) <= longerThan) return nullptr;
    m.channels = w->channels;
    m.bytes = w->bits / 8;
    m.blockAlign = w->blockAlign;
    m.rate = w->rate;
    m.dataStart = w->dataStart;
    if (!m.converter.Open(m.rate, why)) return nullptr;
    // Needed before the first Next: reading the head moved the file position, and framesLeft is
    // still 0.
    stream->Rewind();
    return stream;
}

void WavStream::Rewind() {
    Impl& m = *impl_;
    // A read that came up short leaves the stream failed, and seekg would then do nothing.
    m.file.clear();
    m.file.seekg(static_cast<std::streamoff>(m.dataStart));
    m.framesLeft = m.framesTotal;
    m.converter.Clear();
    atEnd_ = false;
}

std::shared_ptr<const SoundData> WavStream::Next(size_t frames) {
    Impl& m = *impl_;
    if (atEnd_) return nullptr;
    // Frames may be padded far past their samples: a piece reads at most 1 MiB.
    constexpr uint64_t kMostPieceBytes = 1 << 20;
    // With 4-byte frames the cap is 262,144 frames; at least one is allowed however wide a frame
    // is.
    const auto want = static_cast<size_t>(std::min<uint64_t>(
        {frames, m.framesLeft, std::max<uint64_t>(1, kMostPieceBytes / m.blockAlign)}));
    m.raw.resize(want * static_cast<size_t>(m.blockAlign));
    m.file.read(m.raw.data(), static_cast<std::streamsize>(m.raw.size()));
    // A file cut short since it was opened ends where it ends.
    const size_t n = static_cast<size_t>(m.file.gcount()) / static_cast<size_t>(m.blockAlign);
    // An incomplete last frame was dropped by the division above.
    m.framesLeft = n < want ? 0 : m.framesLeft - n;
    if (m.framesLeft == 0) atEnd_ = true;
    m.read.resize(n * static_cast<size_t>(m.channels));
    PcmToFloats(m.raw.data(), n, m.channels, m.bytes, m.blockAlign, m.read.data());
    // atEnd_ has to be settled by now, as it tells the converter to flush what it still holds.
    auto piece = m.converter.Convert(m.read.data(), n, m.channels, atEnd_);
    if (piece->samples.empty()) return nullptr;
    return piece;
}

}  // namespace tolv
