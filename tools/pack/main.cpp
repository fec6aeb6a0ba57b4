// tolvarine-pack: the game author's tool for the engine's enciphered files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ArchivePacker.h"
#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "engine/script/ScriptLoader.h"
#include "files/Archive.h"
#include "files/Codecs.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"

namespace fs = std::filesystem;
using namespace tolv;

namespace {

// Goes to standard output for a help request or an empty command line, and to standard error when
// the verb or its argument count matches no command.
constexpr const char* kUsage =
    "Usage:\n"
    "  tolvarine-pack script GAME_FOLDER [OUT]\n"
    "      Joins the numbered script (0.txt ... 99.txt, or 00.txt ...) of GAME_FOLDER\n"
    "      into the scrambled single file OUT (default GAME_FOLDER/tolvarn.dat).\n"
    "  tolvarine-pack unscript TOLVARN_DAT OUT\n"
    "      Turns a tolvarn.dat back into plain script text.\n"
    "  tolvarine-pack archive FOLDER OUT [--tv2] [--tv3]\n"
    "      Packs every file below FOLDER into the TVA archive OUT (arc.tva,\n"
    "      arc1.tva ...): BMPs and other files LZSS, JPEG, PNG and movies stored.\n"
    "      --tv2 and --tv3 add the leading bytes of games that say tv2 or tv3.\n"
    "  tolvarine-pack list ARCHIVE [--tv2] [--tv3]\n"
    "  tolvarine-pack extract ARCHIVE NAME OUT [--tv2] [--tv3]\n"
    "      Lists an archive's entries, or writes one of them unpacked to OUT.\n"
    "  tolvarine-pack encipher IN OUT\n"
    "  tolvarine-pack decipher IN OUT\n"
    "      Enciphers or deciphers any file with the engine's file layer (the two\n"
    "      are the same operation).\n"
    "\n"
    "The key is the engine's built-in key, or TOLVARINE_DATA_KEY from the\n"
    "environment (64 printable ASCII characters) for games packed with another.\n";

// Returns the exit status 1 so that a command can end with `return Fail(...)`; status 2 is kept
// for wrong usage.
int Fail(const std::string& why) {
    std::cerr << "tolvarine-pack: " << why << "\n";
    return 1;
}

// Reads a whole enciphered file and deciphers it.
bool ReadEnciphered(const fs::path& path, const std::string& key, std::string& out) {
    // The plain text has the same length as the file, so the file size fixes the buffer size up
    // front. A missing file is caught here, before it is opened.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return false;
    out.assign(static_cast<size_t>(size), '\0');
    CryptHandle* h = CryptOpen(path, "rb", key);
    // An empty file skips the read and counts as success with an empty result; a short read makes
    // the function return false.
    const int64_t got = size == 0 ? 0 : CryptRead(out.data(), static_cast<int64_t>(size), 1, h);
    CryptClose(h);
    return got == static_cast<int64_t>(size);
}

// Writes OUT through a temporary file in its folder, renamed over OUT only
// once complete, so that a failed write leaves the old file as it was. A
// link OUT is followed: its target gets the new contents.
template <typename Writer>
bool WriteReplacing(const fs::path& out, Writer write) {
    std::error_code ec;
    fs::path target = out;
    // Follows a chain of links one step at a time. The limit of 40 ends a loop such as a pointing
    // to b and b back to a. A dangling link leaves the loop with its missing target, which is then
    // created.
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        const fs::path next = fs::read_symlink(target, ec);
        if (ec || hops == 40) return false;
        // A relative link is resolved against the folder of the link, not the working directory:
        // out/arc.tva pointing to ../data/arc.tva becomes out/../data/arc.tva.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // The temporary file must share the target's folder because rename cannot move a file between
    // file systems. A bare file name has an empty parent path, hence the dot.
    std::string temp = (target.parent_path().empty() ? fs::path(".") : target.parent_path()) /
                       (target.filename().string() + ".tmp-XXXXXX");
    // Replaces the six X characters in temp with a unique suffix and creates the file readable and
    // writable by its owner alone, which is why the mode is set below.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The new file keeps the old one's mode, or gets the usual one for a new file.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // The umask can be read only by setting it, so it is put back at once. With a mask of 022
        // a new file gets mode 0644. The umask belongs to the whole process, so a second thread
        // creating files here could be affected.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    ::close(fd);
    // The writer reopens the temporary file by name and must have finished with it when it returns
    // true, since the rename follows at once. After a failed write the rename is skipped and the
    // temporary file removed.
    if (!write(fs::path(temp)) || ::rename(temp.c_str(), target.c_str()) != 0) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool WriteEnciphered(const fs::path& path, const std::string& key, const std::string& data) {
    return WriteReplacing(path, [&](const fs::path& temp) {
        IO::FileIO file;
        if (!file.OpenReadWrite(&temp, key.data(), key.size(), 1024)) return false;
        constexpr int64_t kChunk = 1 << 20;  // whole blocks at a time
        // 2,621,440 bytes go out as two writes of 1,048,576 and one of 524,288. Empty data makes
        // no write.
        for (int64_t at = 0; at < static_cast<int64_t>(data.size()); at += kChunk) {
            const int64_t n = std::min<int64_t>(kChunk, static_cast<int64_t>(data.size()) - at);
            if (file.Write(data.data() + at, n, 1) != n) return false;
        }
        file.Close();
        return true;
    });
}

bool WritePlain(const fs::path& path, const std::string& data) {
    return WriteReplacing(path, [&](const fs::path& temp) {
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        // fclose comes first so that it runs even after a short write; its result counts because
        // buffered bytes may reach the disk only then.
        return std::fclose(f) == 0 && ok;
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int leading = 0;  // the tv2 and tv3 leading bytes of archives
    // The two flags may stand anywhere on the command line. Other words, unknown options included,
    // stay in args and count towards the argument checks below.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tv2") {
            // The bits double as the number of leading bytes: 1, 2, or 3 for both. Using OR keeps
            // a repeated flag from adding more.
            leading |= 1;
        } else if (a == "--tv3") {
            leading |= 2;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string keyError;
    // Checked before the verb is looked at, so a bad key stops every command except help.
    const std::string key = DataKeyFromEnvironment(keyError);
    if (!keyError.empty()) return Fail(keyError);
    // PackFolder and UnpackArchive report trouble by throwing; the handler below turns that into a
    // message and status 1.
    try {
        const std::string& verb = args[0];
        if (verb == "script" && (args.size() == 2 || args.size() == 3)) {
            const fs::path folder = args[1];
            if (!HasNumberedScript(folder)) return Fail("no 0.txt or 00.txt in " + folder.string());
            JoinedScript joined = JoinNumberedScripts(folder);
            if (!joined.unreadable.empty()) return Fail("cannot read " + joined.unreadable);
            // The mask goes on before the file layer enciphers the text, so tolvarn.dat carries
            // two layers. XOR with the same mask undoes itself, which is why unscript runs the
            // same loop after deciphering.
            for (char& c : joined.text)
                c = static_cast<char>(c ^ kScriptMask);
            const fs::path out = args.size() == 3 ? fs::path(args[2]) : folder / "tolvarn.dat";
            if (!WriteEnciphered(out, key, joined.text))
                return Fail("cannot write " + out.string());
            return 0;
        }
        if (verb == "unscript" && args.size() == 3) {
            std::string text;
            if (!ReadEnciphered(args[1], key, text)) return Fail("cannot read " + args[1]);
            for (char& c : text)
                c = static_cast<char>(c ^ kScriptMask);
            return WritePlain(args[2], text) ? 0 : Fail("cannot write " + args[2]);
        }
        if (verb == "archive" && args.size() == 3) {
            // The whole archive is built in memory before the output is touched, so a packing
            // error leaves an existing archive alone.
            const std::string bytes = ArchiveBytes(PackFolder(args[1]), leading);
            return WriteEnciphered(args[2], key, bytes) ? 0 : Fail("cannot write " + args[2]);
        }
        if ((verb == "list" && args.size() == 2) || (verb == "extract" && args.size() == 4)) {
            std::string bytes;
            if (!ReadEnciphered(args[1], key, bytes)) return Fail("cannot read " + args[1]);
            // The flags must match those used for packing, as nothing in the archive records them.
            // A one-entry archive made with --tv2 but read without it yields an entry count of 0.
            const auto entries = UnpackArchive(bytes, leading);
            if (verb == "list") {
                for (const PackedEntry& e : entries) {
                    std::cout << SjisToUtf8(e.name) << "\t"
                              << (e.type == 2   ? "lzss"
                                  : e.type == 1 ? "spb"
                                                : "stored")
                              << "\t" << e.stored.size() << "\t" << e.unpacked << "\n";
                }
                return 0;
            }
            // The name takes the same conversion and folding as in PackFolder, so the byte
            // comparison below can match. If two entries share a name, the first one is extracted.
            const std::string wanted = FoldArchiveName(Utf8ToSjis(args[2]));
            for (const PackedEntry& e : entries) {
                if (e.name != wanted) continue;
                if (e.type == 1) {
                    // An SPB picture comes out as the 24-bit BMP it was packed from.
                    Surface picture;
                    if (!SpbDecode(e.stored, picture) || !picture.WriteBmp(args[3]))
                        return Fail("cannot write " + args[3]);
                    return 0;
                }
                // LZSS data is decoded with the unpacked size from the index; other types that
                // reach this point are written as they are.
                const std::string data = e.type == 2 ? LzssDecode(e.stored, e.unpacked) : e.stored;
                return WritePlain(args[3], data) ? 0 : Fail("cannot write " + args[3]);
            }
            return Fail("no " + args[2] + " in " + args[1]);
        }
        if ((verb == "encipher" || verb == "decipher") && args.size() == 3) {
            // The verbs differ in which side passes through the cipher: the output for encipher,
            // the input for decipher. The script mask is not touched, so a deciphered tolvarn.dat
            // is still masked.
            if (verb == "encipher") {
                auto plain = ReadWholeFile(args[1]);
                if (!plain) return Fail("cannot read " + args[1]);
                return WriteEnciphered(args[2], key, *plain) ? 0 : Fail("cannot write " + args[2]);
            }
            std::string plain;
            if (!ReadEnciphered(args[1], key, plain)) return Fail("cannot read " + args[1]);
            return WritePlain(args[2], plain) ? 0 : Fail("cannot write " + args[2]);
        }
    } catch (const std::exception& ex) {
        return Fail(ex.what());
    }
    // Reached when no command matched, including a known verb with the wrong number of arguments.
    std::cerr << kUsage;
    return 2;
}
