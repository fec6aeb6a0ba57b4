// The enciphered file layer. Expected bytes come from an independent
// computation (Python's hashlib and hmac with a few lines of RC4).
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/wait.h>
#include <array>

#include <cstdlib>
#include <fstream>

#include "TestGame.h"
#include "files/CryptHandle.h"

namespace tolv::test {
namespace {

// The 64 characters go to the layer as they stand, as 64 key bytes, not as hex to be decoded. The
// expected digests in KnownAnswers belong to this key, so a change here means computing them anew.
const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The bytes repeat every 256, so each full 1024-byte block holds the same plain text. Bytes 0 and
// 1024 are both 3, yet KnownAnswers expects them stored as 1a and 79: the difference comes from
// the block's position alone.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, so that c >> 4 stays within 0 to 15; a negative char would index in front of the
    // digits.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char md[32];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    return Hex(std::string(reinterpret_cast<char*>(md), len));
}

// Reads the bytes as they are stored, past the layer, without skipping white space. A file that
// cannot be opened gives "".
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Enciphers `plain` into a file through the layer's write.
void Encipher(const std::filesystem::path& path, const std::string& plain) {
    IO::FileIO f;
    // A failed ASSERT leaves only this helper, not the test that called it, so callers still check
    // what they read back.
    ASSERT_TRUE(f.OpenReadWrite(&path, kKey.data(), kKey.size(), 1024));
    if (!plain.empty()) {
        // The whole text goes as one element, and the result counts bytes, not elements: 3000
        // bytes give 3000, not 1.
        ASSERT_EQ(f.Write(plain.data(), static_cast<int64_t>(plain.size()), 1),
                  static_cast<int64_t>(plain.size()));
    }
}

TEST(FileLayer, KnownAnswers) {
    struct Case {
        size_t length;
        const char* sha256;
        const char* around1024;  // enciphered bytes 1020 to 1029 that exist
    };
    // The lengths sit around the block edge: nothing, exactly one block, one byte into the second,
    // and two full blocks with a short third of 952 bytes.
    const Case cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", ""},
        {1024, "8963ffe74b62e404d939c3df30558e3a88c2254a75d231439a6c98837483f4fd", "403faad6"},
        {1025, "65df9aabe2178e12d51def284609da175533c8d100dafa2906845c5d4e82ca27", "403faad679"},
        {3000, "e1073053ba59791e52862f4d6db86ad6b499b477289065c63b85b157b3e1fa6b",
         "403faad679079d34cb44"},
    };
    TestGame dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto path = dir.Folder() / ("f" + std::to_string(c.length));
        Encipher(path, Pattern(c.length));
        const std::string file = Slurp(path);
        // The stored file is as long as the plain text: there is no header and no padding of the
        // last block.
        ASSERT_EQ(file.size(), c.length);
        EXPECT_EQ(Sha256Hex(file), c.sha256);
        // substr throws when it starts beyond the end, which the empty file would cause. Near the
        // end it only cuts short: length 1025 gives 5 bytes.
        if (c.length > 1020) {
            EXPECT_EQ(Hex(file.substr(1020, 10)), c.around1024);
        }
        // The same eight bytes are expected for each length, so the first block must not depend on
        // how long the file is.
        if (c.length > 0) {
            EXPECT_EQ(Hex(file.substr(0, 8)), "1a4da5b4b043e0c1");
        }
    }
}

