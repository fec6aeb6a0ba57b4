#pragma once
// printf-style formatting of a UTF-8 message; the compiler checks the
// arguments against the format.
#include <string>

namespace tolv {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tolv
