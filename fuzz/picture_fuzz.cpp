// Any bytes as a JPEG, PNG, BMP or SPB picture in memory, as a picture
// plug-in's result, and as an image tag: a picture, a refusal or a tag error; never a crash, a read
// past the input or an unbounded allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/Surface.h"
#include "engine/graphics/ImageTag.h"
#include "files/Codecs.h"
#include "graphics/ImageDecoders.h"
#include "graphics/PluginPicture.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Surface s;
    bool alpha = false;
    switch (data[0] % 6) {
        case 0:
            DecodeJpeg(bytes, s);
            break;
        case 1:
            DecodePng(bytes, s, 1 + data[0] / 5 % 4, alpha);
            break;
        case 2:
            s.LoadBmpBytes(bytes);
            break;
        case 3: {
            // SPB pictures of 4,096 pixels at most, so that a run stays quick.
            auto at = [&](size_t i) {
                return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0xFF;
            };
            if (int64_t{at(0) << 8 | at(1)} * (at(2) << 8 | at(3)) <= 4096) SpbDecode(bytes, s);
            break;
        }
        case 4: {
            // A picture plug-in's result: two blocks of any sizes (the first
            // two bytes choose where the input is cut), each held in an
            // allocation of exactly its size so that a read past one is seen.
            if (bytes.size() < 2) break;
            const std::string_view rest = bytes.substr(2);
            const size_t split =
                (static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1])) %
                (rest.size() + 1);
            const std::unique_ptr<char[]> info(new char[split]);
            const std::unique_ptr<char[]> pixels(new char[rest.size() - split]);
            std::memcpy(info.get(), rest.data(), split);
            std::memcpy(pixels.get(), rest.data() + split, rest.size() - split);
            SurfaceFromPluginPicture(std::string_view(info.get(), split),
                                     std::string_view(pixels.get(), rest.size() - split), s);
            break;
        }
        default: {
            ImageTag tag;
            ParseImageTag(bytes, tag);
        }
    }
    return 0;
}
