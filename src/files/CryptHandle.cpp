/*
 * Chooses the data key and offers C-style read, getc, seek and close over an enciphered file.
 * Byte-wise reads take from the handle's buffer, which leaves the file's own position ahead of the
 * reader, so bulk reads and seeks call DropBuffer first to bring the two back together. Each
 * handle from CryptOpen is a heap object that CryptClose has to free.
 */
#include "files/CryptHandle.h"

#include <algorithm>
#include <cstdlib>

namespace tolv {

#ifndef TOLVARINE_DATA_KEY
#define TOLVARINE_DATA_KEY "Tolvarine-Data/7f3c9a2e51b84d06e9a1c5f2873b0d4e6a19c8f7325be04dc"
#endif

bool IsValidDataKey(std::string_view key) {
    if (key.size() != 64) return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string DefaultDataKey() {
    return TOLVARINE_DATA_KEY;
}

std::string DataKeyFromEnvironment(std::string& error) {
    error.clear();
    const char* env = std::getenv("TOLVARINE_DATA_KEY");
    if (!env || !*env) return DefaultDataKey();
    if (!IsValidDataKey(env)) {
        error = "TOLVARINE_DATA_KEY must be 64 printable ASCII characters; using the built-in key";
        return DefaultDataKey();
    }
    return env;
}

static_assert(sizeof(TOLVARINE_DATA_KEY) == 65, "the data key is 64 characters");

CryptHandle* CryptOpen(const std::filesystem::path& path, const char* mode,
                       std::string_view dataKey, IO::BlockKeyCache* cache) {
    auto* h = new CryptHandle;
    h->file.UseBlockKeyCache(cache);
    if (h->file.OpenReadOnly(&path, dataKey.data(), dataKey.size(), 1024)) h->size = h->file.Size();
    return h;
}

// Puts the file back at the position the reader has reached and empties the
// getc buffer, so that reads and seeks after CryptGetc see the same position.
static void DropBuffer(CryptHandle* h) {
    if (h->position < 0) return;
    // A refill at 2048 leaves the file at 3072; once 10 bytes are taken, 10 - 1024 moves it back
    // to 2058.
    h->file.Seek(h->position - h->valid, 1);
    h->position = -1;
    h->valid = 0;
}

int64_t CryptRead(void* buffer, int64_t elementSize, int64_t count, CryptHandle* h) {
    DropBuffer(h);
    return h->file.Read(buffer, elementSize, count);
}

int CryptGetcRefill(CryptHandle* h) {
    // On a handle that did not open, Tell gives -1 and size is 0, so this comes to 1; the IsOpen
    // test is what ends the call.
    const int64_t remaining = h->size - h->file.Tell();
    if (!h->file.IsOpen() || remaining <= 0) return -1;
    const int fill = static_cast<int>(std::min<int64_t>(1024, remaining));
    if (h->file.Read(h->buffer, fill, 1) != fill) return -1;
    h->position = 0;
    h->valid = fill;
    return CryptGetc(h);
}

int64_t CryptSeek(CryptHandle* h, int64_t offset, int whence) {
    DropBuffer(h);
    return h->file.Seek(offset, whence);
}

int CryptClose(CryptHandle* h) {
    delete h;
    return 0;
}

}  // namespace tolv
