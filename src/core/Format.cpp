/*
 * Measures the text with one vsnprintf pass, then writes it with a second, which needs its own
 * copy of the arguments.
 */
#include "core/Format.h"

#include <cstdarg>
#include <cstdio>

namespace tolv {

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::vsnprintf(s.data(), s.size() + 1, fmt, again);
    va_end(again);
    return s;
}

}  // namespace tolv
