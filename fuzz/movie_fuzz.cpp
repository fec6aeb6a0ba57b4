// Any bytes as a movie: opened through the same input interface the engine
// hands the decoder (the demuxer whitelist, no other file or address ever
// opened), a few pictures and their sound decoded, scaled and rewound;
// never a crash, a read outside the bytes, a hang or an unbounded allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "video/VideoBackend.h"

extern "C" tolv::VideoBackend* TolvarineVideoBackend();

namespace {

class MemoryInput : public tolv::MovieInput {
  public:
    MemoryInput(const uint8_t* data, size_t size)
        : data_(data), size_(static_cast<int64_t>(size)) {}
    int Read(uint8_t* to, int size) override {
        const int64_t n = std::min<int64_t>(std::max(size, 0), size_ - position_);
        std::memcpy(to, data_ + position_, static_cast<size_t>(n));
        position_ += n;
        return static_cast<int>(n);
    }
    bool Seek(int64_t position) override {
        if (position < 0 || position > size_) return false;
        position_ = position;
        return true;
    }
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return size_; }

  private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

void Play(tolv::MovieDecoder& movie, std::vector<uint8_t>& picture) {
    std::vector<float> sound;
    for (int packets = 0; packets < 64 && movie.Advance(); ++packets) {
        while (movie.Pictures() > 0)
            movie.TakePicture(picture.data() + 47 * 64 * 3, -64 * 3, 64, 48);
        sound.clear();
        movie.TakeSound(sound);
    }
    while (movie.Pictures() > 0)
        movie.TakePicture(picture.data(), 64 * 3, 64, 48);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tolv::VideoBackend* backend = TolvarineVideoBackend();
    std::string why;
    auto movie = backend->Open(std::make_unique<MemoryInput>(data, size), why);
    if (!movie) return 0;
    std::vector<uint8_t> picture(64 * 48 * 3);
    Play(*movie, picture);
    if (movie->Rewind()) Play(*movie, picture);
    return 0;
}
