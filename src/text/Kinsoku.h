#pragma once
// The Japanese line-breaking rule: characters that may not begin a line and
// characters that may not end one, and how many characters must move to the
// next line with the one that would otherwise start it.
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

struct Kinsoku {
    bool on = true;
    std::string lineStart;  // two-byte characters (Shift-JIS) that may not begin a line
    std::string lineEnd;    // ... that may not end one

    // The standard tables.
    Kinsoku();
    // The count m for the two-byte characters ahead (each two bytes): from
    // the first, while two more are available, a character that may not end
    // a line, or is followed by one that may not begin a line, counts.
    int Count(const std::vector<std::string_view>& ahead) const;
};

// Whether a table of two-byte characters holds `c` (two bytes).
bool TableHolds(const std::string& table, std::string_view c);

// The two-byte characters among the next 128 characters of `text` from
// `pos`, stopping at a NUL, a line feed or "\".
std::vector<std::string_view> TwoByteCharactersAhead(std::string_view text, size_t pos);

}  // namespace tolv
