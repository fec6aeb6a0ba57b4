#pragma once
// The movie decoder lives in a module of its own, "tolvarine-video.so"
// (FFmpeg's libraries are mapped only when the first movie plays; see
// platform/Modules.h). The engine hands it the movie's bytes through
// MovieInput and takes pictures and sound back.
//
// Frames are the same on every machine: the decoders run bit-exact with the
// simple IDCT on one thread, and the scaler is bit-exact too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolv {

// Where a movie's bytes come from: a loose file, or an archive entry
// deciphered as it is read. Nothing else is ever opened for a movie.
class MovieInput {
  public:
    virtual ~MovieInput() = default;
    // Up to `size` bytes from the current position: how many, 0 at the end,
    // -1 when the file cannot be read.
    virtual int Read(uint8_t* to, int size) = 0;
    // Moves to `position` (from the start); false when it lies outside.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    virtual int64_t Size() const = 0;
};

// The largest picture a movie may have on either side.
inline constexpr int kMaxMovieSide = 4096;

class MovieDecoder {
  public:
    virtual ~MovieDecoder() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool HasSound() const = 0;
    // Reads the next packet and decodes it; false once the file is read to
    // its end (every decoded picture and sound is then waiting).
    virtual bool Advance() = 0;
    // Pictures decoded and not yet taken, oldest first, with their times in
    // ms from the start of the movie.
    virtual size_t Pictures() const = 0;
    virtual int64_t PictureTime(size_t index) const = 0;
    // The memory the decoded pictures waiting hold, in bytes.
    virtual size_t PictureBytes() const = 0;
    virtual void DropPicture() = 0;
    // Scales the oldest picture to width x height into 24-bit blue-green-red
    // rows (`top` is the first byte of the top row, `stride` may be
    // negative), then drops it.
    virtual void TakePicture(uint8_t* top, int stride, int width, int height) = 0;
    // Appends the sound decoded since the last call: 44,100 Hz stereo float,
    // interleaved, starting at the movie's start.
    virtual void TakeSound(std::vector<float>& out) = 0;
    // Back to the start; false when the file cannot be read again.
    virtual bool Rewind() = 0;
};

class VideoBackend {
  public:
    virtual ~VideoBackend() = default;
    // A decoder over `input`; none, with why, when the bytes are no movie it
    // can play (a demuxer not allowed, no video stream it can decode, a
    // picture of 0 or more than kMaxMovieSide on a side).
    virtual std::unique_ptr<MovieDecoder> Open(std::unique_ptr<MovieInput> input,
                                               std::string& why) = 0;
};

inline constexpr const char* kVideoModule = "tolvarine-video.so";
inline constexpr const char* kVideoEntry = "TolvarineVideoBackend";
using VideoBackendFactory = VideoBackend* (*)();

}  // namespace tolv
