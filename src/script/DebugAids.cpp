/*
 * Builds the debugging lines and stores them: Place and the four read-line functions make the
 * text, and Add puts a finished line in the window's list and, with the log on, in a file kept
 * open between calls. A changed write folder or a full file goes through CloseLog before the next
 * open. Place answers from an index of line feeds, rebuilt when the script buffer's address or
 * size differs.
 */
#include "script/DebugAids.h"

#include <algorithm>

#include "core/ShiftJis.h"

namespace tolv {
namespace {

// The trace lines' words, in the engine's own encoding.
const std::string& Access() {
    // Converted on the first call and kept, as each trace line needs it.
    static const std::string text = Utf8ToSjis("へアクセス：値");
    return text;
}

}  // namespace

void DebugAids::Add(std::string sjis, bool logOn, const WriteFolder& writes) {
    if (logOn) {
        if (log_ && logFolder_ != writes.path) CloseLog();
        const std::filesystem::path file =
            log_ ? std::filesystem::path() : PathForWriting(writes, "debuglog.txt");
        // A size that cannot be read, as for a file not there yet, counts as 0; "ab" then creates
        // the file. If the open fails, log_ stays null and the next logged line tries again.
        if (!log_) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(file, ec);
            logBytes_ = ec ? 0 : size;
            log_ = std::fopen(file.c_str(), "ab");
            logFolder_ = writes.path;
        }
        // Tested before the write, so the last line may carry the file past the limit. The full
        // file must be closed and renamed before "wb" starts an empty one under the same name.
        if (log_ && logBytes_ >= kMostDebugLogBytes) {
            CloseLog();
            const std::filesystem::path current = PathForWriting(writes, "debuglog.txt");
            std::error_code ec;
            std::filesystem::rename(current, PathForWriting(writes, "debuglog.old.txt"), ec);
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
    // Moved last, since the log write above still reads the text.
    lines.push_back(std::move(sjis));
}

void DebugAids::CloseLog() {
    if (log_) std::fclose(log_);
    log_ = nullptr;
}

std::string DebugAids::Place(const Script& script, int32_t pos,
                             const std::filesystem::path& gameFolder) {
    if (indexed_ != script.buffer.data() || indexedSize_ != script.buffer.size()) {
        indexed_ = script.buffer.data();
        indexedSize_ = script.buffer.size();
        newlines_.clear();
        fileNames_.clear();
        // Offsets are stored in rising order, which the binary search below relies on.
        for (size_t i = 0; i < script.buffer.size(); ++i) {
            if (script.buffer[i] == '\n') newlines_.push_back(static_cast<int32_t>(i));
        }
    }
    pos = std::clamp<int32_t>(pos, 0, static_cast<int32_t>(script.buffer.size()));
    // Line feeds before an offset.
    auto feedsBefore = [this](int32_t at) {
        // A line feed at the offset itself is not counted, so it belongs to the line it ends: with
        // feeds at 3 and 7, offset 3 gives 0 and offset 4 gives 1.
        return static_cast<int>(std::lower_bound(newlines_.begin(), newlines_.end(), at) -
                                newlines_.begin());
    };
    if (script.fromDat) return "tolvarn.dat:" + std::to_string(feedsBefore(pos) + 1) + ": ";
    // The numbered file the offset lies in, and its first line (the same
    // count as PositionToFileLine's).
    int f = 0;
    while (f < 99 && pos - 1 > script.fileTable[f])
        ++f;
    const int first = f > 0 ? feedsBefore(script.fileTable[f - 1] + 1) : 0;
    if (fileNames_.size() <= static_cast<size_t>(f)) fileNames_.resize(static_cast<size_t>(f) + 1);
    std::string& name = fileNames_[static_cast<size_t>(f)];
    // An empty name means not looked up yet, so the folder is searched once for each file number
    // until the index is rebuilt.
    if (name.empty()) {
        const std::string plain = std::to_string(f) + ".txt";
        name = GameFileExists(gameFolder, plain) ? plain : "0" + plain;
    }
    return name + ":" + std::to_string(feedsBefore(pos) - first + 1) + ": ";
}

// Number 5 with value 12 gives "数字変数%5へアクセス：値12".
std::string NumericReadLine(int n, int32_t value) {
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
