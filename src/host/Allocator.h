#pragma once
// How the program asks the C library to manage memory.

namespace tolv {

// Large buffers (a picture's pixels, an archive entry's bytes) are taken from
// the heap and kept there when freed, rather than mapped afresh each time:
// loading one background after another then costs no page faults.
void KeepLargeBuffers();

}  // namespace tolv
