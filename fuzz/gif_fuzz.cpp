// Any bytes as a GIF file (convgif): the first frame or a refusal; never a
// crash, a read past the input, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Surface.h"
#include "graphics/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolv::Surface s;
    tolv::DecodeGif(std::string_view(reinterpret_cast<const char*>(data), size), s, 1024, 1024);
    return 0;
}
