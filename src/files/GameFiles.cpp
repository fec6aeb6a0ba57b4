/*
 * Turns a Shift-JIS name into a path where the file system may tell upper from lower case. Finding
 * and writing share WalkName, which converts the name and has MatchInFolder settle each part; they
 * differ only in what a missing part does. PathForWriting and PathForReading build on both to
 * choose between write folder and game folder. StaysInGameFolder judges the name's text alone, and
 * nothing else here calls it.
 */
#include "files/GameFiles.h"

#include <system_error>

#include "core/Ascii.h"
#include "core/ShiftJis.h"

namespace fs = std::filesystem;

namespace tolv {
namespace {

// The entry of `dir` whose name equals `part` without regard to case.
std::optional<fs::path> MatchInFolder(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    fs::path exact = dir / part;
    // An exact match wins and spares the scan; otherwise the first entry that matches is taken,
    // and the iterator gives entries in no set order.
    if (fs::exists(exact, ec)) return exact;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsIgnoringCase(it->path().filename().string(), part)) return it->path();
    }
    return std::nullopt;
}

// Walks a name part by part from `folder`, matching each part without regard
// to case. A part that does not exist ends the walk (nullopt) unless
// `missingOk`, which keeps it as written.
std::optional<fs::path> WalkName(const fs::path& folder, std::string_view sjisName,
                                 bool missingOk) {
    const std::string name = SjisToUtf8(sjisName);
    fs::path at = folder;
    bool named = false;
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
        // Below a missing part there is nothing to match, so with missingOk the rest of the name
        // is kept as written too.
        auto next = MatchInFolder(at, part);
        if (!next && !missingOk) return std::nullopt;
        at = next ? *next : at / part;
        named = true;
    }
    // An empty name, or one made only of separators, "." and "..", names nothing;
    // GamePathForWriting then falls back to the folder itself.
    if (!named) return std::nullopt;
    return at;
}

}  // namespace

std::optional<fs::path> FindGameFile(const fs::path& folder, std::string_view sjisName) {
    return WalkName(folder, sjisName, false);
}

bool StaysInGameFolder(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // A drive: "c:".
    const auto first = static_cast<unsigned char>(name[0]);
    // Setting bit 0x20 folds the case: 'C' (0x43) becomes 'c' (0x63).
    if (name.size() >= 2 && name[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

fs::path GamePathForWriting(const fs::path& folder, std::string_view sjisName) {
    return WalkName(folder, sjisName, true).value_or(folder);
}

fs::path PathForWriting(const WriteFolder& w, std::string_view sjisName) {
    std::error_code ec;
    if (w.perUser && !fs::is_directory(w.path, ec)) {
        fs::create_directories(w.path, ec);
        fs::permissions(w.path, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    fs::path path = GamePathForWriting(w.path, sjisName);
    // Made after the walk, so that an existing folder differing only in case is reused. Errors are
    // dropped here: the path is returned even if no folder could be made.
    if (w.perUser) fs::create_directories(path.parent_path(), ec);
    return path;
}

fs::path PathForReading(const WriteFolder& w, const fs::path& gameFolder,
                        std::string_view sjisName) {
    if (auto written = FindGameFile(w.path, sjisName)) return *written;
    if (w.perUser) {
        if (auto shipped = FindGameFile(gameFolder, sjisName)) return *shipped;
    }
    return GamePathForWriting(w.path, sjisName);
}

}  // namespace tolv
