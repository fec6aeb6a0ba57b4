// tolvarine --check on small games: each kind of finding once, at its file
// and line; a clean game with none; scripts and archives the loader refuses.
#include <gtest/gtest.h>

#include "TestArchive.h"
#include "TestGame.h"
#include "engine/authoring/Lint.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tolv::test {
namespace {

// Builds small game folders and compares what CheckGame reports for them, flattened here into
// "file:line: message" strings. Script supplies a fixed header, so the line a finding should carry
// can be counted from the text passed in. The first test walks a table of such scripts; the later
// ones write several files, an archive or unreadable data into the folder. Findings stay in the
// order CheckGame returned them, so an expectation depends on that order as well as on the
// wording.
std::vector<std::string> Check(TestGame& game) {
    HeadlessPlatform platform;
    std::vector<std::string> lines;
    for (const LintFinding& f : CheckGame(platform, game.Folder(), DefaultDataKey()))
        lines.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.message);
    return lines;
}

// *define on line 1, game on 2, *start on 3: the body starts on line 4.
std::string Script(const std::string& define, const std::string& body) {
    return "*define\n" + define + "game\n*start\n" + body;
}

TEST(Lint, EachFindingOnce) {
    struct Case {
        std::string script;
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        // Clean: labels, aliases in conditions, defsub, voices, files that exist.
        {Script("numalias hp, 5\ndefsub greet\n",
                "if hp > 3 && %1 == 0 goto *next\n*next\ngreet\nbg \"pic.bmp\", 1\n"
                "bg \":a;pic.bmp\", 1\nlsp 1, \":s/20,20,0;#ffffff文字\", 0, 0\nbg #ffffff, 1\n"
                "for %1 = 1 to 2\nwait 10\nnext\nselect \"はい\", *next, \"いいえ\", *greet\n"
                "v123\nend\n*greet\nreturn\n"),
         {}},
        {Script("", "goto *nowhere\nend\n"), {"0.txt:4: no label *nowhere"}},
        {Script("", "select \"a\", *a, \"b\", *b\n*a\nend\n"), {"0.txt:4: no label *b"}},
        {Script("", "if %1 == 1 gosub *gone\nend\n"), {"0.txt:4: no label *gone"}},
        {Script("defsub hello\n", "hello\nend\n"), {"0.txt:2: defsub hello: no label *hello"}},
        {Script("", "mov %1, 1: dance\nend\n"), {"0.txt:4: unknown command \"dance\""}},
        {Script("", "Hello world\nend\n"), {"0.txt:4: unknown command \"hello\""}},
        {"*define\ngame\nend\n", {"0.txt:1: the script has no *start"}},
        {"*start\nend\n", {"0.txt:1: the script has no *define"}},
        {Script("", "defaultspeed 1, 2, 3\nend\n"),
         {"0.txt:4: \"defaultspeed\" can be used only in *define"}},
        {Script("", "wait \"long\"\nend\n"),
         {"0.txt:4: wait: argument 1 should be a number, not a string"}},
        {Script("", "bg 5, 1\nend\n"),
         {"0.txt:4: bg: argument 1 should be a string, not a number"}},
        {Script("", "bg \"nothere.bmp\", 1\nend\n"),
         {"0.txt:4: file \"nothere.bmp\" is neither in the game folder nor in its archives"}},
        {Script("", "lsp 3, \":c;gone.png\", 0, 0\ndwave 0, \"gone.wav\"\nend\n"),
         {"0.txt:4: file \"gone.png\" is neither in the game folder nor in its archives",
          "0.txt:5: file \"gone.wav\" is neither in the game folder nor in its archives"}},
        {Script("", "for %1 = 1 to 3\nwait 1\nend\n"), {"0.txt:4: for without next"}},
        {Script("", "next\nend\n"), {"0.txt:4: next without for"}},
        // A word the engine plays as a voice is one only when its file is there.
        {Script("", "vbogus\ndvnone\nmvgone\nend\n"),
         {"0.txt:4: unknown command \"vbogus\", and no voice file \"voice\\bogus.wav\" for it",
          "0.txt:5: unknown command \"dvnone\", and no voice file \"voice\\none.wav\" for it",
          "0.txt:6: unknown command \"mvgone\", and no voice file \"voice\\gone.mp3\" for it"}},
        // What the lexer refuses when the statement runs.
        {Script("", "mov $1, \"open\nend\n"), {"0.txt:4: 文字列中に改行が有ります。"}},
        {Script("", "if $1 == \"open goto *a\n*a\nend\n"), {"0.txt:4: 文字列中に改行が有ります。"}},
        {Script("", "mov $1, \"" + std::string(2047, 'x') + "\"\nmov $2, \"" +
                        std::string(2046, 'x') + "\"\nend\n"),
         {"0.txt:4: 文字列が長すぎます。"}},
        {Script("", "mov %1, 1\nwait 1" + std::string(1, '\0') + "\nend\n"),
         {"0.txt:5: ファイルの終端に達しました。"}},
    };
    for (const Case& c : cases) {
        // The row with the long strings is over 4000 bytes, so the trace shows only its start;
        // substr accepts shorter scripts as they are.
        SCOPED_TRACE(c.script.substr(0, 200));
        TestGame game;
        game.File("0.txt", c.script);
        game.RawFile("pic.bmp", "BM");
        // The clean row's v123 resolves to this file. Neither file holds more than a few leading
        // bytes, yet that row expects no finding, so being there is enough.
        game.RawFile("voice/123.wav", "RIFF");
        EXPECT_EQ(Check(game), c.findings);
    }
}

