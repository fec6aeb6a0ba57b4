// tolvarine --check on a script of any bytes: reading it as the loader does,
// the label table, and the lint's walk over every statement, with the files
// it names looked up in the scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/authoring/Lint.h"
#include "files/CryptHandle.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tolvfuzz-XXXXXX").string();
        const fs::path made(::mkdtemp(pattern.data()));
        std::ofstream(made / "pic.bmp") << "BM";
        return made;
    }();
    static const std::string key = DefaultDataKey();
    std::ofstream(folder / "0.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    HeadlessPlatform platform;
    CheckGame(platform, folder, key);
    return 0;
}
