#include "engine/script/ScriptLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/Ascii.h"
#include "engine/Engine.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

constexpr int kFileCount = 100;

// The whole script stays well below 2 GiB: offsets into it are 32-bit, and
// each file gains a line feed.
constexpr uint64_t kMaxScriptBytes = INT32_MAX - 256;

// Text as Windows reads a text file: CR LF becomes LF. Done in place on the
// bytes of `text` from `start` on, so the script is held only once.
void DropCarriageReturns(std::string& text, size_t start) {
    size_t to = start;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[to++] = text[i];
    }
    text.resize(to);
}

// The numbered files of a folder: "k.txt", else "0k.txt" (the two names the
// error box can show), matched without regard to case. The folder is listed
// once, not searched again for each of the two hundred names.
std::array<std::optional<std::filesystem::path>, kFileCount> FindNumberedFiles(
    const std::filesystem::path& folder) {
    std::array<std::optional<std::filesystem::path>, kFileCount> plain, padded;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = AsciiLower(it->path().filename().string());
        if (name.size() < 5 || name.size() > 7 || name.compare(name.size() - 4, 4, ".txt") != 0) {
            continue;
        }
        const std::string digits = name.substr(0, name.size() - 4);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const int k = std::stoi(digits);
        if (k >= kFileCount) continue;
        const bool isPlain = digits == std::to_string(k);
        const bool isPadded = digits == "0" + std::to_string(k);
        auto& slot = isPlain ? plain[k] : padded[k];
        // An exact name wins over one that differs only in case.
        if ((isPlain || isPadded) && (!slot || it->path().filename() == digits + ".txt")) {
            slot = it->path();
        }
    }
    for (int k = 0; k < kFileCount; ++k) {
        if (!plain[k]) plain[k] = padded[k];
    }
    return plain;
}

// Reads "tolvarn.dat" through the file layer and takes the mask off.
void LoadDat(Engine& e, const std::filesystem::path& path) {
    Script& s = e.defs.script;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const char* unreadable = "tolvarn.datを読み込めません。";
    if (ec || size > static_cast<uintmax_t>(INT32_MAX - 2)) {
        ThrowScriptFault("スクリプトエラー", unreadable);
    }
    const int32_t n = static_cast<int32_t>(size);
    std::string text;
    text.reserve(static_cast<size_t>(n) + 2);  // room for the line feed and NUL added below
    text.resize(static_cast<size_t>(n));
    int64_t got = 0;
    try {
        const std::unique_ptr<CryptHandle, int (*)(CryptHandle*)> h(
            CryptOpen(path, "rb", e.dataKey, &e.blockKeys), CryptClose);
        got = n == 0 ? 0 : CryptRead(text.data(), n, 1, h.get());
    } catch (const std::exception& ex) {
        ThrowScriptFault("スクリプトエラー", ex.what());
    }
    // The file vanished, shrank or could not be read since its size was taken.
    if (got != n) ThrowScriptFault("スクリプトエラー", unreadable);
    for (char& c : text)
        c = static_cast<char>(c ^ kScriptMask);
    // Text made with another key, or no script at all, deciphers into noise.
    if (AsciiLower(text).find("*define") == std::string::npos) {
        ThrowScriptFault("スクリプトエラー",
                         "tolvarn.datを解読できません（壊れているか、別の鍵で作られています）。");
    }
    s.buffer = std::move(text);
    s.buffer.push_back('\n');
    s.buffer.push_back('\0');
    s.length = n + 1;
    s.fromDat = true;
}

}  // namespace

bool HasNumberedScript(const std::filesystem::path& folder) {
    return FindNumberedFiles(folder)[0].has_value();
}

