#pragma once
// Readers for the first argument of value commands (%n, $n or ?n[...]) and
// the stores that follow them.
#include <cstdint>
#include <string>

#include "engine/script/Lexer.h"

namespace tolv {

class Engine;

struct Destination {
    enum class Kind { Numeric, String, Array } kind = Kind::Numeric;
    int number = 0;
    ArrayRef array;
};

enum DestinationKinds { kNumericVar = 1, kStringVar = 2, kArrayVar = 4 };

// Reads a destination of one of the `allowed` kinds; anything else is reported
// with `message` under `title`. With `numberIsExpression` the number after
// "%" or "$" is a whole expression rather than a term.
Destination ReadDestination(Engine& e, int allowed, const std::string& message,
                            const char* title = "構文エラー", bool numberIsExpression = false);
int ReadNumericDestination(Engine& e, const std::string& message, bool numberIsExpression = false);
int ReadStringDestination(Engine& e, const std::string& message, bool numberIsExpression = false);

// A store into a numeric variable followed by the variable limits.
void StoreNumeric(Engine& e, int n, int32_t value);
// A position far off the screen, held where sums with sizes and pitches
// cannot overflow (nothing is drawn there either way).
inline int32_t OnPlane(int64_t v) {
    constexpr int64_t kReach = int64_t{1} << 24;
    return static_cast<int32_t>(v < -kReach ? -kReach : v > kReach ? kReach : v);
}
// The largest character or line pitch a window takes (its size and spacing).
constexpr int64_t kMaxPitch = 1 << 16;
// A numeric argument followed by its comma.
int32_t ReadNumberThenComma(Engine& e);
// #rrggbb written as it is, or a string expression giving it, as 0xRRGGBB;
// `message` (title "エラー") when it does not start with "#".
int ReadColourArgument(Engine& e, const char* message);
// A store into a string variable; longer than 2047 bytes is a script error.
void StoreString(Engine& e, int n, std::string value);

}  // namespace tolv
