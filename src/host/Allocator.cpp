/*
 * Asks the C library, process-wide, for higher mmap and trim thresholds.
 */
#include "host/Allocator.h"

#include <malloc.h>

namespace tolv {

void KeepLargeBuffers() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace tolv
