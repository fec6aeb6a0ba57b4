// The vector lines for SSE2, which every x86-64 processor has (and for any
// other processor, with whatever vectors the compiler targets there).
#define PIXEL_LINES_NAMESPACE sse2
#define PIXEL_LINES_NAME "sse2"
#include "graphics/PixelLinesVector.inc"
