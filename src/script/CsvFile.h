#pragma once
// The one CSV file a script may have open, from csvopen to csvclose.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace tolv {

struct CsvFile {
    bool open = false;
    bool writing = false;
    bool scrambled = false;  // every byte XORed with the script mask
    bool temporary = false;  // a copy taken out of the archives, deleted at close
    bool firstLine = true;   // no line end written yet
    std::filesystem::path path;
    std::string data;  // a file being read: its whole content, descrambled
    size_t position = 0;
    std::FILE* out = nullptr;

    CsvFile() = default;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    // Closes this file and takes the other's; the other is left closed.
    CsvFile& operator=(CsvFile&& other) noexcept {
        if (this == &other) return *this;
        Close();
        open = std::exchange(other.open, false);
        writing = std::exchange(other.writing, false);
        scrambled = std::exchange(other.scrambled, false);
        temporary = std::exchange(other.temporary, false);
        firstLine = std::exchange(other.firstLine, true);
        path = std::move(other.path);
        data = std::move(other.data);
        position = std::exchange(other.position, 0);
        out = std::exchange(other.out, nullptr);
        return *this;
    }
    ~CsvFile() { Close(); }

    bool AtEnd() const { return position >= data.size(); }
    void Close() {
        if (out) std::fclose(out);
        out = nullptr;
        if (temporary) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
        open = writing = scrambled = temporary = false;
        firstLine = true;
        path.clear();
        data.clear();
        position = 0;
    }
};

}  // namespace tolv
