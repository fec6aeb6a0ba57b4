// Any bytes given to the archive decoders end in a picture, a refusal or
// some bytes: never a crash, a read past the input or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Surface.h"
#include "files/Codecs.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    // The first four bytes choose the decoder and the unpacked length.
    const uint32_t unpacked = (uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3]);
    if (data[0] & 1) {
        // Pictures of 4,096 pixels at most, so that a run stays quick.
        auto at = [&](size_t i) {
            return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0xFF;
        };
        const int w = at(0) << 8 | at(1), h = at(2) << 8 | at(3);  // missing bytes read as ones
        if (int64_t{w} * h > 4096) return 0;
        Surface s;
        if (SpbDecode(bytes, s)) {
            // What the encoder packs, the decoder gives back exactly.
            Surface back;
            if (!SpbDecode(SpbEncode(s), back) || back.pixels != s.pixels) __builtin_trap();
        }
    } else {
        const std::string out = LzssDecode(bytes, unpacked);
        if (out.size() > unpacked) __builtin_trap();
        // What the encoder packs, the decoder gives back exactly.
        if (LzssDecode(LzssEncode(bytes), bytes.size()) != bytes) __builtin_trap();
    }
    return 0;
}
