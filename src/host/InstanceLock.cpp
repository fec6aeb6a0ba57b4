#include "host/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tolv {
namespace {

// A folder only this user can write into: owned by us, no write bits for
// the group or others. Made (and made private) when `create` says so.
bool PrivateFolder(const std::string& dir, bool create) {
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
        ::mkdir(dir.c_str(), 0700);
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    if ((st.st_mode & 022) == 0) return true;
    return create && ::chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

std::optional<std::string> InstanceLock::DefaultPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        if (PrivateFolder(runtime, false)) return std::string(runtime) + "/tolvarine.lock";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string base = std::string(home) + "/.cache/tolvarine";
        if (PrivateFolder(base, true)) return base + "/instance.lock";
    }
    const std::string base = "/tmp/tolvarine-" + std::to_string(::getuid());
    if (PrivateFolder(base, true)) return base + "/instance.lock";
    return std::nullopt;
}

bool InstanceLock::Acquire() {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return true;  // nowhere to keep a lock: do not refuse to play
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tolv
