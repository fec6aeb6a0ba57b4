// A plug-in for the tests: one entry point of its own, and a use of libm, so
// that a name from a library it links can be asked for.
#include <cmath>

extern "C" __attribute__((visibility("default"))) int Probe(double x) {
    return static_cast<int>(std::lround(std::cos(x) * 42));
}
