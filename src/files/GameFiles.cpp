#include "files/GameFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "text/ShiftJis.h"

namespace fs = std::filesystem;

namespace tolv {
namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The entry of `dir` whose name equals `part` without regard to case.
std::optional<fs::path> MatchInFolder(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    fs::path exact = dir / part;
    if (fs::exists(exact, ec)) return exact;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameNameIgnoringCase(it->path().filename().string(), part)) return it->path();
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> FindGameFile(const fs::path& folder, std::string_view sjisName) {
    const std::string name = SjisToUtf8(sjisName);
    fs::path at = folder;
    bool named = false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        auto next = MatchInFolder(at, part);
        if (!next) return std::nullopt;
        at = *next;
        named = true;
    }
    if (!named) return std::nullopt;
    return at;
}

fs::path GamePathForWriting(const fs::path& folder, std::string_view sjisName) {
    if (auto existing = FindGameFile(folder, sjisName)) return *existing;
    const std::string name = SjisToUtf8(sjisName);
    fs::path at = folder;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        auto next = MatchInFolder(at, part);
        at = next ? *next : at / part;
    }
    return at;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

}  // namespace tolv
