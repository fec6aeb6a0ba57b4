#pragma once
// TVA archives assembled byte by byte and enciphered with the file layer,
// entries of every type, true or lying.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestGame.h"
#include "files/CryptHandle.h"

namespace tolv::test {

struct Item {
    std::string name;
    std::string stored;
    int type = 0;
    uint32_t unpacked = 0;     // 0: the stored length
    uint32_t offsetShift = 0;  // added to the true offset, to make a lying entry
};

inline void Number(std::string& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// The bytes of an archive: `lead` leading bytes, the index, the data.
inline std::string ArchiveBytes(const std::vector<Item>& items, int lead = 0) {
    std::string index, data;
    for (const Item& item : items) {
        index += item.name;
        index.push_back('\0');
        Number(index, static_cast<uint32_t>(item.type), 1);
        Number(index, static_cast<uint32_t>(data.size()) + item.offsetShift, 4);
        Number(index, static_cast<uint32_t>(item.stored.size()), 4);
        Number(index, item.unpacked ? item.unpacked : static_cast<uint32_t>(item.stored.size()), 4);
        data += item.stored;
    }
    std::string out(static_cast<size_t>(lead), '\x7F');
    Number(out, static_cast<uint32_t>(items.size()), 2);
    Number(out, static_cast<uint32_t>(6 + index.size()), 4);
    return out + index + data;
}

// Writes an archive enciphered with the engine's key.
inline void WriteArchive(TestGame& game, const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = game.Folder() / name;
    std::filesystem::create_directories(path.parent_path());
    const std::string key = DefaultDataKey();
    IO::FileIO file;
    ASSERT_TRUE(file.OpenReadWrite(&path, key.data(), key.size(), 1024));
    ASSERT_EQ(file.Write(bytes.data(), static_cast<int64_t>(bytes.size()), 1),
              static_cast<int64_t>(bytes.size()));
}

}  // namespace tolv::test
