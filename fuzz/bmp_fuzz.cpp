// Any bytes read as a BMP give a picture or a clear failure; a picture that
// loads can be drawn in every mode without a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Surface.h"
#include "graphics/DrawPicture.h"

using namespace tolv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Surface s;
    if (s.LoadBmpBytes(std::string_view(reinterpret_cast<const char*>(data), size)) !=
        BmpError::None) {
        return 0;
    }
    if (static_cast<size_t>(s.width) * s.height > (1u << 20)) return 0;  // keep runs fast
    Surface target;
    target.Create(64, 48);
    const TransparencyMode modes[] = {TransparencyMode::LeftUp, TransparencyMode::Alpha,
                                      TransparencyMode::ColourKey, TransparencyMode::Copy,
                                      TransparencyMode::RightUp};
    for (TransparencyMode mode : modes) {
        s.mode = mode;
        s.alpha = size % 2 ? -1 : 128;
        s.cellCount = 1 + static_cast<int>(size % 3);
        s.currentCell = static_cast<int>(size % 5);
        DrawPicture(s, target, nullptr, -3, -2, 64, 48);
    }
    return 0;
}
