/*
 * Reads whole files into strings and replaces files by way of a temporary one. ReadWholeFile wraps
 * AppendWholeFile and turns every failure into an empty optional. ReplaceFile renames its
 * temporary over the target only once all bytes are written and synced, so the path holds either
 * the old content or the new.
 */
#include "core/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/FetchOnOpen.h"

namespace fs = std::filesystem;

namespace tolv {

ReadResult AppendWholeFile(const fs::path& path, std::string& out, uint64_t maxBytes) {
    if (!FetchBeforeOpen(path)) return ReadResult::Failed;
    // Not blocking on open: a FIFO would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Type and size are taken from the open descriptor, so they belong to the file that is read
    // even if the path changes meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ReadResult::Failed;
    if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes) return ReadResult::TooLarge;
    const size_t start = out.size();
    out.resize(start + size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out.data() + start + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the file shrank since its size was taken
        got += static_cast<size_t>(n);
    }
    // After a short read out keeps what did arrive, although the result is Failed. What it held
    // before the call is untouched.
    out.resize(start + got);
    return got == size ? ReadResult::Ok : ReadResult::Failed;
}

std::optional<std::string> ReadWholeFile(const fs::path& path, uint64_t maxBytes) {
    std::string data;
    if (AppendWholeFile(path, data, maxBytes) != ReadResult::Ok) return std::nullopt;
    return data;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& midway) {
    std::filesystem::path temp = path;
    // Beside the target, as rename cannot cross file systems.
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto writeAll = [fd](std::string_view part) {
        while (!part.empty()) {
            const ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            part.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    };
    const size_t half = bytes.size() / 2;
    bool ok = writeAll(bytes.substr(0, half));
    // At this point half the bytes are in the temporary file and the target is still the old one.
    if (ok && midway) midway();
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    ok = ok && writeAll(bytes.substr(half)) && ::fsync(fd) == 0;
    // close stands first so that it runs even when ok is already false.
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace tolv
