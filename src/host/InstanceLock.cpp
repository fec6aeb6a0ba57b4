#include "host/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tolv {

std::string InstanceLock::DefaultPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return std::string(runtime) + "/tolvarine.lock";
    }
    std::string base;
    if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.cache/tolvarine";
    } else {
        base = "/tmp/tolvarine-" + std::to_string(getuid());
    }
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    ::chmod(base.c_str(), 0700);
    return base + "/instance.lock";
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
