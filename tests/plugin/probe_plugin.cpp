// A plug-in for the tests: one entry point of its own, and a use of libm, so
// that a name from a library it links can be asked for; and entry points
// that throw C++ exceptions, as a careless plug-in's might.
#include <cmath>
#include <stdexcept>

extern "C" __attribute__((visibility("default"))) int Probe(double x) {
    return static_cast<int>(std::lround(std::cos(x) * 42));
}

extern "C" __attribute__((visibility("default"))) int TolvPlugInMain(void*, void*, const char*,
                                                                     int*, char*) {
    throw std::runtime_error("a one-shot plug-in that throws");
}

extern "C" __attribute__((visibility("default"))) int Timer() {
    throw 42;
}
