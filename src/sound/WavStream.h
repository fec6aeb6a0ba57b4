#pragma once
// A long PCM WAV file played from the disk piece by piece, so that a sound
// channel holds a few seconds of it, not the whole file decoded.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/MusicStream.h"
#include "sound/SoundDecoder.h"

namespace tolv {

// Sounds longer than this (at the mix rate) are streamed: ten seconds.
constexpr uint64_t kStreamAfterFrames = uint64_t{10} * Mixer::kRate;

class WavStream : public SoundSource {
  public:
    WavStream();
    ~WavStream() override;
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    // A stream of the file when it is PCM a channel should stream (read as
    // DecodeSound reads it, and longer than `longerThan` frames at the mix
    // rate); none when the file is to be decoded whole.
    static std::unique_ptr<WavStream> OpenIfLong(const std::filesystem::path& path,
                                                 uint64_t longerThan = kStreamAfterFrames);

    std::shared_ptr<const SoundData> Next(size_t frames) override;
    bool AtEnd() const override { return atEnd_; }
    // Back to the first frame, for a looping sound.
    void Rewind();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool atEnd_ = false;
};

}  // namespace tolv
