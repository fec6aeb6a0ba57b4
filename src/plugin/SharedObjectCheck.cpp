/*
 * Reads a file's ELF headers and gives the first reason not to load it, or an empty string.
 * WhyNotAPlugin opens the file and makes sure it is a regular one, then Check compares the header
 * with the constants chosen here at build time and walks the program headers against the file
 * size.
 */
#include "plugin/SharedObjectCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tolv {
namespace {

// The machine this program was built for; an object for another is refused.
#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kMachine = EM_PPC64;
#else
constexpr uint16_t kMachine = EM_NONE;  // not checked
#endif

#if __SIZEOF_POINTER__ == 8
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// A short read counts as failure, just like an error, so the caller never uses a partly filled
// structure.
bool ReadAt(int fd, void* to, size_t size, uint64_t offset) {
    return ::pread(fd, to, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

std::string Check(int fd, uint64_t size) {
    Header h{};
    if (size < sizeof h || !ReadAt(fd, &h, sizeof h, 0) ||
        std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0)
        return "not a shared object";
    // Class and byte order are tested first, since the wider fields after them, e_machine
    // included, can only be read properly when both match this build.
    if (h.e_ident[EI_CLASS] != kClass || h.e_ident[EI_DATA] != kByteOrder ||
        (kMachine != EM_NONE && h.e_machine != kMachine))
        return "not a plug-in for this machine";
    if (h.e_type != ET_DYN) return "not a shared object";
    // The headers and every segment the loader maps lie inside the file.
    const uint64_t programEnd = uint64_t{h.e_phoff} + uint64_t{h.e_phnum} * h.e_phentsize;
    const uint64_t sectionEnd = uint64_t{h.e_shoff} + uint64_t{h.e_shnum} * h.e_shentsize;
    // The entry size must equal the structure's, because the loop below steps through the table by
    // sizeof p.
    if (h.e_phentsize != sizeof(ProgramHeader) || h.e_phnum == 0 || programEnd > size ||
        sectionEnd > size)
        return "the file is cut short";
    for (uint16_t i = 0; i < h.e_phnum; ++i) {
        ProgramHeader p{};
        if (!ReadAt(fd, &p, sizeof p, h.e_phoff + uint64_t{i} * sizeof p))
            return "the file is cut short";
        // The size is compared first so that the subtraction cannot wrap. In a file of 1000 bytes,
        // a segment of 200 at offset 900 is refused, as 900 is more than 800.
        if (p.p_filesz > size || p.p_offset > size - p.p_filesz) return "the file is cut short";
    }
    return {};
}

}  // namespace

std::string WhyNotAPlugin(const std::filesystem::path& file) {
    // With O_NONBLOCK, opening a FIFO for reading returns at once, and the regular file test below
    // then turns it down.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string why;
    // Asking the open descriptor rather than the path ties the type and size to the same file that
    // Check reads.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else {
        why = Check(fd, static_cast<uint64_t>(st.st_size));
    }
    ::close(fd);
    return why;
}

}  // namespace tolv
