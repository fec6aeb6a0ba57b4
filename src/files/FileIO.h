#pragma once
// The enciphered file: contents cut into blocks, each enciphered with RC4
// under its own key derived from the block number and DataKey. Enciphering
// keeps the length and has no header; the same operation deciphers. The
// engine reads such files through the handle of CryptHandle.h.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace IO {

// The block keys of one DataKey made so far: they depend only on the block
// number, and every file made with the key shares them. Holds up to
// kMaxBlocks keys (256 MiB of data); later blocks are keyed afresh each time.
class BlockKeyCache {
  public:
    static constexpr int64_t kMaxBlocks = int64_t{1} << 18;
    // The cached key of `block` for `dataKey`, or null.
    const uint8_t* Find(const std::vector<uint8_t>& dataKey, int64_t block) const;
    void Store(const std::vector<uint8_t>& dataKey, int64_t block, const uint8_t key[64]);

  private:
    std::vector<uint8_t> dataKey_;
    std::vector<uint8_t> keys_;  // 64 bytes a block
    std::vector<bool> known_;
};

// A plain operating-system file.
class RawFile {
  public:
    virtual ~RawFile();
    virtual bool CreateNew(const std::filesystem::path& path);     // fails if it exists
    virtual bool OpenAlways(const std::filesystem::path& path);    // creates if missing
    virtual bool OpenExisting(const std::filesystem::path& path);  // read/write
    virtual bool OpenReadOnly(const std::filesystem::path& path);  // shared reading
    virtual void Close();
    virtual bool IsOpen() const;
    virtual int64_t Size() const;
    virtual bool SeekTo(int64_t offset);
    virtual int64_t Tell() const;
    virtual int64_t ReadBytes(void* buffer, int64_t count);
    virtual int64_t WriteBytes(const void* buffer, int64_t count);
    virtual bool SetEndOfFile();

  private:
    bool OpenWith(const std::filesystem::path& path, int flags);
    int fd_ = -1;
    std::filesystem::path path_;  // a web page fetches the bytes read by it
    int64_t position_ = 0;        // reads and writes are positioned, so seeking costs nothing
    int64_t size_ = 0;            // kept up to date by this object's own writes
    // Read-ahead for small reads (a byte-by-byte reader fetches one block at a time).
    std::vector<uint8_t> ahead_;
    int64_t aheadStart_ = 0;
    int64_t aheadLength_ = 0;
};

class FileIO {
  public:
    FileIO();
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;

    // The virtual operations keep the order in which the file object's
    // table lists them, as code built against that layout expects.
    virtual ~FileIO();
    // Opens (creating) a file for reading and writing, enciphered with `key`.
    virtual bool OpenReadWrite(const std::filesystem::path* path, const void* key, size_t keyLength,
                               int64_t blockSize);
    // The same with the key already set (SetKey) or none.
    virtual bool OpenReadWrite(const std::filesystem::path* path, int64_t blockSize);
    // Opens an existing file for reading, enciphered with `key`.
    virtual bool OpenReadOnly(const std::filesystem::path* path, const void* key, size_t keyLength,
                              int64_t blockSize);
    virtual bool OpenReadOnly(const std::filesystem::path* path, int64_t blockSize);
    virtual void Close();
    virtual bool IsOpen() const;
    virtual bool IsOpened() const;  // the same question, under its second name
    virtual bool IsWritable() const;
    // Reads or writes whole elements; returns how many bytes.
    virtual int64_t Read(void* buffer, int64_t elementSize, int64_t count);
    virtual int64_t Write(const void* buffer, int64_t elementSize, int64_t count);
    virtual int64_t Seek(int64_t offset, int whence);
    virtual int64_t Tell() const;
    virtual int64_t Size() const;
    virtual bool SetSize(int64_t size);
    virtual void SetKey(const void* key, size_t length);

    // Shares block keys with other files of the same DataKey (not owned).
    void UseBlockKeyCache(BlockKeyCache* cache) { cache_ = cache; }

    // Enciphers or deciphers `length` bytes of block `block` in place.
    void CipherBlock(int64_t block, uint8_t* data, size_t length) const;

  private:
    struct Contexts;  // the OpenSSL contexts, kept from block to block
    bool ReadBlocks(int64_t first, int64_t count, int64_t lastBytes, uint8_t* out);
    int64_t ReadSpan(int64_t p, int64_t bytes, uint8_t* out);
    void BlockKey(int64_t block, uint8_t out[64]) const;

    std::vector<uint8_t> key_;
    std::unique_ptr<Contexts> contexts_;
    BlockKeyCache* cache_ = nullptr;
    std::vector<uint8_t> scratch_;  // a block a read wants only part of
    int64_t blockOffset_ = 0;
    int64_t inBlock_ = 0;
    int64_t blockSize_ = 1024;
    RawFile raw_;
    bool writable_ = false;
};

}  // namespace IO