TEST(Lint, FilesInArchivesAndLaterFiles) {
    TestGame game;
    // The label *more exists only in 1.txt, so the goto gives no finding only if labels are
    // gathered from both files.
    game.File("0.txt", "*define\ntva\ngame\n*start\ngoto *more\n");
    game.File("1.txt", "*more\nbg \"inside.bmp\", 1\nwave \"sound\\missing.wav\"\nend\n");
    WriteArchive(game, "arc.tva", ArchiveBytes({Item{"inside.bmp", "BMxx"}}));
    // The line is counted within 1.txt: the label is 1, the bg 2, the wave 3. The bg is absent
    // from the result because its picture was found in the archive.
    EXPECT_EQ(Check(game),
              (std::vector<std::string>{"1.txt:3: file \"sound\\missing.wav\" is neither in the "
                                        "game folder nor in its archives"}));
}

TEST(Lint, ScriptsAndArchivesTheLoaderRefuses) {
    TestGame none;
    none.RawFile("readme.txt", "no script here");
    const std::vector<std::string> noScript = Check(none);
    // ASSERT, since noScript[0] below would be out of bounds on an empty result.
    ASSERT_EQ(noScript.size(), 1u);
    EXPECT_NE(
        noScript[0].find("スクリプトファイル（0.txt、00.txt、tolvarn.dat）が見つかりません。"),
        std::string::npos)
        << noScript[0];

    TestGame dat;
    dat.RawFile("tolvarn.dat", std::string(300, '\x5A'));
    const std::vector<std::string> damaged = Check(dat);
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_NE(damaged[0].find("tolvarn.datを解読できません"), std::string::npos) << damaged[0];

    TestGame twice;
    twice.File("0.txt", Script("", "*a\n*a\nend\n"));
    EXPECT_EQ(Check(twice), (std::vector<std::string>{"0.txt:5: ラベル*aの多重定義です。"}));

    // A damaged archive holds what its index gives, as the engine reads it:
    // here nothing, so the files named are missing.
    TestGame archive;
    archive.File("0.txt", "*define\ntva\ngame\n*start\nbg \"a.bmp\", 1\nend\n");
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once: 6 escaped bytes and the 7 of "garbage" make 13.
    archive.RawFile("arc.tva", std::string("\x00\x05\x7F\xFF\xFF\xFFgarbage", 13));
    EXPECT_EQ(Check(archive), (std::vector<std::string>{"0.txt:5: file \"a.bmp\" is neither in "
                                                        "the game folder nor in its archives"}));
}

}  // namespace
}  // namespace tolv::test
