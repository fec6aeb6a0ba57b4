/*
 * Picks the line routines for the running processor once and hands out that same table afterwards.
 */
#include "graphics/PixelLines.h"

namespace tolv {
namespace sse2 {
extern const PixelLineRules kLines;
}
#if defined(__x86_64__)
namespace avx2 {
extern const PixelLineRules kLines;
}
#endif

// Widest instruction set first, since PixelLines takes entry 0; entries past the returned count
// stay unset.
int PixelLineChoices(const PixelLineRules* out[3]) {
    int n = 0;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) out[n++] = &avx2::kLines;
#endif
    out[n++] = &sse2::kLines;
    out[n++] = &ScalarPixelLines();
    return n;
}

const PixelLineRules& PixelLines() {
    static const PixelLineRules& best = []() -> const PixelLineRules& {
        const PixelLineRules* choices[3];
        PixelLineChoices(choices);
        return *choices[0];
    }();
    return best;
}

}  // namespace tolv
