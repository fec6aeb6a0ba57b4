/*
 * Gives random access to files whose blocks are each enciphered with RC4 under a key of their own,
 * derived from the block number. FileIO splits a byte position into a block start and an offset
 * inside the block, then moves blocks through RawFile, which does positioned system calls and
 * keeps its own position and read-ahead. Reading fetches blocks and deciphers them; writing first
 * reads back the blocks it touches, merges the new plain bytes, enciphers the result and stores
 * it. Keys come from OpenSSL digests, or from a BlockKeyCache when one was supplied. SetKey has to
 * run before any block is ciphered, because it also creates the OpenSSL contexts.
 */
#include "files/FileIO.h"

#include <fcntl.h>
// RC4 through its direct interface: each 1 KiB block rekeys, and the EVP
// layer's per-call setup would cost more than the cipher itself.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rc4.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/FetchOnOpen.h"

namespace IO {
namespace {

// Both directions must drop the same number, so a different value would make existing files
// unreadable.
constexpr size_t kDiscarded = 300;  // keystream bytes dropped before each block

// The digests, fetched once.
struct Algorithms {
    EVP_MD* md5 = nullptr;
    EVP_MD* sha1 = nullptr;
    EVP_MAC* hmac = nullptr;

    Algorithms() {
        // Loaded explicitly because OpenSSL brings in its default provider by itself only while no
        // other has been loaded. A failed load shows up as null digests, which Crypto() checks.
        OSSL_PROVIDER_load(nullptr, "default");
        md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    }
};

const Algorithms& Crypto() {
    // Built on the first call, and only once even if several threads arrive together.
    static const Algorithms algorithms;
    if (!algorithms.md5 || !algorithms.sha1 || !algorithms.hmac) {
        throw std::runtime_error("OpenSSL's MD5, SHA-1 or HMAC is not available");
    }
    return algorithms;
}

}  // namespace

// BlockKeyCache -------------------------------------------------------------

const uint8_t* BlockKeyCache::Find(const std::vector<uint8_t>& dataKey, int64_t block) const {
    // The pointer leads into keys_, so it holds only until a Store grows or clears the cache;
    // BlockKey copies the 64 bytes at once. Another data key counts as a miss.
    if (block < 0 || block >= static_cast<int64_t>(known_.size()) || !known_[block] ||
        dataKey != dataKey_) {
        return nullptr;
    }
    return keys_.data() + block * 64;
}

void BlockKeyCache::Store(const std::vector<uint8_t>& dataKey, int64_t block,
                          const uint8_t key[64]) {
    if (block < 0 || block >= kMaxBlocks) return;
    // The cache serves one data key at a time: storing under another empties it, so files that
    // share a cache should share the key.
    if (dataKey != dataKey_) {
        dataKey_ = dataKey;
        keys_.clear();
        known_.clear();
    }
    if (block >= static_cast<int64_t>(known_.size())) {
        // Grows to twice what is needed, so that reading in order does not resize for each block:
        // block 2 makes room for 6 keys, while block 200,000 is capped at kMaxBlocks. The new
        // known_ entries are false, so skipped blocks are not taken for stored keys.
        const size_t grown = static_cast<size_t>(std::min<int64_t>(kMaxBlocks, (block + 1) * 2));
        known_.resize(grown, false);
        keys_.resize(grown * 64);
    }
    std::memcpy(keys_.data() + block * 64, key, 64);
    known_[block] = true;
}

// RawFile -------------------------------------------------------------------

RawFile::~RawFile() {
    Close();
}

bool RawFile::OpenWith(const std::filesystem::path& path, int flags) {
    // The earlier file is closed first, so a failed open leaves this object closed rather than on
    // the old file.
    Close();
    if (!tolv::FetchBeforeOpen(path, /*inPieces=*/true)) return false;
    // Not blocking on open: a FIFO would otherwise wait for a writer for
    // ever. Only a regular file is read or written.
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) return false;
    // The type is asked of the descriptor, not the path, so the answer concerns the file really
    // opened. Once it is known to be regular, O_NONBLOCK is taken off again.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
        Close();
        return false;
    }
    // Read/write opens keep the file to themselves.
    if ((flags & O_ACCMODE) == O_RDWR && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // LOCK_NB makes a file locked elsewhere fail here instead of waiting. Read-only opens take
        // no lock, and closing the descriptor releases it.
        Close();
        return false;
    }
    size_ = st.st_size;
    path_ = path;
    return true;
}

