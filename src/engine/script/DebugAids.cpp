/*
 * Turns script activity into debugging lines, and maps between byte offsets of the script and the
 * file and line an author knows. Add puts a line into the window's list and, when asked, into a
 * log file that it opens at need. PlaceOf and LineBytes both begin with Index, whose ascending
 * line feed offsets let a binary search count lines. The free functions at the end build the text
 * of a traced read.
 */
#include "engine/script/DebugAids.h"

#include <algorithm>

#include "core/Ascii.h"
#include "core/ShiftJis.h"

namespace tolv {
namespace {

// The trace lines' words, in the engine's own encoding.
const std::string& Access() {
    static const std::string text = Utf8ToSjis("へアクセス：値");
    return text;
}

}  // namespace

void DebugAids::Add(std::string sjis, bool logOn, const WriteFolder& writes) {
    if (logOn) {
        // A changed write folder closes the old log, so the code below opens one in the new
        // folder.
        if (log_ && logFolder_ != writes.path) CloseLog();
        const std::filesystem::path file =
            log_ ? std::filesystem::path() : PathForWriting(writes, "debuglog.txt");
        if (!log_) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(file, ec);
            // The log is opened for appending, so bytes left by earlier runs count towards the
            // limit. A file that is not there yet counts as 0.
            logBytes_ = ec ? 0 : size;
            log_ = std::fopen(file.c_str(), "ab");
            logFolder_ = writes.path;
        }
        if (log_ && logBytes_ >= kMostDebugLogBytes) {
            // The size is tested before the write, so a file can pass the limit by its last line.
            // The log is closed first because Windows does not normally let an open file be
            // renamed.
            CloseLog();
            const std::filesystem::path current = PathForWriting(writes, "debuglog.txt");
            std::error_code ec;
            std::filesystem::rename(current, PathForWriting(writes, "debuglog.old.txt"), ec);
            // Mode "wb" empties the file even when the rename failed, so the log starts again from
            // 0 bytes either way.
            log_ = std::fopen(current.c_str(), "wb");
            logFolder_ = writes.path;
            logBytes_ = 0;
        }
        if (log_) {
            std::fwrite(sjis.data(), 1, sjis.size(), log_);
            std::fwrite("\r\n", 1, 2, log_);
            logBytes_ += sjis.size() + 2;
        }
    }
    // The move comes last, as the log writes above still read the text.
    lines.push_back(std::move(sjis));
}

void DebugAids::CloseLog() {
    if (log_) std::fclose(log_);
    log_ = nullptr;
}

void DebugAids::Index(const Script& script) {
    // PlaceOf can run for each command, so the scan is skipped while the buffer's address and size
    // are unchanged.
    if (indexed_ == script.buffer.data() && indexedSize_ == script.buffer.size()) return;
    indexed_ = script.buffer.data();
    indexedSize_ = script.buffer.size();
    newlines_.clear();
    fileNames_.clear();
    for (size_t i = 0; i < script.buffer.size(); ++i) {
        if (script.buffer[i] == '\n') newlines_.push_back(static_cast<int32_t>(i));
    }
}

ScriptPlace DebugAids::PlaceOf(const Script& script, int32_t pos,
                               const std::filesystem::path& gameFolder) {
    Index(script);
    pos = std::clamp<int32_t>(pos, 0, static_cast<int32_t>(script.buffer.size()));
    // Line feeds before an offset.
    auto feedsBefore = [this](int32_t at) {
        return static_cast<int>(std::lower_bound(newlines_.begin(), newlines_.end(), at) -
                                newlines_.begin());
    };
    if (script.fromDat) return ScriptPlace{"tolvarn.dat", feedsBefore(pos) + 1};
    // The numbered file the offset lies in, and its first line (the same
    // count as PositionToFileLine's).
    int f = 0;
    // File 99 is taken without a test, which keeps the index inside the table.
    while (f < 99 && pos - 1 > script.fileTable[f])
        ++f;
    const int first = f > 0 ? feedsBefore(script.fileTable[f - 1] + 1) : 0;
    if (fileNames_.size() <= static_cast<size_t>(f)) fileNames_.resize(static_cast<size_t>(f) + 1);
    std::string& name = fileNames_[static_cast<size_t>(f)];
    // The folder is asked once for a file number and the answer kept. If the short name is
    // missing, the one with "0" in front is assumed without a check.
    if (name.empty()) {
        const std::string plain = std::to_string(f) + ".txt";
        name = GameFileExists(gameFolder, plain) ? plain : "0" + plain;
    }
    return ScriptPlace{name, feedsBefore(pos) - first + 1};
}

std::string DebugAids::Place(const Script& script, int32_t pos,
                             const std::filesystem::path& gameFolder) {
    const ScriptPlace place = PlaceOf(script, pos, gameFolder);
    return place.file + ":" + std::to_string(place.line) + ": ";
}

bool DebugAids::LineBytes(const Script& script, const std::string& file, int line,
                          const std::filesystem::path& gameFolder, int32_t& begin, int32_t& end) {
    Index(script);
    if (line < 1) return false;
    const std::string lower = AsciiLower(file);
    int32_t fileStart = 0, fileEnd = static_cast<int32_t>(script.buffer.size());
    size_t first = 0;  // the file's first line, counted in the whole buffer
    if (script.fromDat) {
        if (lower != "tolvarn.dat") return false;
    } else {
        // "3.txt" or "03.txt": the numbered file 3, if the game has it.
        const size_t dot = lower.find('.');
        // A name without a dot gives npos, which is above 2 and so is refused here too. One or two
        // digits keep k within 0 to 99.
        if (dot == 0 || dot > 2 || lower.substr(dot) != ".txt") return false;
        int k = 0;
        for (size_t i = 0; i < dot; ++i) {
            if (lower[i] < '0' || lower[i] > '9') return false;
            k = k * 10 + (lower[i] - '0');
        }
        if (!GameFileExists(gameFolder, file)) return false;
        fileStart = k > 0 ? script.fileTable[k - 1] + 1 : 0;
        fileEnd = script.fileTable[k];
        first = static_cast<size_t>(
            std::lower_bound(newlines_.begin(), newlines_.end(), fileStart) - newlines_.begin());
    }
    const size_t g = first + static_cast<size_t>(line) - 1;
    if (g >= newlines_.size()) return false;
    begin = g == 0 ? 0 : newlines_[g - 1] + 1;
    end = newlines_[g];
    // The line feed the loader appends ends no line of a file.
    return begin >= fileStart && end <= fileEnd && end < script.length - 1;
}

std::string NumericReadLine(int n, int32_t value) {
    // Number 5 holding 12 gives "数字変数%5へアクセス：値12".
    static const std::string kind = Utf8ToSjis("数字変数%");
    return kind + std::to_string(n) + Access() + std::to_string(value);
}

std::string ArrayReadLine(int n, int32_t value) {
    static const std::string kind = Utf8ToSjis("配列変数?");
    return kind + std::to_string(n) + Access() + std::to_string(value);
}

std::string AliasReadLine(std::string_view name, int32_t value) {
    static const std::string kind = Utf8ToSjis("エイリアス");
    return kind + std::string(name) + Access() + std::to_string(value);
}

std::string StringReadLine(int n, std::string_view value) {
    static const std::string kind = Utf8ToSjis("文字列変数$");
    return kind + std::to_string(n) + Access() + "\"" + std::string(value) + "\"";
}

}  // namespace tolv
