#pragma once
// Windows-style profile files ("[section]" and "key=value" lines), read the
// way GetPrivateProfileString reads them.
#include <filesystem>
#include <string>

namespace tolv {

// The value of `key` in `section` (both without regard to case), blanks around
// it removed and one pair of surrounding quotes taken off; "" when the file,
// section or key is missing. At most `limit` - 1 bytes are returned.
std::string ReadProfileString(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, size_t limit);

}  // namespace tolv
