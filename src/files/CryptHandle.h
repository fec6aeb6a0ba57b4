#pragma once
// The handle the engine reads enciphered files through (archives,
// tolvarn.dat, SPB pictures): an IO::FileIO opened read-only with the game's
// DataKey in blocks of 1024, and a 1024-byte buffer for byte-by-byte
// decoders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/FileIO.h"

namespace tolv {

// The key every enciphered file of a game is made with: 64 printable ASCII
// characters. The build sets the default; TOLVARINE_DATA_KEY in the
// environment overrides it for games packed with another key.
std::string DefaultDataKey();
// The key in force: the environment's override when it is valid, else the default.
// `error` explains an override that was refused.
std::string DataKeyFromEnvironment(std::string& error);
bool IsValidDataKey(std::string_view key);

struct CryptHandle {
    IO::FileIO file;
    uint8_t buffer[1024];
    int position = -1;  // in the buffer; -1 = empty
    int valid = 0;      // bytes in the buffer
    int64_t size = 0;   // the file's size when opened; 0 if it did not open
};

// Opens read-only whatever `mode` says. A missing file gives a handle whose
// reads return -1.
CryptHandle* CryptOpen(const std::filesystem::path& path, const char* mode,
                       std::string_view dataKey, IO::BlockKeyCache* cache = nullptr);
int64_t CryptRead(void* buffer, int64_t elementSize, int64_t count, CryptHandle* handle);
// Refills the buffer and returns its first byte, or -1 at the end.
int CryptGetcRefill(CryptHandle* handle);
// The next byte 0-255, or -1 at the end of the file.
inline int CryptGetc(CryptHandle* h) {
    if (h->position < 0) return CryptGetcRefill(h);
    const int c = h->buffer[h->position++];
    if (h->position == h->valid) {
        h->position = -1;
        h->valid = 0;
    }
    return c;
}
int64_t CryptSeek(CryptHandle* handle, int64_t offset, int whence);
int CryptClose(CryptHandle* handle);

}  // namespace tolv
