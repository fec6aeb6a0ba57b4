#pragma once
// The one stack of return positions and loop frames shared by gosub, for,
// user-defined commands and the text routines. A loop frame's top entry is a
// negated body position, a return frame's a position.
#include <array>
#include <cstdint>

namespace tolv {

struct CallStack {
    static constexpr int kCapacity = 1000;
    std::array<int32_t, kCapacity> entries{};
    int count = 0;

    bool Empty() const { return count == 0; }
    bool Full() const { return count >= kCapacity; }
    int32_t Top() const { return entries[count - 1]; }
    int32_t& TopRef() { return entries[count - 1]; }
    // Callers check the limit with their own message first; Push never writes
    // past the end.
    bool Push(int32_t v) {
        if (Full()) return false;
        entries[count++] = v;
        return true;
    }
    int32_t Pop() { return entries[--count]; }
    void Drop(int n) { count = n > count ? 0 : count - n; }
    void Clear() { count = 0; }
    // Return frames (gosub and the like), loop frames passed over; a loop
    // frame is four entries, the top one a negated body position.
    int ReturnFrames() const {
        int frames = 0;
        for (int i = count; i > 0;) {
            if (entries[i - 1] <= 0 && i >= 4) {
                i -= 4;
            } else {
                ++frames;
                --i;
            }
        }
        return frames;
    }
};

}  // namespace tolv
