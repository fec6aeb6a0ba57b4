#pragma once
// One bit per byte offset of the script: set once the statement there was run.
// Present only when the script asks for it.
#include <cstdint>
#include <vector>

namespace tolv {

struct ReadMarks {
    bool present = false;
    std::vector<uint8_t> bits;

    void Create(int32_t scriptLength) {
        present = true;
        bits.assign(static_cast<size_t>(scriptLength) / 8 + 1, 0);
    }
};

}  // namespace tolv
