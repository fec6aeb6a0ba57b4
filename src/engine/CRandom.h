#pragma once
// The C library's classic generator: values 0 to 32767, seeded like srand.
#include <cstdint>

namespace tolv {

struct CRandom {
    uint32_t state = 1;
    void Seed(uint32_t seed) { state = seed; }
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

}  // namespace tolv
