/*
 * Finds one value by reading the whole file and walking its lines, remembering whether the latest
 * section header matched. The first matching key in a matching section ends the search, even if
 * that section appears more than once.
 */
#include "script/Profile.h"

#include <sstream>

#include "core/Ascii.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

// The "\r" is taken off too, since getline leaves it on lines that end in CR LF.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string ReadProfileString(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, size_t limit) {
    auto text = ReadWholeFile(file);
    // A limit of 0 must stop here, or limit - 1 below would wrap to a huge size.
    if (!text || limit == 0) return "";
    std::istringstream lines(*text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // A header without "]" matches no section, so the keys under it are skipped.
            inSection = close != std::string::npos &&
                        EqualsIgnoringCase(Trim(t.substr(1, close - 1)), section);
            continue;
        }
        const size_t eq = t.find('=');
        if (!inSection || eq == std::string::npos ||
            !EqualsIgnoringCase(Trim(t.substr(0, eq)), key))
            continue;
        std::string value = Trim(t.substr(eq + 1));
        // Two bytes are needed so that a lone quote is not taken as a pair. Blanks inside the
        // quotes stay, as trimming came first.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        if (value.size() > limit - 1) value.resize(limit - 1);
        // The value is a C string: it ends at a zero byte.
        return value.substr(0, value.find('\0'));
    }
    return "";
}

}  // namespace tolv