// One handle serves the whole test and its position carries over, so each step seeks first unless
// it checks where the last one stopped.
TEST(FileLayer, ReadsSeeksAndGetc) {
    TestGame dir;
    const auto path = dir.Folder() / "data";
    const std::string plain = Pattern(3000);
    Encipher(path, plain);
    CryptHandle* h = CryptOpen(path, "rb", kKey);
    ASSERT_EQ(h->size, 3000);

    char buf[64];
    EXPECT_EQ(CryptSeek(h, 1020, 0), 0);
    EXPECT_EQ(CryptRead(buf, 10, 1, h), 10);  // straddles blocks 0 and 1
    EXPECT_EQ(std::string(buf, 10), plain.substr(1020, 10));

    // Origin 2 counts from the end: 3000 - 5 = 2995.
    EXPECT_EQ(CryptSeek(h, -5, 2), 0);
    EXPECT_EQ(h->file.Tell(), 2995);
    EXPECT_EQ(CryptRead(buf, 5, 1, h), 5);
    EXPECT_EQ(std::string(buf, 5), plain.substr(2995));

    CryptSeek(h, 2950, 0);
    EXPECT_EQ(CryptRead(buf, 10, 6, h), 50);  // only the complete elements before the end
    // Ten bytes are left and the element needs 20, so nothing is read and the position stays. A
    // result of 0 therefore does not mean that the reader is at the end.
    CryptSeek(h, 2990, 0);
    EXPECT_EQ(CryptRead(buf, 20, 1, h), 0);
    EXPECT_EQ(h->file.Tell(), 2990);

    // Many small elements are one span: a part block, whole blocks, a part
    // block and the file's short last block, wherever they start and end.
    for (const auto [from, elementSize, count] :
         {std::array<int64_t, 3>{5, 1, 2995}, {1024, 1, 1976}, {700, 3, 500}, {0, 1024, 3}}) {
        std::string span(static_cast<size_t>(elementSize * count), '\0');
        CryptSeek(h, from, 0);
        // Whole elements that fit, in bytes. From 0 with elements of 1024, 3000 / 1024 = 2, so
        // 2048 bytes come back although three elements were asked for; from 700, all 500 elements
        // of 3 fit and give 1500.
        const int64_t whole = std::min(count, (3000 - from) / elementSize) * elementSize;
        EXPECT_EQ(CryptRead(span.data(), elementSize, count, h), whole) << from;
        EXPECT_EQ(span.substr(0, static_cast<size_t>(whole)),
                  plain.substr(static_cast<size_t>(from), static_cast<size_t>(whole)));
        EXPECT_EQ(h->file.Tell(), from + whole);
    }

    CryptSeek(h, 0, 0);
    std::string got;
    // c stays an int until it is stored: the pattern contains the byte 0xFF, which as a signed
    // char would equal -1 and end the loop early.
    for (int c = CryptGetc(h); c != -1; c = CryptGetc(h))
        got.push_back(static_cast<char>(c));
    EXPECT_EQ(got, plain);

    // Reads after getc continue where the reader is, not where the buffer ends.
    CryptSeek(h, 100, 0);
    // Getc gives 0 to 255. plain[100] is 703 & 0xFF = 191, which would be negative as a signed
    // char, hence the cast.
    EXPECT_EQ(CryptGetc(h), static_cast<unsigned char>(plain[100]));
    EXPECT_EQ(CryptRead(buf, 3, 1, h), 3);
    EXPECT_EQ(std::string(buf, 3), plain.substr(101, 3));
    EXPECT_EQ(CryptClose(h), 0);
}

TEST(FileLayer, SharedBlockKeysGiveTheSameBytes) {
    TestGame dir;
    const auto path = dir.Folder() / "data";
    const std::string plain = Pattern(5000);
    Encipher(path, plain);
    IO::BlockKeyCache cache;
    // The first pass starts with an empty cache, the second with what the first left in it; both
    // must give the plain text.
    for (int pass = 0; pass < 2; ++pass) {
        CryptHandle* h = CryptOpen(path, "rb", kKey, &cache);
        std::string got(plain.size(), '\0');
        EXPECT_EQ(CryptRead(got.data(), 1, 5000, h), 5000);
        EXPECT_EQ(got, plain);
        CryptClose(h);
    }
    // Another key must not use the keys cached for the first.
    const std::string other(64, 'Q');
    CryptHandle* h = CryptOpen(path, "rb", other, &cache);
    std::string got(plain.size(), '\0');
    CryptRead(got.data(), 1, 5000, h);
    CryptClose(h);
    EXPECT_NE(got, plain);
    // Back to the first key after the other one has used the cache. got still holds the wrongly
    // deciphered bytes, so it matches only if this read really replaces them.
    CryptHandle* again = CryptOpen(path, "rb", kKey, &cache);
    CryptRead(got.data(), 1, 5000, again);
    CryptClose(again);
    EXPECT_EQ(got, plain);
}

