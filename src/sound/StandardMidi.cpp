/*
 * Takes the bytes apart in one forward pass and rebuilds a smaller file from them.
 * StandardMidiForSynth checks the header, then steps from chunk to chunk by the declared lengths;
 * TrackEnd walks the events of each "MTrk" chunk and tells where to cut it. Nothing is repaired:
 * the first fault ends the pass with no result and a reason in `why`.
 */
#include "sound/StandardMidi.h"

#include <cstdint>

namespace tolv {
namespace {

// No bounds check here: the caller makes sure that four bytes lie at `at`. Going through uint8_t
// keeps a byte of 0x80 or more from being sign-extended over the higher bytes.
uint32_t Be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

std::string Be32Bytes(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A variable-length number inside [at, end); false when it runs out.
bool ReadVar(const std::string& b, size_t& at, size_t end, uint32_t& value) {
    value = 0;
    // Seven bits a byte, high bit meaning more to come: 0x81 0x48 gives 1 << 7 | 0x48 = 200. A
    // fourth byte that still has its high bit set is refused.
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const auto c = static_cast<uint8_t>(b[at++]);
        value = value << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

// Where the track's end-of-track event ends, when every event before it
// stays inside [at, end) with data bytes below 0x80; none otherwise.
std::optional<size_t> TrackEnd(const std::string& b, size_t at, size_t end) {
    int running = 0;
    while (at < end) {
        uint32_t delta = 0, length = 0;
        if (!ReadVar(b, at, end, delta) || at >= end) return std::nullopt;
        int status = static_cast<uint8_t>(b[at]);
        if (status & 0x80) {
            ++at;
        } else if (running) {
            // `at` stays put, so this byte is counted again below as the first data byte.
            status = running;  // running status: the byte is data
        } else {
            return std::nullopt;
        }
        if (status == 0xFF) {
            if (at >= end) return std::nullopt;
            const int type = static_cast<uint8_t>(b[at++]);
            // Comparing with what is left, not adding to `at` first, keeps a huge length from
            // wrapping past the check.
            if (!ReadVar(b, at, end, length) || length > end - at) return std::nullopt;
            at += length;
            if (type == 0x2F) return at;
        } else if (status == 0xF0 || status == 0xF7) {
            if (!ReadVar(b, at, end, length) || length > end - at) return std::nullopt;
            at += length;
        } else if (status >= 0x80 && status < 0xF0) {
            running = status;
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
            // channel messages two.
            const size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (data > end - at) return std::nullopt;
            for (size_t i = 0; i < data; ++i)
                if (static_cast<uint8_t>(b[at + i]) & 0x80) return std::nullopt;
            at += data;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> StandardMidiForSynth(const std::string& b, std::string& why) {
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0 || Be32(b, 4) != 6) {
        why = "no \"MThd\" header";
        return std::nullopt;
    }
    const int tracks = static_cast<uint8_t>(b[10]) << 8 | static_cast<uint8_t>(b[11]);
    const int division = static_cast<uint8_t>(b[12]) << 8 | static_cast<uint8_t>(b[13]);
    if (tracks == 0 || division == 0 || (division & 0x8000)) {
        why = "a header that lies";
        return std::nullopt;
    }
    std::string kept = b.substr(0, 14);
    size_t at = 14;
    for (int found = 0; found < tracks;) {
        // The order matters: once eight bytes are known to be there, Be32 stays inside the string
        // and the subtraction cannot go below zero.
        if (at + 8 > b.size() || Be32(b, at + 4) > b.size() - (at + 8)) {
            why = "a track missing or cut short";
            return std::nullopt;
        }
        const size_t end = at + 8 + Be32(b, at + 4);
        if (b.compare(at, 4, "MTrk") == 0) {
            const auto trackEnd = TrackEnd(b, at + 8, end);
            if (!trackEnd) {
                why = "a track that is not well formed";
                return std::nullopt;
            }
            // The length is written anew: a track declared as 20 bytes whose end-of-track event
            // ends after 12 is kept with length 12.
            kept += "MTrk" + Be32Bytes(static_cast<uint32_t>(*trackEnd - (at + 8)));
            kept.append(b, at + 8, *trackEnd - (at + 8));
            // Other chunks do not count, so the track count in the copied header matches the
            // tracks kept.
            ++found;
        }
        at = end;
    }
    return kept;
}

}  // namespace tolv
