// TVA archives assembled byte by byte here and enciphered with the file
// layer: the index, lookups, the leading bytes, extraction and the file
// commands that reach archived files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestArchive.h"
#include "TestGame.h"
#include "engine/authoring/Lint.h"
#include "files/Archive.h"
#include "files/CryptHandle.h"
#include "files/GameFiles.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tolv::test {
namespace {

TEST(Archives, LookupsOrderAndLeadingBytes) {
    struct Case {
        const char* name;
        std::string define;
        int lead;
        std::string statements;
        std::vector<std::pair<int, std::string>> want;  // string variables
        std::vector<std::pair<int, int>> numbers;
    };
    const std::string read =
        "readfile $1, \"a.txt\"\nreadfile $2, \"Dir/B.TXT\"\n"
        "fileexist %1, \"only3.txt\"\nfileexist %2, \"dir\\b.txt\"";
    const Case cases[] = {
        {"tva", "tva", 0, read, {{1, "first"}, {2, "bee"}}, {{1, 0}, {2, 1}}},
        {"tv2", "tv2", 1, read, {{1, "first"}, {2, "bee"}}, {{1, 0}, {2, 1}}},
        {"tv3", "tv3", 2, read, {{1, "first"}, {2, "bee"}}, {{1, 0}, {2, 1}}},
        {"tv2 and tv3", "tv2\ntv3", 3, read, {{1, "first"}, {2, "bee"}}, {{1, 0}, {2, 1}}},
        {"archives off", "", 0, read, {{1, ""}, {2, ""}}, {{1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.File("0.txt", Game(c.define, c.statements));
        WriteArchive(game, "arc.tva",
                     ArchiveBytes({{"a.txt", "first"}, {"dir\\b.txt", "bee"}}, c.lead));
        // The same name later loses; arc2.tva is missing, so arc3.tva is never read.
        WriteArchive(game, "ARC1.TVA",
                     ArchiveBytes({{"c.txt", "sea"}, {"a.txt", "second"}}, c.lead));
        WriteArchive(game, "arc3.tva", ArchiveBytes({{"only3.txt", "x"}}, c.lead));
        GameRun run = game.Run();
        ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        for (auto [n, text] : c.want)
            EXPECT_EQ(run.Str(n), text) << n;
        for (auto [n, value] : c.numbers)
            EXPECT_EQ(run.Num(n), value) << n;
    }
}

TEST(Archives, TheDirectSearchBeforeTheIndexExists) {
    TestGame game;
    WriteArchive(game, "data/arc.tva", ArchiveBytes({{"a.txt", "first"}}));
    WriteArchive(game, "more/arc.tva", ArchiveBytes({{"b.txt", "more"}}));
    // In *define the index is not built yet; %250 and $250 are global.
    game.File("0.txt", Game("tva\ntvadir \"data\\\"\naddtvadir \"more\"\nfileexist %250, \"A.TXT\"",
                            "readfile $250, \"b.txt\"\nfileexist %251, \"a.txt\""));
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Num(250), 1);
    EXPECT_EQ(run.Str(250), "more");  // from the addtvadir archive, after the index missed it
    EXPECT_EQ(run.Num(251), 1);
    EXPECT_TRUE(run.engine->archiveIndex.built);
}

TEST(Archives, ExtractionOfEachTypeAndLyingEntries) {
    TestGame game;
    // LZSS: "ab" as literals, then a copy of the two from window 239.
    const std::string lzss("\xB0\xD8\x9D\xE0", 4);
    WriteArchive(game, "arc.tva",
                 ArchiveBytes({{"packed.txt", lzss, 2, 4},
                               {"pic.bmp", "spb", 1, 10},
                               {"far.txt", "abc", 0, 0, 1000},
                               {"big.txt", "abc", 2, 4000000000u},
                               {"odd.txt", "abc", 7},
                               {"list.csv", "1,two\r\n"}}));
    game.File("0.txt", Game("tva",
                            "readfile $1, \"packed.txt\"\nreadfile $2, \"far.txt\"\n"
                            "readfile $3, \"big.txt\"\ncsvopen \"list.csv\", \"r\"\n"
                            "csvread %4, $5\ncsvclose\nreadfile $7, \"odd.txt\"\n"
                            "readfile $6, \"pic.bmp\""));
    GameRun run = game.Run();
    EXPECT_EQ(run.Str(1), "abab");
    EXPECT_EQ(run.Str(2), "");  // an entry beyond its archive is not there
    EXPECT_EQ(run.Str(3), "");  // more unpacked than LZSS can give
    EXPECT_EQ(run.Str(7), "");  // a compression no archive uses: a damaged entry
    EXPECT_EQ(run.Num(4), 1);
    EXPECT_EQ(run.Str(5), "two");
    // An SPB entry cannot be copied out.
    EXPECT_EQ(run.ErrorMessage(), "pic.bmpが開けませんでした。");
    // The copies went again once read.
    EXPECT_TRUE(std::filesystem::is_empty(game.Folder() / "tmp"));
}

TEST(Archives, PlainArchivesThroughTvunarc) {
    TestGame game;
    std::string plain;
    Number(plain, 2, 2);
    const std::string index = std::string("x.txt") + '\0' + std::string("\0\0\0\0\0\0\0\x02", 8) +
                              "y\\Z.TXT" + '\0' + std::string("\0\0\0\x02\0\0\0\x03", 8);
    Number(plain, static_cast<uint32_t>(6 + index.size()), 4);
    plain += index + "hi" + "yes";
    game.RawFile("plain.dat", plain);
    game.File("0.txt",
              Game("arc \"PLAIN.DAT|plugins\\TVUNARC.DLL\"",
                   "readfile $1, \"x.txt\"\nreadfile $2, \"Y/z.txt\"\nfileexist %3, \"x.txt\"\n"
                   "fileexist %4, \"none.txt\""));
    GameRun run = game.Run();
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    EXPECT_EQ(run.Str(1), "hi");
    EXPECT_EQ(run.Str(2), "");  // stored names are compared as they are: "y\Z.TXT" is not "y\z.txt"
    EXPECT_EQ(run.Num(3), 1);
    EXPECT_EQ(run.Num(4), 0);
    std::string registrations;
    for (int i = 0; i < 51; ++i)
        registrations += "arc \"a|b\"\n";
    GameRun many = RunScript(Game(registrations, ""));
    EXPECT_EQ(many.ErrorMessage(), "SPI設定が多すぎます。");
}

TEST(Archives, NamesFoldLikeWindows) {
    EXPECT_EQ(FoldArchiveName("Dir/Sub\\A.BMP"), "dir\\sub\\a.bmp");
    // The second byte of "表" is a backslash and of "ソ" an "\" too; "Ａ" keeps its bytes.
    const std::string sjis = "\x95\x5C/\x83\x5CX";
    EXPECT_EQ(FoldArchiveName(sjis), "\x95\x5C\\\x83\x5Cx");
    EXPECT_EQ(FoldArchiveName("\x82\x60"), "\x82\x60");
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

// An LZSS stream of literals only: each byte behind a 1 bit.
std::string Literals(const std::string& bytes) {
    std::string out;
    int bits = 0, count = 0;
    auto put = [&](int bit) {
        bits = bits << 1 | bit;
        if (++count == 8) {
            out.push_back(static_cast<char>(bits));
            bits = count = 0;
        }
    };
    for (unsigned char c : bytes) {
        put(1);
        for (int i = 7; i >= 0; --i)
            put(c >> i & 1);
    }
    while (count)
        put(0);
    return out;
}

TEST(Archives, PicturesPackedWithSpbOrLzss) {
    TestGame game;
    Surface small;
    small.Create(2, 1);
    small.Row(0)[0] = 9;
    small.WriteBmp(game.Folder() / "small.bmp");
    const std::string bmp = *ReadWholeFile(game.Folder() / "small.bmp");
    // A 1 x 1 SPB picture: blue 10, green 20, red 30.
    const std::string spb("\x00\x01\x00\x01\x0A\x14\x1E", 7);
    WriteArchive(game, "arc.tva",
                 ArchiveBytes({{"a.bmp", Literals(bmp), 2, static_cast<uint32_t>(bmp.size())},
                               {"b.bmp", spb, 1, 3},
                               {"c.bmp", bmp}}));
    game.File("0.txt", Game("tva", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    Surface s;
    ASSERT_TRUE(LoadArchivePicture(e.ArchiveFiles(), *FindEntry(e.ArchiveFiles(), "A.BMP"), s));
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.Row(0)[0], 9);
    ASSERT_TRUE(LoadArchivePicture(e.ArchiveFiles(), *FindEntry(e.ArchiveFiles(), "b.bmp"), s));
    EXPECT_EQ(s.Row(0)[2], 30);
    EXPECT_EQ(FaultOf([&] {
                  LoadArchivePicture(e.ArchiveFiles(), *FindEntry(e.ArchiveFiles(), "c.bmp"), s);
              }).message,
              "BMPが圧縮されていません");
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

TEST(PackTool, ArchivesThatTheEngineReads) {
    TestGame source;
    source.File("notes/Read Me.txt", "hello");
    source.RawFile("photo.jpg", std::string(300, 'j'));
    source.RawFile("song.ogg", std::string("\0\1\2", 3));
    Surface picture;
    picture.Create(7, 3);
    picture.Row(1)[4] = 77;
    picture.WriteBmp(source.Folder() / "pic.bmp");
    Surface paletted;
    paletted.Create(5, 2, 8);
    paletted.Row(0)[1] = 3;
    paletted.WriteBmp(source.Folder() / "palette.bmp");
    for (int leading : {0, 1, 3}) {
        SCOPED_TRACE(leading);
        TestGame game;
        const std::string flags =
            std::string(leading & 1 ? " --tv2" : "") + (leading & 2 ? " --tv3" : "");
        ASSERT_EQ(RunPackTool("archive " + source.Folder().string() + " " +
                              (game.Folder() / "arc.tva").string() + flags),
                  0);
        const std::string define =
            std::string(leading & 1 ? "tv2\n" : "") + (leading & 2 ? "tv3\n" : "") + "tva";
        game.File("0.txt", Game(define,
                                "readfile $1, \"NOTES/read me.txt\"\nfileexist %2, \"photo.jpg\"\n"
                                "readfile $3, \"song.ogg\"\nfileexist %4, \"none.txt\""));
        GameRun run = game.Run();
        ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        EXPECT_EQ(run.Str(1), "hello");
        EXPECT_EQ(run.Num(2), 1);
        EXPECT_EQ(run.Num(4), 0);
        Surface back;
        ASSERT_TRUE(LoadArchivePicture(run.engine->ArchiveFiles(),
                                       *FindEntry(run.engine->ArchiveFiles(), "pic.bmp"), back));
        EXPECT_EQ(back.pixels, picture.pixels);
        // 24-bit pictures go in as SPB; others keep their palette through LZSS.
        EXPECT_EQ(FindEntry(run.engine->ArchiveFiles(), "pic.bmp")->entry.type, 1);
        EXPECT_EQ(FindEntry(run.engine->ArchiveFiles(), "palette.bmp")->entry.type, 2);
        ASSERT_TRUE(LoadArchivePicture(run.engine->ArchiveFiles(),
                                       *FindEntry(run.engine->ArchiveFiles(), "palette.bmp"),
                                       back));
        EXPECT_EQ(back.bitsPerPixel, 8);
        EXPECT_EQ(back.pixels, paletted.pixels);
        const auto pictureOut = game.Folder() / "pic.out.bmp";
        ASSERT_EQ(RunPackTool("extract " + (game.Folder() / "arc.tva").string() + " pic.bmp " +
                              pictureOut.string() + flags),
                  0);
        ASSERT_EQ(back.LoadBmp(pictureOut), BmpError::None);
        EXPECT_EQ(back.pixels, picture.pixels);
        // The tool lists the archive and writes an entry back out.
        const auto out = game.Folder() / "photo.out";
        ASSERT_EQ(RunPackTool("extract " + (game.Folder() / "arc.tva").string() + " PHOTO.JPG " +
                              out.string() + flags),
                  0);
        EXPECT_EQ(*ReadWholeFile(out), std::string(300, 'j'));
        EXPECT_EQ(RunPackTool("list " + (game.Folder() / "arc.tva").string() + flags), 0);
    }
    EXPECT_NE(RunPackTool("archive /nonexistent/folder /tmp/x.tva"), 0);
}

// A FIFO where a game file is looked for (an archive, a loose SPB picture)
// is refused at once like any other file that cannot be read: opening it
// would wait for a writer for ever.
TEST(Archives, NamedPipesAreRefusedNotWaitedFor) {
    const struct {
        const char* fifo;
        std::string script;
        std::string message;
    } cases[] = {
        {"arc.tva", Game("tva", "bg \"a.bmp\", 1"),
         "TVAアーカイブからファイルa.bmpがみつかりません"},
        {"x.spb", Game("", "bg \"x.spb\", 1"), "ロード失敗!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifo);
        TestGame game;
        game.File("0.txt", c.script);
        ASSERT_EQ(::mkfifo((game.Folder() / c.fifo).c_str(), 0600), 0);
        EXPECT_EQ(game.Run().ErrorMessage(), c.message);
        // The lint reads the archives as the engine does.
        HeadlessPlatform platform;
        const auto findings = CheckGame(platform, game.Folder(), DefaultDataKey());
        EXPECT_EQ(findings.empty(), std::string(c.fifo) == "x.spb");
    }
}

}  // namespace
}  // namespace tolv::test