TEST(FileLayer, EmptyAndMissingFiles) {
    TestGame dir;
    const auto empty = dir.Folder() / "empty";
    Encipher(empty, "");
    CryptHandle* h = CryptOpen(empty, "rb", kKey);
    EXPECT_EQ(CryptGetc(h), -1);
    CryptClose(h);
    CryptHandle* missing = CryptOpen(dir.Folder() / "nothing", "rb", kKey);
    // A missing file still gives a handle, with size 0, which has to be closed like any other.
    // Reads on it return -1, not 0.
    EXPECT_EQ(missing->size, 0);
    char c;
    EXPECT_EQ(CryptRead(&c, 1, 1, missing), -1);
    EXPECT_EQ(CryptGetc(missing), -1);
    CryptClose(missing);
}

// RC4 XORs the data with a key stream, so enciphering and deciphering are the same operation.
// Reading a plain file through the layer yields its enciphered form, and writing that turns it
// back.
TEST(FileLayer, DecipheringTwiceGivesThePlainBytesBack) {
    TestGame dir;
    const auto path = dir.Folder() / "plain";
    const std::string plain = Pattern(2500);
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // CryptOpen looks.
    std::ofstream(path, std::ios::binary) << plain;
    CryptHandle* h = CryptOpen(path, "rb", kKey);
    std::string once(plain.size(), '\0');
    ASSERT_EQ(CryptRead(once.data(), 1, static_cast<int64_t>(once.size()), h), 2500);
    CryptClose(h);
    EXPECT_NE(once, plain);
    const auto again = dir.Folder() / "again";
    Encipher(again, once);
    EXPECT_EQ(Slurp(again), plain);
}

TEST(FileLayer, SetSizeAndArgumentErrors) {
    TestGame dir;
    const auto path = dir.Folder() / "sized";
    IO::FileIO f;
    ASSERT_TRUE(f.OpenReadWrite(&path, kKey.data(), kKey.size(), 1024));
    const std::string plain = Pattern(1500);
    f.Write(plain.data(), 1500, 1);
    // Cuts inside the second block, then grows into the third. The 1000 new bytes must read as
    // zeros after deciphering, so raw zeros in the file would not do, and the old bytes from 1100
    // on must not return.
    EXPECT_TRUE(f.SetSize(1100));
    EXPECT_TRUE(f.SetSize(2100));
    f.Seek(0, 0);
    std::string back(2100, 'x');
    ASSERT_EQ(f.Read(back.data(), 2100, 1), 2100);
    EXPECT_EQ(back, plain.substr(0, 1100) + std::string(1000, '\0'));

    IO::FileIO g;
    EXPECT_THROW(g.OpenReadOnly(nullptr, 1024), std::invalid_argument);
    EXPECT_THROW(g.OpenReadOnly(&path, 0), std::invalid_argument);
    // EXPECT_THROW checks only the type; the message matters here too, so the exception is caught
    // by hand.
    try {
        g.SetKey(nullptr, 0);
        FAIL();
    } catch (const std::invalid_argument& ex) {
        EXPECT_STREQ(ex.what(), "invalid key");
    }
    // No open on g has succeeded, so reading and seeking report -1 instead of throwing.
    EXPECT_EQ(g.Read(back.data(), 1, 1), -1);
    EXPECT_EQ(g.Seek(0, 0), -1);
}

