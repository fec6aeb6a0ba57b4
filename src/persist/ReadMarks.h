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
        // Offsets from 8 x (length / 8) on have no bit.
        bits.assign(static_cast<size_t>(scriptLength) / 8, 0);
    }
    // Whether the statement at `pos` was run before (an offset past the bits reads as unread).
    bool IsRead(int32_t pos) const {
        const size_t i = static_cast<size_t>(pos) / 8;
        return i < bits.size() && (bits[i] & (1u << (pos % 8)));
    }
    void Mark(int32_t pos) {
        const size_t i = static_cast<size_t>(pos) / 8;
        if (i < bits.size()) bits[i] |= static_cast<uint8_t>(1u << (pos % 8));
    }
};

}  // namespace tolv
