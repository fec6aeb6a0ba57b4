/*
 * Makes a uniquely named folder when constructed and deletes it with all its contents when
 * destroyed.
 */
#include "host/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tolv {

TempFolder::TempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "Tolv-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tolv
