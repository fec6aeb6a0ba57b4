/*
 * Gives the decoder one seekable stream of bytes over two sources, a plain file through stdio or a
 * range inside an enciphered archive. The open functions check the source first and return null on
 * refusal; the object they return owns its handle and closes it when destroyed. Both classes keep
 * their own position, counted from the movie's first byte.
 */
#include "video/MovieInput.h"

#include <algorithm>
#include <cstdio>

#include "core/FetchOnOpen.h"
#include "files/CryptHandle.h"

namespace tolv {
namespace {

class FileInput : public MovieInput {
  public:
    FileInput(std::FILE* file, int64_t size) : file_(file), size_(size) {}
    ~FileInput() override { std::fclose(file_); }
    int Read(uint8_t* to, int size) override {
        const size_t n = std::fread(to, 1, static_cast<size_t>(std::max(size, 0)), file_);
        // A read that fails part way still returns the bytes it got; -1 is given only when none
        // came.
        if (n == 0 && std::ferror(file_)) return -1;
        position_ += static_cast<int64_t>(n);
        return static_cast<int>(n);
    }
    bool Seek(int64_t position) override {
        // A position equal to the size is allowed, and the next read there gives 0.
        if (position < 0 || position > size_ || fseeko(file_, position, SEEK_SET) != 0)
            return false;
        position_ = position;
        return true;
    }
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return size_; }

  private:
    std::FILE* file_;
    int64_t size_;
    int64_t position_ = 0;
};

// The window [start, start + size) of an enciphered archive.
class EntryInput : public MovieInput {
  public:
    EntryInput(CryptHandle* handle, int64_t start, int64_t size)
        : handle_(handle), start_(start), size_(size) {
        CryptSeek(handle_, start_, SEEK_SET);
    }
    ~EntryInput() override { CryptClose(handle_); }
    int Read(uint8_t* to, int size) override {
        // Stops at the entry's end, not the archive's: with 100 bytes, position 90 and 32 asked
        // for, 10 are read.
        const int64_t n = std::min<int64_t>(std::max(size, 0), size_ - position_);
        if (n <= 0) return 0;
        const int64_t got = CryptRead(to, 1, n, handle_);
        // The end was handled above, so getting nothing here is a failure.
        if (got <= 0) return -1;
        position_ += got;
        return static_cast<int>(got);
    }
    bool Seek(int64_t position) override {
        if (position < 0 || position > size_ ||
            CryptSeek(handle_, start_ + position, SEEK_SET) < 0) {
            return false;
        }
        position_ = position;
        return true;
    }
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return size_; }

  private:
    CryptHandle* handle_;
    int64_t start_;
    int64_t size_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<MovieInput> OpenMovieFile(const std::filesystem::path& path) {
    if (!FetchBeforeOpen(path)) return nullptr;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    return std::make_unique<FileInput>(file, static_cast<int64_t>(size));
}

std::unique_ptr<MovieInput> OpenMovieEntry(const ArchiveAccess& a, const FoundEntry& found) {
    // Other types are held packed, so their bytes cannot be read in place.
    if (found.entry.type != 0) return nullptr;
    CryptHandle* h = CryptOpen(found.archive, "rb", a.dataKey, &a.blockKeys);
    const int lead = a.settings.LeadingBytes();
    if (!EntryFitsArchive(found.entry, h->size, lead)) {
        CryptClose(h);
        return nullptr;
    }
    // Entry offsets leave out the leading bytes: offset 50 with 3 leading starts at 53.
    return std::make_unique<EntryInput>(h, static_cast<int64_t>(found.entry.offset) + lead,
                                        static_cast<int64_t>(found.entry.stored));
}

}  // namespace tolv
