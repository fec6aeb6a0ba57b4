#include "script/DebugAids.h"

#include "core/ShiftJis.h"
#include "script/ScriptError.h"

namespace tolv {

void DebugAids::Add(std::string utf8, bool logOn, const std::filesystem::path& logFile) {
    if (logOn) {
        if (log_ && logPath_ != logFile) CloseLog();
        if (!log_) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(logFile, ec);
            logBytes_ = ec ? 0 : size;
            log_ = std::fopen(logFile.c_str(), "ab");
            logPath_ = logFile;
        }
        if (log_ && logBytes_ >= kMostDebugLogBytes) {
            CloseLog();
            std::filesystem::path old = logFile;
            old.replace_filename("debuglog.old.txt");
            std::error_code ec;
            std::filesystem::rename(logFile, old, ec);
            log_ = std::fopen(logFile.c_str(), "wb");
            logPath_ = logFile;
            logBytes_ = 0;
        }
        if (log_) {
            const std::string line = Utf8ToSjis(utf8) + "\r\n";
            std::fwrite(line.data(), 1, line.size(), log_);
            logBytes_ += line.size();
        }
    }
    lines.push_back(std::move(utf8));
}

void DebugAids::CloseLog() {
    if (log_) std::fclose(log_);
    log_ = nullptr;
}

std::string NumericReadLine(int n, int32_t value) {
    return Format("数字変数%%%dへアクセス：値%d", n, value);
}

std::string ArrayReadLine(int n, int32_t value) {
    return Format("配列変数?%dへアクセス：値%d", n, value);
}

std::string AliasReadLine(std::string_view name, int32_t value) {
    return Format("エイリアス%sへアクセス：値%d", SjisToUtf8(std::string(name)).c_str(), value);
}

std::string StringReadLine(int n, std::string_view value) {
    return Format("文字列変数$%dへアクセス：値\"%s\"", n, SjisToUtf8(std::string(value)).c_str());
}

}  // namespace tolv
