/*
 * Makes a folder whose name carries this process's number, which RemoveStaleFolders reads back in
 * later runs to tell abandoned folders from those in use.
 */
#include "files/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tolv {
namespace {

constexpr const char* kPrefix = "Tolv-";

// Folders "Tolv-PID-XXXXXX" of this user whose process is gone are left
// from a run that crashed or was killed: they are removed.
void RemoveStaleFolders(const std::filesystem::path& base) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        char* end = nullptr;
        // 5 is the length of kPrefix. In "Tolv-123-abcdef" the number read is 123 and `end` stops
        // at the second dash.
        const long pid = std::strtol(name.c_str() + 5, &end, 10);
        if (pid <= 0 || *end != '-') continue;
        struct stat st {};
        // lstat does not follow links, so a link to a folder is passed over.
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid()) {
            continue;
        }
        // Signal 0 only asks whether the process exists. A failure other than ESRCH, such as
        // EPERM, does not prove it gone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace

TempFolder::TempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    RemoveStaleFolders(base);
    std::string pattern = (base / (kPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tolv
