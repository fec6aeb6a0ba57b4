/*
 * Counts the characters a line break must carry along, testing neighbours against two Shift-JIS
 * tables. The characters ahead are views into the caller's text, which must outlive them.
 */
#include "text/Kinsoku.h"

#include "core/ShiftJis.h"

namespace tolv {

bool TableHolds(const std::string& table, std::string_view c) {
    const char first = c[0], second = c[1];
    const char* t = table.data();
    // Steps by whole characters, so a match cannot straddle two of them.
    for (size_t i = 0; i + 1 < table.size(); i += 2) {
        if (t[i] == first && t[i + 1] == second) return true;
    }
    return false;
}

Kinsoku::Kinsoku()
    : lineStart(Utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』")),
      lineEnd(Utf8ToSjis("（［｛「『")) {}

int Kinsoku::Count(const std::vector<std::string_view>& ahead) const {
    if (!on) return 0;
    int m = 0;
    // For 「あ。い the 「 counts as a lineEnd character and あ because 。 follows; 。 stops the loop,
    // giving 2.
    for (size_t i = 0; i + 1 < ahead.size(); ++i) {
        if (!TableHolds(lineEnd, ahead[i]) && !TableHolds(lineStart, ahead[i + 1])) break;
        ++m;
    }
    return m;
}

std::vector<std::string_view> TwoByteCharactersAhead(std::string_view text, size_t pos) {
    std::vector<std::string_view> out;
    for (int n = 0; n < 128 && pos < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c == 0 || c == '\n' || c == '\\') break;
        if (IsLeadByte(c) && pos + 1 < text.size()) {
            out.push_back(text.substr(pos, 2));
            pos += 2;
        } else {
            ++pos;
        }
    }
    return out;
}

}  // namespace tolv
