#pragma once
// libsndfile reading a file that is already in memory (the engine reads
// files itself: loose, out of archives, or rebuilt).
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tolv {

struct SndfileMemory {
    std::string_view bytes;
    sf_count_t at = 0;

    // Opens the bytes for reading; they must outlive the handle.
    SNDFILE* Open(SF_INFO& info) {
        static SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
        at = 0;
        return sf_open_virtual(&io, SFM_READ, &info, this);
    }

  private:
    static SndfileMemory& Of(void* user) { return *static_cast<SndfileMemory*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        SndfileMemory& m = Of(user);
        const auto size = static_cast<sf_count_t>(m.bytes.size());
        const sf_count_t to = whence == SEEK_SET   ? offset
                              : whence == SEEK_CUR ? m.at + offset
                                                   : size + offset;
        m.at = std::clamp<sf_count_t>(to, 0, size);
        return m.at;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        SndfileMemory& m = Of(user);
        const sf_count_t n =
            std::clamp<sf_count_t>(static_cast<sf_count_t>(m.bytes.size()) - m.at, 0, count);
        std::memcpy(out, m.bytes.data() + m.at, static_cast<size_t>(n));
        m.at += n;
        return n;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Of(user).at; }
};

}  // namespace tolv