// Runs the tool through the shell and gives its exit status, or -1 when it did not exit normally.
// env is a NAME=value put before the command, so it holds for that run only. Nothing is quoted: a
// space in a path would split it.
int RunPack(const std::string& args, const std::string& env = "") {
    const int status =
        std::system((env + " " + TOLVARINE_PACK_BINARY + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScriptDat, AGameWhoseScriptIsOnlyTolvarnDat) {
    TestGame source;
    source.File("0.txt", ";value300\n" + Game("", "mov %1, 42\n漢字のテキスト"));
    source.File("1.txt", "*unused\r\n");
    TestGame game;
    ASSERT_EQ(RunPack("script " + source.Folder().string() + " " +
                      (game.Folder() / "tolvarn.dat").string()),
              0);
    GameRun run = game.Run();
    EXPECT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(1), 42);
    EXPECT_EQ(run.engine->vars.globalBorder, 300);
    ASSERT_EQ(run.Text().size(), 1u);
    EXPECT_EQ(run.Text()[0], "漢字のテキスト");

    // An error names the file and counts lines from its start.
    game.File("0.txt", "");
    // Takes the loose script away again, so that the next run has only tolvarn.dat, which the
    // packing below overwrites.
    std::filesystem::remove(game.Folder() / "0.txt");
    TestGame broken;
    broken.File("0.txt", Game("", "\nbogus"));
    ASSERT_EQ(RunPack("script " + broken.Folder().string() + " " +
                      (game.Folder() / "tolvarn.dat").string()),
              0);
    GameRun bad = game.Run();
    EXPECT_EQ(bad.engine->error->file, "tolvarn.dat");
    // The count includes the lines Game puts in front and the empty line before bogus.
    EXPECT_EQ(bad.engine->error->line, 6);

    // And the tool turns it back into the text.
    const auto text = game.Folder() / "back.txt";
    ASSERT_EQ(RunPack("unscript " + (game.Folder() / "tolvarn.dat").string() + " " + text.string()),
              0);
    EXPECT_EQ(Slurp(text), Slurp(broken.Folder() / "0.txt"));
}

TEST(PackTool, WritesThroughATemporaryFileAndFollowsALink) {
    TestGame source;
    source.File("0.txt", Game("", "mov %1, 7"));
    TestGame game;
    const auto target = game.Folder() / "real.dat";
    const auto link = game.Folder() / "tolvarn.dat";
    // The link's target is relative to the link's own folder and does not exist yet; the tool has
    // to create it through the link.
    std::filesystem::create_symlink("real.dat", link);
    ASSERT_EQ(RunPack("script " + source.Folder().string() + " " + link.string()), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));  // the link stays a link
    EXPECT_GT(std::filesystem::file_size(target), 0u);
    EXPECT_EQ(game.Run().Num(1), 7);
    // A write that cannot be made leaves no file and no temporary behind.
    const auto missing = game.Folder() / "no" / "out.dat";
    EXPECT_NE(RunPack("script " + source.Folder().string() + " " + missing.string()), 0);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(game.Folder()))
        entries += e.path().filename() != "envdata";  // the run's settings
    EXPECT_EQ(entries, 3u);  // 0.txt is not there: tolvarn.dat, real.dat, tmp
}

TEST(ScriptDat, ForeignOrBrokenFilesGiveAClearError) {
    TestGame source;
    source.File("0.txt", Game("", ""));
    TestGame foreign;
    ASSERT_EQ(RunPack("script " + source.Folder().string() + " " +
                          (foreign.Folder() / "tolvarn.dat").string(),
                      "TOLVARINE_DATA_KEY=" + std::string(64, 'Z')),
              0);
    // The file was packed under another key of the same length, so the engine can read it but not
    // make sense of it.
    GameRun run = foreign.Run();
    EXPECT_EQ(run.ErrorTitle(), "スクリプトエラー");
    EXPECT_EQ(run.ErrorMessage(),
              "tolvarn.datを解読できません（壊れているか、別の鍵で作られています）。");

    TestGame noise;
    noise.RawFile("tolvarn.dat", Pattern(5000));
    EXPECT_EQ(noise.Run().ErrorTitle(), "スクリプトエラー");

    TestGame folderNamedDat;
    // The name exists but cannot be read as a file, which gives a different message from a file
    // that cannot be deciphered.
    std::filesystem::create_directory(folderNamedDat.Folder() / "tolvarn.dat");
    EXPECT_EQ(folderNamedDat.Run().ErrorMessage(), "tolvarn.datを読み込めません。");

    // The exit status tells the cases apart: 0 for success, 1 for a known command that fails, 2
    // for a command the tool does not know.
    EXPECT_EQ(RunPack("--help"), 0);
    EXPECT_EQ(RunPack("script /nonexistent-folder"), 1);
    EXPECT_EQ(RunPack("bogus"), 2);
    EXPECT_EQ(RunPack("script x", "TOLVARINE_DATA_KEY=short"), 1);
}

}  // namespace
}  // namespace tolv::test