JoinedScript JoinNumberedScripts(const std::filesystem::path& folder) {
    JoinedScript out;
    out.fileTable.fill(0);
    out.fileTable[99] = 16777215;
    std::string& text = out.text;
    const auto paths = FindNumberedFiles(folder);
    uint64_t total = 0;
    for (int k = 0; k < kFileCount; ++k) {
        std::error_code ec;
        if (!paths[k]) continue;
        const uintmax_t size = std::filesystem::file_size(*paths[k], ec);
        if (ec) continue;  // not a regular file: reading it below says so
        total += size + 1;
        if (total > kMaxScriptBytes) {
            out.unreadable = paths[k]->filename().string();
            out.tooLarge = true;
            return out;
        }
    }
    // One buffer for the whole script, with room for the loader's line feed and NUL.
    text.reserve(static_cast<size_t>(total) + 2);
    int last = -1;
    for (int k = 0; k < kFileCount; ++k) {
        if (!paths[k]) {
            if (k > 0 && k < 99) out.fileTable[k] = out.fileTable[k - 1];
            continue;
        }
        const size_t start = text.size();
        const ReadResult read = AppendWholeFile(*paths[k], text, kMaxScriptBytes - start);
        if (read != ReadResult::Ok) {
            out.unreadable = paths[k]->filename().string();
            out.tooLarge = read == ReadResult::TooLarge;
            text.resize(start);
            return out;
        }
        DropCarriageReturns(text, start);
        if (!text.empty() && text.back() != '\n') text.push_back('\n');
        out.fileTable[k] = static_cast<int32_t>(text.size()) - 1;
        last = k;
    }
    // The last file reaches to the end, the line feed the loader appends included;
    // numbers after it end nowhere.
    if (last >= 0 && last < 99) out.fileTable[last] = static_cast<int32_t>(text.size());
    for (int k = last + 1; k < 99; ++k)
        out.fileTable[k] = 0;
    return out;
}

void LoadScript(Engine& e) {
    Script& s = e.defs.script;
    s.fileTable.fill(0);
    s.fileTable[99] = 16777215;
    s.fromDat = false;
    s.buffer.clear();
    s.length = 0;

    if (HasNumberedScript(e.gameFolder)) {
        JoinedScript joined = JoinNumberedScripts(e.gameFolder);
        if (joined.tooLarge) {
            ThrowScriptFault(
                "スクリプトエラー",
                Format("スクリプトファイル%sが大きすぎます（スクリプト全体で2GBまで）。",
                       joined.unreadable.c_str()));
        }
        if (!joined.unreadable.empty()) {
            ThrowScriptFault("スクリプトエラー", Format("スクリプトファイル%sを読めません。",
                                                        joined.unreadable.c_str()));
        }
        s.length = static_cast<int32_t>(joined.text.size()) + 1;
        s.buffer = std::move(joined.text);
        s.buffer.push_back('\n');
        s.buffer.push_back('\0');
        s.fileTable = joined.fileTable;
    } else if (auto dat = FindGameFile(e.gameFolder, "tolvarn.dat")) {
        LoadDat(e, *dat);
    } else {
        ThrowScriptFault("スクリプトエラー",
                         "スクリプトファイル（0.txt、00.txt、tolvarn.dat）が見つかりません。");
    }
    ApplyHeaderLine(e);
}

void ApplyHeaderLine(Engine& e) {
    const std::string& b = e.defs.script.buffer;
    struct Mode {
        const char* tag;
        int w, h;
    };
    static constexpr Mode kModes[] = {
        {";mode800", 800, 600}, {";mode400", 400, 300}, {";mode320", 320, 240}};
    for (const Mode& m : kModes) {
        if (b.compare(0, 8, m.tag) == 0) {
            e.screen.width = m.w;
            e.screen.height = m.h;
            e.platform.window.ResizeMainWindow(m.w, m.h);
            break;
        }
    }
    // The buffer always ends in a NUL, so atoi stops inside it.
    int border = e.vars.globalBorder;
    bool set = false;
    if (b.compare(0, 6, ";value") == 0) {
        border = Atoi(b.c_str() + 6);
        set = true;
    } else if (e.screen.width != 640 && b.size() > 14 && b.compare(8, 6, ",value") == 0) {
        border = Atoi(b.c_str() + 14);
        set = true;
    }
    // A border outside the variables would index past the store.
    if (set) e.vars.globalBorder = std::clamp(border, 0, VariableStore::kCount);
}

FileLine PositionToFileLine(const Script& script, int32_t offset) {
    int f = 0, c = 0, b = 0;
    const int32_t end = std::min<int32_t>(offset, static_cast<int32_t>(script.buffer.size()));
    for (int32_t i = 0; i < end; ++i) {
        // `while`, not `if`: a skipped or empty numbered file ends where the
        // one before it ends, and the count must pass over it at once.
        while (f < 99 && i > script.fileTable[f]) {
            ++f;
            b = c;
        }
        if (script.buffer[i] == '\n') ++c;
    }
    return FileLine{f, c - b + 1};
}

}  // namespace tolv