bool RawFile::CreateNew(const std::filesystem::path& path) {
    return OpenWith(path, O_RDWR | O_CREAT | O_EXCL);
}
bool RawFile::OpenAlways(const std::filesystem::path& path) {
    return OpenWith(path, O_RDWR | O_CREAT);
}
bool RawFile::OpenExisting(const std::filesystem::path& path) {
    return OpenWith(path, O_RDWR);
}
bool RawFile::OpenReadOnly(const std::filesystem::path& path) {
    return OpenWith(path, O_RDONLY);
}

void RawFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    position_ = 0;
    size_ = 0;
    // A length of zero is enough to invalidate the read-ahead; its start and its storage may stay.
    aheadLength_ = 0;
}

bool RawFile::IsOpen() const {
    return fd_ >= 0;
}

int64_t RawFile::Size() const {
    // Taken at opening and changed only by this object, so growth caused by another process does
    // not show.
    return fd_ < 0 ? -1 : size_;
}

bool RawFile::SeekTo(int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    position_ = offset;
    return true;
}

int64_t RawFile::Tell() const {
    return fd_ < 0 ? -1 : position_;
}

namespace {

int64_t ReadAt(int fd, uint8_t* out, int64_t count, int64_t at) {
    // pread may deliver less than asked, so it is repeated until the count is reached. The end of
    // the file and an error both just end the loop, and callers see a short count.
    int64_t total = 0;
    while (total < count) {
        const ssize_t n = ::pread(fd, out + total, static_cast<size_t>(count - total), at + total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

constexpr int64_t kReadAhead = 64 * 1024;

}  // namespace

int64_t RawFile::ReadBytes(void* buffer, int64_t count) {
    if (fd_ < 0) return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    if (count < kReadAhead) {
        // The request must lie wholly in the buffer; a partial overlap fetches again from
        // position_. Reading a 100,000-byte file in 1024-byte blocks fills the buffer at 0, serves
        // 64 blocks, then refills at 65,536 with the remaining 34,464 bytes.
        const bool inside =
            position_ >= aheadStart_ && position_ + count <= aheadStart_ + aheadLength_;
        if (!inside) {
            ahead_.resize(kReadAhead);
            // A failed fetch leaves the bytes out: the read comes up short.
            tolv::FetchRange(path_, position_, kReadAhead);
            aheadStart_ = position_;
            aheadLength_ = ReadAt(fd_, ahead_.data(), kReadAhead, position_);
        }
        // Turns a short or empty fetch into a short count, down to 0 when the position is past the
        // end.
        total = std::clamp<int64_t>(aheadStart_ + aheadLength_ - position_, 0, count);
        std::memcpy(out, ahead_.data() + (position_ - aheadStart_), static_cast<size_t>(total));
    } else {
        tolv::FetchRange(path_, position_, count);
        total = ReadAt(fd_, out, count, position_);
    }
    position_ += total;
    return total;
}

int64_t RawFile::WriteBytes(const void* buffer, int64_t count) {
    if (fd_ < 0) return -1;
    // Dropped before writing, since the buffer may hold the old contents of the range, and even a
    // write that fails midway may have changed some of it.
    aheadLength_ = 0;
    int64_t total = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (total < count) {
        const ssize_t n =
            ::pwrite(fd_, in + total, static_cast<size_t>(count - total), position_ + total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    position_ += total;
    size_ = std::max(size_, position_);
    return total;
}

bool RawFile::SetEndOfFile() {
    if (fd_ < 0 || ::ftruncate(fd_, position_) != 0) return false;
    aheadLength_ = 0;
    size_ = position_;
    return true;
}

// FileIO --------------------------------------------------------------------

struct FileIO::Contexts {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    EVP_MAC_CTX* mac = nullptr;
    // Rekeyed by each CipherBlock call, so nothing carries over between blocks. Const methods
    // change it through the pointer, so two threads must not use one FileIO at once.
    RC4_KEY cipher;

    explicit Contexts(const Algorithms& a) : mac(EVP_MAC_CTX_new(a.hmac)) {
        char digestName[] = "SHA512";
        OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
            OSSL_PARAM_construct_end()};
        // The digest is chosen once here; the later EVP_MAC_init calls pass no parameters and keep
        // it.
        if (!digest || !mac || !EVP_MAC_CTX_set_params(mac, params)) {
            throw std::runtime_error("OpenSSL contexts could not be made");
        }
    }
    ~Contexts() {
        EVP_MD_CTX_free(digest);
        EVP_MAC_CTX_free(mac);
    }
};

FileIO::FileIO() = default;
FileIO::~FileIO() {
    Close();
}

// BlockKey(j): HMAC-SHA-512 keyed with MD5(j) XOR SHA-1(j), over DataKey.
void FileIO::BlockKey(int64_t block, uint8_t out[64]) const {
    if (cache_) {
        if (const uint8_t* known = cache_->Find(key_, block)) {
            std::memcpy(out, known, 64);
            return;
        }
    }
    const Algorithms& a = Crypto();
    uint8_t number[8];
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first, whatever the machine's byte order: block 258 becomes 02 01 00 00 00
        // 00 00 00.
        number[i] = static_cast<uint8_t>(static_cast<uint64_t>(block) >> (8 * i));
    }
    uint8_t md5[16], sha1[20];
    EVP_MD_CTX* d = contexts_->digest;
    size_t length = 0;
    if (!EVP_DigestInit_ex2(d, a.md5, nullptr) || !EVP_DigestUpdate(d, number, 8) ||
        !EVP_DigestFinal_ex(d, md5, nullptr) || !EVP_DigestInit_ex2(d, a.sha1, nullptr) ||
        !EVP_DigestUpdate(d, number, 8) || !EVP_DigestFinal_ex(d, sha1, nullptr)) {
        throw std::runtime_error("MD5 or SHA-1 failed");
    }
    // Only the first 16 of SHA-1's 20 bytes take part.
    uint8_t v[16];
    for (int i = 0; i < 16; ++i)
        v[i] = md5[i] ^ sha1[i];
    // The block's value is the HMAC key and DataKey is the message, not the other way round.
    if (!EVP_MAC_init(contexts_->mac, v, sizeof v, nullptr) ||
        !EVP_MAC_update(contexts_->mac, key_.data(), key_.size()) ||
        !EVP_MAC_final(contexts_->mac, out, &length, 64) || length != 64) {
        throw std::runtime_error("HMAC-SHA-512 failed");
    }
    if (cache_) cache_->Store(key_, block, out);
}

bool FileIO::OpenReadWrite(const std::filesystem::path* path, const void* key, size_t keyLength,
                           int64_t blockSize) {
    if (!OpenReadWrite(path, blockSize)) return false;
    SetKey(key, keyLength);
    return true;
}

bool FileIO::OpenReadWrite(const std::filesystem::path* path, int64_t blockSize) {
    // Thrown before Close, so bad arguments leave a file that is already open untouched. Seek
    // divides by the block size, which therefore cannot be 0.
    if (!path || blockSize < 1) throw std::invalid_argument("IO::FileIO invalid args");
    Close();
    blockSize_ = blockSize;
    if (!raw_.OpenAlways(*path)) return false;
    writable_ = true;
    Seek(0, 0);
    return true;
}

bool FileIO::OpenReadOnly(const std::filesystem::path* path, const void* key, size_t keyLength,
                          int64_t blockSize) {
    if (!OpenReadOnly(path, blockSize)) return false;
    SetKey(key, keyLength);
    return true;
}

bool FileIO::OpenReadOnly(const std::filesystem::path* path, int64_t blockSize) {
    if (!path || blockSize < 1) throw std::invalid_argument("IO::FileIO invalid args");
    Close();
    blockSize_ = blockSize;
    if (!raw_.OpenReadOnly(*path)) return false;
    Seek(0, 0);
    return true;
}

void FileIO::Close() {
    // The key, its contexts and the cache survive closing. The opening methods call Close
    // themselves, and this is what lets SetKey come before an open.
    raw_.Close();
    blockOffset_ = 0;
    inBlock_ = 0;
    writable_ = false;
}

bool FileIO::IsOpen() const {
    return raw_.IsOpen();
}
bool FileIO::IsOpened() const {
    return raw_.IsOpen();
}
bool FileIO::IsWritable() const {
    return IsOpen() && writable_;
}

void FileIO::SetKey(const void* key, size_t length) {
    if (!key || length == 0) throw std::invalid_argument("invalid key");
    const auto* bytes = static_cast<const uint8_t*>(key);
    key_.assign(bytes, bytes + length);
    // The contexts do not depend on the key, so a later SetKey reuses them.
    if (!contexts_) contexts_ = std::make_unique<Contexts>(Crypto());
}

void FileIO::CipherBlock(int64_t block, uint8_t* data, size_t length) const {
    if (!contexts_) throw std::runtime_error("no key is set");
    uint8_t key[64];
    BlockKey(block, key);
    static const uint8_t zeros[kDiscarded] = {};
    uint8_t discard[kDiscarded];
    RC4_KEY* c = &contexts_->cipher;
    // The key stream restarts at the block's first byte on each call, so `data` must begin there
    // too. A shorter length simply uses a prefix of the stream.
    RC4_set_key(c, sizeof key, key);
    RC4(c, kDiscarded, zeros, discard);
    if (length > 0) RC4(c, length, data, data);
}

int64_t FileIO::Seek(int64_t offset, int whence) {
    if (!IsOpen() || whence < 0 || whence > 2) return -1;
    int64_t p = offset;
    if (whence == 1) p = Tell() + offset;
    if (whence == 2) p = Size() + offset;
    if (p < 0) return EINVAL;  // before the start: the position stays
    // Offset 2500 with blocks of 1024 gives inBlock_ 452 and blockOffset_ 2048. The raw file is
    // left at the block's start, not at the byte itself.
    inBlock_ = p % blockSize_;
    blockOffset_ = p - inBlock_;
    return raw_.SeekTo(blockOffset_) ? 0 : EINVAL;
}

int64_t FileIO::Tell() const {
    return IsOpen() ? blockOffset_ + inBlock_ : -1;
}

int64_t FileIO::Size() const {
    return IsOpen() ? raw_.Size() : -1;
}

// Reads blocks first .. first+count-1 (the last one `lastBytes` long) into
// `out` and deciphers them.
bool FileIO::ReadBlocks(int64_t first, int64_t count, int64_t lastBytes, uint8_t* out) {
    const int64_t total = (count - 1) * blockSize_ + lastBytes;
    // A short read fails the whole run before anything is deciphered, and the raw position returns
    // to the current block.
    if (!raw_.SeekTo(first * blockSize_) || raw_.ReadBytes(out, total) != total) {
        raw_.SeekTo(blockOffset_);
        return false;
    }
    for (int64_t b = 0; b < count; ++b) {
        const int64_t len = b + 1 == count ? lastBytes : blockSize_;
        CipherBlock(first + b, out + b * blockSize_, static_cast<size_t>(len));
    }
    return true;
}

// Reads and deciphers the `bytes` from `p` on: whole blocks straight into
// `out`, a block only partly wanted through the scratch block. Returns how
// many bytes arrived before the file came up short.
int64_t FileIO::ReadSpan(int64_t p, int64_t bytes, uint8_t* out) {
    const int64_t size = Size();
    int64_t done = 0;
    while (done < bytes) {
        const int64_t block = p / blockSize_, in = p % blockSize_;
        // How many bytes the file has in this block: fewer than blockSize_ only in the last one.
        // Read has already limited the span to the file, so this is above 0.
        const int64_t held = std::min(blockSize_, size - block * blockSize_);
        const int64_t wanted = bytes - done;
        if (in == 0 && wanted >= held) {
            // Full blocks go as one run, a short last block alone. For 3000 bytes from 1000 in a
            // 4000-byte file: 24 through the scratch block, two blocks (2048) directly, then the
            // last 928 directly.
            const int64_t count = held < blockSize_ ? 1 : wanted / blockSize_;
            if (!ReadBlocks(block, count, held, out + done)) break;
            const int64_t got = (count - 1) * blockSize_ + held;
            p += got;
            done += got;
        } else {
            scratch_.resize(static_cast<size_t>(blockSize_));
            if (!ReadBlocks(block, 1, held, scratch_.data())) break;
            const int64_t got = std::min(held - in, wanted);
            std::memcpy(out + done, scratch_.data() + in, static_cast<size_t>(got));
            p += got;
            done += got;
        }
    }
    return done;
}

int64_t FileIO::Read(void* buffer, int64_t elementSize, int64_t count) {
    if (!IsOpen()) return -1;
    // Dividing tests for overflow without multiplying.
    if (elementSize < 1 || count < 1 || elementSize > INT64_MAX / count) return 0;
    const int64_t p = Tell();
    const int64_t size = Size();
    // An element that would reach beyond the end is not read at all; the
    // elements before it are read as one span, block by block.
    const int64_t whole = p < size ? std::min(count, (size - p) / elementSize) : 0;
    if (whole == 0) return 0;
    const int64_t arrived = ReadSpan(p, whole * elementSize, static_cast<uint8_t*>(buffer));
    // Drops a torn element: 10 bytes arriving with elements of 4 count as 8, and the position
    // moves by 8.
    const int64_t total = arrived / elementSize * elementSize;
    Seek(p + total, 0);
    return total;
}

int64_t FileIO::Write(const void* buffer, int64_t elementSize, int64_t count) {
    if (!IsWritable()) return -1;
    if (elementSize < 1 || count < 1 || elementSize > INT64_MAX / count) return 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int64_t total = 0;
    std::vector<uint8_t> blocks;
    // Each element is its own read, merge and write, so a failure leaves the earlier elements
    // stored and counted.
    for (int64_t i = 0; i < count; ++i) {
        const int64_t p = Tell();
        const int64_t size = Size();
        const int64_t first = blockOffset_ / blockSize_;
        // Rounds the end up to a block: 100 bytes at 1000 touch blocks 0 and 1, as (1100 + 1023) /
        // 1024 - 1 is 1.
        const int64_t last = (p + elementSize + blockSize_ - 1) / blockSize_ - 1;
        const int64_t start = first * blockSize_;
        // The plain bytes of the blocks touched: what the file holds, zeros past its end.
        const int64_t held = std::clamp<int64_t>(size - start, 0, (last - first + 1) * blockSize_);
        // Covers the held bytes as well as the new ones, so what follows the element in its last
        // block is kept. In that example a 1050-byte file gives 1100 bytes, a 5000-byte file 2048.
        blocks.assign(static_cast<size_t>(std::max(held, p + elementSize - start)), 0);
        if (held > 0) {
            const int64_t heldBlocks = (held + blockSize_ - 1) / blockSize_;
            const int64_t heldLast = held - (heldBlocks - 1) * blockSize_;
            if (!ReadBlocks(first, heldBlocks, heldLast, blocks.data())) break;
        }
        std::memcpy(blocks.data() + (p - start), in + i * elementSize,
                    static_cast<size_t>(elementSize));
        // Bytes that did not change encipher to what they were, because the key stream depends
        // only on the block and the key.
        for (int64_t at = 0; at < static_cast<int64_t>(blocks.size()); at += blockSize_) {
            const int64_t len = std::min<int64_t>(blockSize_, blocks.size() - at);
            CipherBlock(first + at / blockSize_, blocks.data() + at, static_cast<size_t>(len));
        }
        if (!raw_.SeekTo(start) ||
            raw_.WriteBytes(blocks.data(), static_cast<int64_t>(blocks.size())) !=
                static_cast<int64_t>(blocks.size())) {
            raw_.SeekTo(blockOffset_);
            break;
        }
        Seek(p + elementSize, 0);
        total += elementSize;
    }
    return total;
}

bool FileIO::SetSize(int64_t size) {
    if (!IsWritable() || size < 0) return false;
    const int64_t old = Size();
    const int64_t keep = Tell();
    if (size <= old) {
        // A shorter stream-enciphered block is still the same prefix.
        const bool ok = raw_.SeekTo(size) && raw_.SetEndOfFile();
        Seek(std::min(keep, size), 0);
        return ok;
    }
    // Growth goes through Write from the old end, so the added bytes are enciphered zeros and read
    // back as zeros; it therefore needs a key.
    Seek(old, 0);
    const std::vector<uint8_t> zeros(static_cast<size_t>(std::min<int64_t>(size - old, 1 << 20)),
                                     0);
    for (int64_t at = old; at < size;) {
        // Pieces of at most 1 MiB bound the memory used: growing by 2.5 MiB writes 1, 1 and 0.5.
        // Each piece is one element, so Write returns all of it or 0.
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(zeros.size()), size - at);
        if (Write(zeros.data(), n, 1) != n) return false;
        at += n;
    }
    Seek(keep, 0);
    return true;
}

}  // namespace IO
