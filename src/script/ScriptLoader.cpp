#include "script/ScriptLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/GameFiles.h"
#include "host/Engine.h"

namespace tolv {
namespace {

constexpr int kFileCount = 100;

// Text as Windows reads a text file: CR LF becomes LF.
std::string WindowsTextMode(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out.push_back(raw[i]);
    }
    return out;
}

// "k.txt", else "0k.txt": the two names the error box can show.
std::optional<std::filesystem::path> FindNumberedFile(const std::filesystem::path& folder, int k) {
    if (auto p = FindGameFile(folder, std::to_string(k) + ".txt")) return p;
    return FindGameFile(folder, std::string(1, '0').append(std::to_string(k)).append(".txt"));
}

// Joins the numbered files. Each file ends with a line feed in the buffer so
// that lines of two files never merge; a missing number is skipped.
void LoadNumbered(Engine& e) {
    Script& s = e.script;
    std::string text;
    int last = -1;
    for (int k = 0; k < kFileCount; ++k) {
        auto path = FindNumberedFile(e.gameFolder, k);
        if (!path) {
            if (k > 0) s.fileTable[k] = s.fileTable[k - 1];
            continue;
        }
        auto raw = ReadWholeFile(*path);
        if (!raw) {
            ReportScriptError(
                e, "スクリプトエラー",
                Format("スクリプトファイル%sを読めません。", path->filename().string().c_str()));
        }
        text += WindowsTextMode(*raw);
        if (!text.empty() && text.back() != '\n') text.push_back('\n');
        s.fileTable[k] = static_cast<int32_t>(text.size()) - 1;
        last = k;
    }
    const int32_t n = static_cast<int32_t>(text.size());
    s.buffer = std::move(text);
    s.buffer.push_back('\n');
    s.buffer.push_back('\0');
    s.length = n + 1;
    // The last file reaches to the end, the appended line feed included.
    if (last >= 0 && last < 99) s.fileTable[last] = n;
    for (int k = last + 1; k < 99; ++k)
        s.fileTable[k] = 0;
}

// C atoi rules, with a value beyond 32 bits saturated instead of undefined.
int ParseAtoi(const char* p) {
    long long v = std::strtoll(p, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void LoadScript(Engine& e) {
    Script& s = e.script;
    s.fileTable.fill(0);
    s.fileTable[99] = 16777215;
    s.fromDat = false;
    s.buffer.clear();
    s.length = 0;

    if (GameFileExists(e.gameFolder, "0.txt") || GameFileExists(e.gameFolder, "00.txt")) {
        LoadNumbered(e);
    } else if (GameFileExists(e.gameFolder, "tolvarn.dat")) {
        ReportScriptError(e, "スクリプトエラー",
                          "tolvarn.datを読むための暗号化ファイル層がありません。"
                          "0.txtの形式でスクリプトを置いてください。");
    } else {
        ReportScriptError(e, "スクリプトエラー",
                          "スクリプトファイル（0.txt、00.txt、tolvarn.dat）が見つかりません。");
    }
    ApplyHeaderLine(e);
}

void ApplyHeaderLine(Engine& e) {
    const std::string& b = e.script.buffer;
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
            e.platform.ResizeMainWindow(m.w, m.h);
            break;
        }
    }
    // The buffer always ends in a NUL, so atoi stops inside it.
    int border = e.vars.globalBorder;
    bool set = false;
    if (b.compare(0, 6, ";value") == 0) {
        border = ParseAtoi(b.c_str() + 6);
        set = true;
    } else if (e.screen.width != 640 && b.size() > 14 && b.compare(8, 6, ",value") == 0) {
        border = ParseAtoi(b.c_str() + 14);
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
