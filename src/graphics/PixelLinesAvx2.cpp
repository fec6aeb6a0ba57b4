// The vector lines for AVX2; this file alone is compiled with -mavx2 and is
// only called where the processor says it has it.
#define PIXEL_LINES_NAMESPACE avx2
#define PIXEL_LINES_NAME "avx2"
#include "graphics/PixelLinesVector.inc"
