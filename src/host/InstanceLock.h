#pragma once
// Keeps a second copy of the player from running: an exclusive lock on a file,
// held while this copy runs and dropped by the system if it dies.
#include <optional>
#include <string>

namespace tolv {

class InstanceLock {
  public:
    // The default lock file, in a folder only this user can write: the
    // runtime folder, else ~/.cache/tolvarine, else /tmp/tolvarine-UID.
    // None when no such folder can be had.
    static std::optional<std::string> DefaultPath();

    explicit InstanceLock(std::string path) : path_(std::move(path)) {}
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another copy holds the lock.
    bool Acquire();
    // Lets a new copy start; safe to call more than once.
    void Release();

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace tolv
