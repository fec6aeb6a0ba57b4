// Save files on the headless engine: the slot's bytes, saving and loading
// back at the top of the page, the slot commands, damaged slots refused and
// a save cut short leaving the old slot.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "engine/Startup.h"
#include "engine/persist/SaveFiles.h"
#include "files/GameFiles.h"
#include "graphics/Pixels.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;

const char* kWindow = "setwindow 8, 8, 16, 4, 16, 16, 0, 4, 0, 0, 0, #404040, 0, 0, 319, 239";

std::string Slurp(const fs::path& p) {
    return ReadWholeFile(p).value_or(std::string());
}

// The slot format written out by hand, row by row.
struct Bytes {
    std::string out;
    Bytes& Int(int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF));
        return *this;
    }
    Bytes& Text(const std::string& s) {
        out += s;
        out.push_back('\0');
        return *this;
    }
};

TEST(SaveFile, TheSlotOfATinyGameByteForByte) {
    TestGame game;
    game.File("0.txt", ";mode320\n*define\ngame\n*start\n" + std::string(kWindow) +
                           "\nmov %1, 5\nmov $2, \"ab\"\nsavegame 1\nend\n");
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    Bytes b;
    b.Int(1).Int(0).Int(0).Int(0).Int(1);  // rows 1-5: setwindow's bold and shadow 0
    b.Int(255).Int(255).Int(255);          // rows 6-8: red, blue, green
    b.Text(":l/3,160,2;cursor0.bmp").Text(":l/3,160,2;cursor1.bmp");  // 9, 10
    b.Int(1).Int(0).Text("");                                         // 11-13: the window effect
    b.Int(8).Int(8).Int(16).Int(4).Int(16).Int(16).Int(16).Int(20);   // 14-17
    b.Int(0x404040).Int(0).Int(0).Int(0).Int(319).Int(239).Text("");  // 18-21
    b.Int(1).Int(1).Int(0).Int(0).Int(0).Int(0);                      // 22-24: cursors
    b.Text("black");                                                  // 25
    b.Text("").Text("").Text("");                                     // 26
    for (int v : {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1})             // 27-30
        b.Int(v);
    for (int i = 0; i < 1000; ++i)  // 31: no sprites
        b.Text("").Int(0).Int(0).Int(0).Int(0).Int(-1);
    for (int i = 0; i < 200; ++i)  // 32: the locals below GlobalBorder 200
        b.Int(i == 1 ? 5 : 0).Text(i == 2 ? "ab" : "");
    b.Int(0);                                               // 33: an empty call stack
    b.Int(0).Int(0).Int(0).Int(0).Int(0);                   // 34, 35
    b.Text("").Text("");                                    // 36, 37
    b.Int(-1).Int(0).Int(0).Int(0).Int(0).Int(0).Text("");  // 38-44
    b.Int(1).Int(1);                                        // 45, 46
    for (int i = 0; i < 100; ++i)                           // 47: bars
        b.Int(0).Int(-1).Int(0).Int(0).Int(0).Int(0).Int(0);
    for (int i = 0; i < 100; ++i)  // 48: number displays
        b.Int(0).Int(-1).Int(0).Int(0).Int(0).Int(0);
    b.Int(1).Int(0).Int(1).Text("");    // 49-52
    b.Int(0).Int(0).Text("").Text("");  // 54-57 (no arrays)
    b.Int(0).Int(-1).Int(-1).Text("");  // 58-61: ruby
    b.Int(0);                           // 62: no backlog pages
    b.Int(7).Int(0);                    // 64, 65: seven line feeds before "savegame 1", no colon
    const std::string slot = Slurp(game.Folder() / "save1.dat");
    ASSERT_EQ(slot.size(), b.out.size());
    const auto diff = std::mismatch(slot.begin(), slot.end(), b.out.begin());
    EXPECT_TRUE(diff.first == slot.end())
        << "first difference at byte " << diff.first - slot.begin();
    EXPECT_FALSE(fs::exists(game.Folder() / "save1.ss"));
}

TEST(SaveFile, ALoadGoesBackToTheTopOfItsPage) {
    // %3 changes on the page after the save point; the load brings back its
    // value at the page's top, and the page is shown again.
    GameRun run = RunScript(";mode320\n*define\ngame\n*start\n" + std::string(kWindow) +
                                "\nmov %3, 0\nあいう@\nmov %4, %3\nmov %3, 7\nsavegame 1\n"
                                "inc %300\nif %300 == 1 loadgame 1\nend\n",
                            "click\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(300), 2);  // globals are not in the slot
    EXPECT_EQ(run.Num(4), 0);
    EXPECT_EQ(run.Num(3), 7);
    EXPECT_EQ(run.Text().size(), 2u);
}

TEST(SaveFile, AZeroByteReadFromAFileEndsTheStringAndTheSlotReadsBack) {
    // An .ini value holding a zero byte: a C string ends there, so the
    // variable holds what comes before it and every field after it in the
    // slot stays in its place.
    TestGame game;
    game.RawFile("game.ini", std::string("[s]\nk=ab\0cd\n", 13));
    game.File("0.txt", Game("",
                            "getini $1, \"game.ini\", \"s\", \"k\"\nmov $2, \"second\"\n"
                            "mov %3, 5\nあ@\nmov $5, $1\nmov $6, $2\nmov %7, %3\n"
                            "savegame 1\ninc %300\nif %300 == 1 loadgame 1\nend"));
    GameRun run = game.Run("click\nclick\nclick\nclick\n");
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.exit, ExitKind::End);
    EXPECT_EQ(run.Num(300), 2);
    EXPECT_EQ(run.Str(5), "ab");
    EXPECT_EQ(run.Str(6), "second");
    EXPECT_EQ(run.Num(7), 5);
    EXPECT_TRUE(run.platform->boxes.empty());
}

TEST(SaveFile, SaveoffKeepsTheLastSavePoint) {
    GameRun run =
        RunScript(";mode320\n*define\ngame\n*start\n" + std::string(kWindow) +
                      "\nmov %1, 1\nいち\\\nsaveoff\ninc %300\nmov %1, 2\nに\\\nmov %1, 3\n"
                      "さん\\\nsavegame 1\nsaveon\nmov %1, 4\nloadgame 1\n",
                  "click\nclick\nclick\n");
    // The save point stayed where saveoff was met (the top of the page after
    // "いち"): the load runs it again, and the page of "に" waits for a
    // fourth click that never comes.
    EXPECT_EQ(run.exit, ExitKind::InputExhausted);
    EXPECT_EQ(run.Num(300), 2);
    EXPECT_EQ(run.Num(1), 2);
}

TEST(SaveFile, WhatALoadStartsAgain) {
    TestGame game;
    game.Sound("loop.wav", 2000).Sound("once.wav", 2000).Sound("song.wav", 3000);
    Surface s;
    s.Create(8, 8);
    s.WriteBmp(game.Folder() / "pic.bmp");
    game.File("0.txt",
              ";mode320\n*define\nloadgosub *afterload\ngame\n*start\n"
              "waveloop \"loop.wav\"\nbgm \"song.wav\"\nlsp 3, \"pic.bmp\", 10, 20\n"
              "savegame 1\nsavegame2 2, \"しおりの名前\"\ngetsavestr $1, 2\ngetret %1\n"
              "getsavestr $2, 1\ngetret %2\n"
              "wavestop\nwave \"once.wav\"\nbgmonce \"song.wav\"\nsavegame 3\n"
              "mov %10, 0\ninc %300\nif %300 == 1 loadgame 1\n"
              "if %300 == 2 loadgame 3\nend\n"
              "*afterload\ninc %301\nreturn\n");
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Str(1), "しおりの名前");
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Str(2), "");
    EXPECT_EQ(run.Num(2), 1);
    EXPECT_EQ(run.Num(301), 2);  // the load routine after each load
    Engine& e = *run.engine;
    // Slot 3: a once-only wave is not started again, bgmonce is not recorded.
    EXPECT_FALSE(e.sound.wave.open);
    EXPECT_FALSE(e.music.active);
    EXPECT_EQ(e.play.scene.sprites[3].name, "pic.bmp");
    EXPECT_EQ(e.play.scene.sprites[3].x, 10);
    // The backlog's text sprite is recorded without its name.
    e.play.scene.sprites[4].name = "bklg";
    RecordSavePoint(e);
    EXPECT_TRUE(e.play.savePoint.state.sprites[4].name.empty());
    // Slot 1 started the looping wave and the looping music again; slot 3
    // started nothing (the log ends with the load's silence).
    const std::vector<std::string> log = SoundLog(e);
    EXPECT_EQ(std::count(log.begin(), log.end(), "play -1 loop.wav loop"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "play 53 song.wav loop"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "play -1 once.wav once"), 2);
    EXPECT_EQ(log.back(), "stop -1");
}

TEST(SaveFile, SlotCommands) {
    TestGame game;
    game.File("0.txt",
              ";mode320\n*define\nsavedir \"saves\\\"\ngame\n*start\n"
              "savefileexist %1, 1\nsavegame 1\nsavefileexist %2, 1\n"
              "savetime 7, %3, %4, %5, %6\nmov %3, 5\nsavetime 7, %3, %4, %5, %6\n"
              "savetime2 8, %10, %11, %12, %13, %14\nend\n");
    fs::create_directories(game.Folder() / "saves");
    std::ofstream(game.Folder() / "saves" / "save8.dat") << "x";
    std::tm t{};
    t.tm_year = 106;
    t.tm_mon = 4;
    t.tm_mday = 7;
    t.tm_hour = 13;
    t.tm_min = 45;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    fs::last_write_time(
        game.Folder() / "saves" / "save8.dat",
        fs::file_time_type::clock::now() + std::chrono::seconds(when - std::time(nullptr)));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Num(2), 1);
    EXPECT_TRUE(fs::exists(game.Folder() / "saves" / "save1.dat"));
    EXPECT_EQ(run.Num(3), 0);  // no slot 7: the month is 0
    EXPECT_EQ(run.Num(10), 106);
    EXPECT_EQ(run.Num(11), 5);
    EXPECT_EQ(run.Num(12), 7);
    EXPECT_EQ(run.Num(13), 13);
    EXPECT_EQ(run.Num(14), 45);

    struct Case {
        const char* statement;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"savefileexist $1, 1", "エラー", "savefileexistの第一引数は数字変数です。"},
        {"savetime 1, %1, $2, %3, %4", "構文エラー", "savedateの第三引数は数字変数です。"},
        {"savetime2 1, %1, %2, %3, %4, $5", "構文エラー", "savedate2の第六引数は数字変数です。"},
        {"getsavestr %1, 1", "構文エラー", "getsavestrの第一引数は文字変数です。"},
    };
    for (const Case& c : cases) {
        GameRun bad = RunScript(Game("", c.statement));
        EXPECT_EQ(bad.ErrorTitle(), c.title) << c.statement;
        EXPECT_EQ(bad.ErrorMessage(), c.message) << c.statement;
    }
}

TEST(SaveFile, TheErrorSave) {
    TestGame game;
    game.File("0.txt", Game("errorsave", "mov %1, 3\nmov %1, 1 / 0\n"));
    GameRun run = game.Run();
    EXPECT_EQ(run.exit, ExitKind::Error);
    EXPECT_TRUE(fs::exists(game.Folder() / "save999.dat"));
}

// A valid slot with a call stack, cut or spoilt in different places: each
// is refused with the box, and the game goes on with its state unchanged.
TEST(SaveFile, DamagedSlotsAreRefused) {
    TestGame maker;
    maker.File("0.txt", Game("", "gosub *sub\nend\n*sub\nmov %1, 4\nsavegame 1\nreturn"));
    GameRun made = maker.Run();
    ASSERT_EQ(made.ErrorMessage(), "");
    const std::string valid = Slurp(maker.Folder() / "save1.dat");
    // The stack (count 1, one entry) comes before the filters' five zeros,
    // the two empty names and CD track -1.
    const size_t row33 = valid.find(std::string(22, '\0') + "\xff\xff\xff\xff", 20000) - 8;
    ASSERT_LT(row33, valid.size());
    ASSERT_EQ(valid[row33], 1);
    std::string longName = valid;
    const size_t black = longName.find(std::string("black") + '\0');
    longName.replace(black, 5, std::string(300, 'a'));
    // The valid slot with one value changed, written out again.
    auto altered = [&](const std::function<void(PlayState&)>& change) {
        auto slot = ParseSlot(*made.engine, valid);
        EXPECT_TRUE(slot);
        if (!slot) return std::string();
        change(slot->state);
        std::string bytes;
        StateWriter w(bytes);
        TransferState(w, slot->state, 1000);
        int32_t pages = static_cast<int32_t>(slot->backlog.size());
        w.Int(pages);
        for (auto& [page, tag] : slot->backlog) {
            w.Text(page, 5000);
            w.Text(tag, 5000);
        }
        LineColons at = PositionToLineColons(made.engine->defs.script, slot->position);
        w.Int(at.line);
        w.Int(at.colons);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut in row 31", valid.substr(0, 2000)},
        {"cut in the call stack", valid.substr(0, row33 + 6)},
        {"cut before row 65", valid.substr(0, valid.size() - 2)},
        {"an overlong name", longName},
        // The text window as setwindow would never leave it.
        {"a font of a million", altered([](PlayState& p) { p.fontWidth = 1000000; })},
        {"a font of 0", altered([](PlayState& p) { p.fontHeight = 0; })},
        {"a spacing past the range", altered([](PlayState& p) { p.pitchX = INT32_MAX; })},
        {"negative columns", altered([](PlayState& p) { p.lines = -1; })},
        {"a window edge far away", altered([](PlayState& p) { p.right = INT32_MAX; })},
        {"a cursor offset far away",
         altered([](PlayState& p) { p.cursors[0].offsetX = INT32_MIN; })},
        {"a bar far away", altered([](PlayState& p) { p.bars[3].width = INT32_MAX; })},
        {"row 1 is not 1", "\x02" + valid.substr(1)},
        // Rows left over: a slot of arrays larger than the script's, say.
        {"bytes after the last row", valid + "xyz"},
        {"a text after the last row not as savegame2 puts it", valid + "\"note\""},
        // Line 1, the line after "*define": a game never saves there.
        {"a position inside *define",
         valid.substr(0, valid.size() - 8) + std::string("\x01\0\0\0\0\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        TestGame game;
        game.RawFile("save1.dat", c.bytes);
        game.File("0.txt", Game("", "mov %1, 9\nloadgame 1\nmov %2, 8"));
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorMessage(), "") << c.name;
        EXPECT_EQ(run.Num(1), 9) << c.name;
        EXPECT_EQ(run.Num(2), 8) << c.name;
        ASSERT_FALSE(run.platform->boxes.empty()) << c.name;
        EXPECT_EQ(run.platform->boxes.back().text, "セーブデータが壊れています。") << c.name;
    }
    // The valid slot loads, with or without savegame2's text after it: back
    // inside the routine, which returns.
    for (const std::string& bytes : {valid, valid + "\"note\"*"}) {
        TestGame game;
        game.RawFile("save1.dat", bytes);
        game.File("0.txt", Game("", "gosub *sub\nend\n*sub\nmov %1, 4\nsavegame 1\nreturn"));
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorMessage(), "");
        EXPECT_TRUE(run.platform->boxes.empty());
    }
}

// The save point keeps its copy of the arrays until they change: each slot
// holds the arrays as they were at its own save point.
TEST(SavePoint, ArraysWrittenOnAnEmptyPageReachTheSlot) {
    TestGame game;
    game.File("0.txt", Game("dim ?1[2]\n",
                            "mov ?1[0], 5\nsavegame 1\nmov ?1[1], 7\nsavegame 2\n"
                            "savegame 3\n"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    const std::vector<std::vector<int32_t>> expected = {{5, 0, 0}, {5, 7, 0}, {5, 7, 0}};
    for (int n = 1; n <= 3; ++n) {
        const auto slot =
            ParseSlot(*run.engine, Slurp(game.Folder() / ("save" + std::to_string(n) + ".dat")));
        ASSERT_TRUE(slot) << n;
        EXPECT_EQ(slot->state.arrayElements, expected[static_cast<size_t>(n - 1)]) << n;
    }
}

// A generated game of loops, routines, variable, string, sprite and sound
// commands at the top of pages, with saves after every kind of statement
// (from the script and from the right-click menu at a click wait): the slots
// written while inert statements are passed over are the bytes written when
// the save point is taken before every statement.
TEST(SavePoint, PassingOverInertStatementsWritesTheSameSlots) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* inert[] = {"mov %1, %1 + 3",
                           "add %2, 7",
                           "inc %3",
                           "dec %4",
                           "mul %1, 3",
                           "mod %1, 1000",
                           "mov $1, \"あ\" + $1",
                           "itoa $2, %1",
                           "mid $3, $1, 0, 2",
                           "len %5, $1",
                           "rnd %6, 100",
                           "cmp %7, $1, $2",
                           "if %1 > 50 inc %8",
                           "notif %1 > 50 dec %8: add %9, 2",
                           "skip 1\nmov %1, 0",
                           "for %10 = 1 to 3\nadd %11, %10\nnext",
                           "gosub *routine",
                           "goto *g%\n*g%",
                           "mov ?0[%3 mod 4], %1"};
    const char* busy[] = {
        "lsp 5, \"b.bmp\", %1 mod 200, 10",    "csp 5",           "dwave 1, \"s.wav\"",
        "lsp 6, \"b.bmp\", 0, 0: msp 6, 1, 1", "bg \"b.bmp\", 1", "あい\\"};
    std::string body = "lookbackoff\n", events;
    int saves = 0, menuSaves = 0, labels = 0;
    for (int i = 0; i < 240; ++i) {
        std::string line = next(3) ? inert[next(std::size(inert))] : busy[next(std::size(busy))];
        for (size_t at = line.find("*g%"); at != std::string::npos; at = line.find("*g%", at))
            line.replace(at, 3, "*g" + std::to_string(labels));
        if (line.find("*g") != std::string::npos) ++labels;
        if (line.back() == '\\') events += "click\n";  // the page wait
        body += line + "\n";
        if (next(4) == 0) body += "savegame " + std::to_string(1 + saves++ % 9) + "\n";
        if (next(16) == 0) {
            // The right-click menu saves into slot 10 at the click wait.
            body += "う@\n";
            events +=
                "rclick\nmove 290 250\nclick\nmove 200 390\nclick\nmove 220 272\nclick\nclick\n";
            ++menuSaves;
        }
    }
    body += "end\n*routine\ninc %12\nreturn\n";
    auto play = [&](bool passOver) {
        auto game = std::make_unique<TestGame>();
        WritePicture(*game, "b.bmp", 8, 8, [](int x, int) { return Rgb{x * 30, 0, 0}; });
        game->Sound("s.wav", 50);
        game->File("0.txt", Game("rmenu \"セーブ\", save\ndim ?0[4]\nsavenumber 10",
                                 "textspeed 0\n" + body));
        game->Before([passOver](Engine& e) { e.testOptions.passOverInert = passOver; });
        GameRun run = game->Run(events);
        EXPECT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.exit, ExitKind::End);
        return std::pair{std::move(game), std::move(run)};
    };
    auto [fastGame, fast] = play(true);
    auto [fullGame, full] = play(false);
    ASSERT_GT(saves, 20);
    ASSERT_GT(menuSaves, 3);
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "save" + std::to_string(n) + ".dat";
        const auto a = ReadWholeFile(fastGame->Folder() / name);
        const auto b = ReadWholeFile(fullGame->Folder() / name);
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(*a, *b) << name;
    }
}

TEST(SaveFile, AParseChecksTheCallStack) {
    GameRun run = RunScript(Game("", "savegame 1"));
    Engine& e = *run.engine;
    ASSERT_GE(e.play.savePoint.position, 0);  // a save point was taken
    for (const auto& [entry, ok] : {std::pair{10, true}, std::pair{e.defs.script.length + 1, false},
                                    std::pair{-e.defs.script.length - 1, false}}) {
        PlayState p = e.play.savePoint.state;
        p.stack = {entry};
        std::string bytes;
        StateWriter w(bytes);
        TransferState(w, p, 1000);
        for (int32_t v : {0, 0, 0})  // no pages, line 0, no colons
            w.Int(v);
        EXPECT_EQ(ParseSlot(e, bytes).has_value(), ok) << entry;
    }
}

TEST(SaveFile, ASaveCutShortLeavesTheOldSlot) {
    TestGame game;
    game.File("0.txt", Game("", "mov %1, 1\nsavegame 1\nmov %1, 2"));
    GameRun run = game.Run();
    const std::string before = Slurp(game.Folder() / "save1.dat");
    ASSERT_FALSE(before.empty());
    Engine& e = *run.engine;
    struct Crash {};
    e.testOptions.midwayHook = [] { throw Crash{}; };
    RunStatements(e, "mov %1, 7");
    e.defs.script.pos = 0;
    RecordSavePoint(e);
    EXPECT_THROW(SaveGame(e, 1), Crash);
    EXPECT_EQ(Slurp(game.Folder() / "save1.dat"), before);
    e.testOptions.midwayHook = nullptr;
}

TEST(SaveFile, NothingIsSavedBeforeAPlayHasAStatement) {
    TestGame game;
    game.File("0.txt", Game("", "savegame 1"));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    ASSERT_TRUE(fs::exists(game.Folder() / "save1.dat"));
    RestartGame(e);  // a new play, at *start, before its first statement
    SaveGame(e, 2);
    EXPECT_FALSE(fs::exists(game.Folder() / "save2.dat"));
    EXPECT_EQ(e.defs.sharedReturn.value, 1);
    RecordSavePoint(e);
    SaveGame(e, 2);
    EXPECT_TRUE(fs::exists(game.Folder() / "save2.dat"));
    EXPECT_EQ(e.defs.sharedReturn.value, 0);
}

TEST(SaveFile, WritesCutShortByACrashAreClearedAtTheStart) {
    // Temporary files of the engine's own older than a minute go; a fresh
    // one (a write under way) and other files stay.
    TestGame game;
    game.File("0.txt", Game("", ""));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"save3.dat.tmp", "save12.ss.tmp", "gloval.sav.tmp", "saves.dat.tmp",
                             "notes.tmp", "save4.dat.tmp.bak"}) {
        game.RawFile(name, "x");
        std::filesystem::last_write_time(game.Folder() / name, old);
    }
    game.RawFile("save5.dat.tmp", "x");
    game.Run();
    for (const char* gone : {"save3.dat.tmp", "save12.ss.tmp", "gloval.sav.tmp"})
        EXPECT_FALSE(std::filesystem::exists(game.Folder() / gone)) << gone;
    for (const char* kept : {"saves.dat.tmp", "notes.tmp", "save4.dat.tmp.bak", "save5.dat.tmp"})
        EXPECT_TRUE(std::filesystem::exists(game.Folder() / kept)) << kept;
}

TEST(SaveFile, ACopiedBackgroundTravelsInTheScreenshotFile) {
    TestGame game;
    game.File("0.txt", ";mode320\n" + Game("", "savegame 1"));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    EXPECT_FALSE(fs::exists(game.Folder() / "save1.ss"));
    // What bgcpy leaves: a background no file could give back.
    e.play.scene.backgroundName = "*bgcpy";
    e.screen.background.Fill(0x336699);
    RecordSavePoint(e);
    SaveGame(e, 2);
    EXPECT_TRUE(fs::exists(game.Folder() / "save2.ss"));
    e.screen.background.Fill(0);
    ASSERT_TRUE(LoadGame(e, 2));
    const uint8_t* p = e.screen.background.Row(10) + 10 * 3;
    EXPECT_EQ(p[2] << 16 | p[1] << 8 | p[0], 0x336699);
    // A later save without it removes the slot's screenshot file.
    e.play.scene.backgroundName = "black";
    RecordSavePoint(e);
    SaveGame(e, 2);
    EXPECT_FALSE(fs::exists(game.Folder() / "save2.ss"));
}

TEST(SavePosition, LineAndColons) {
    Script s;
    s.buffer = std::string("a\nb:c:d\n\ne\n") + '\0';
    s.length = static_cast<int32_t>(s.buffer.size() - 1);
    struct Case {
        int32_t position;
        int32_t line, colons;
        int32_t back;  // where LineColonsToPosition puts it
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {2, 1, 0, 2}, {4, 1, 1, 4}, {5, 1, 2, 6}, {8, 2, 0, 8}, {9, 3, 0, 9},
    };
    for (const Case& c : cases) {
        const LineColons at = PositionToLineColons(s, c.position);
        EXPECT_EQ(at.line, c.line) << c.position;
        EXPECT_EQ(at.colons, c.colons) << c.position;
        EXPECT_EQ(LineColonsToPosition(s, at.line, at.colons), c.back) << c.position;
    }
    // A line inserted above: the same line and colons point one line up.
    Script longer;
    longer.buffer = std::string("x\na\nb:c:d\n\ne\n") + '\0';
    EXPECT_EQ(LineColonsToPosition(longer, 3, 0), 10);
    // Past the script, or more colons than the line has: none.
    EXPECT_FALSE(LineColonsToPosition(s, 5, 0));
    EXPECT_FALSE(LineColonsToPosition(s, 1, 3));
    EXPECT_FALSE(LineColonsToPosition(s, -1, 0));
}

TEST(Screenshot, EachPixelIsTheMeanOfWhatItCovers) {
    TestGame game;
    game.File("0.txt", ";mode320\n" + Game("", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    Surface& d = e.screen.display;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c)
                d.Row(y)[x * 3 + c] = static_cast<uint8_t>((x * 7 + y * 3 + c * 50) % 256);
    RunStatements(e, "getscreenshot 7, 5\nsavescreenshot2 \"shot.bmp\"");
    const Surface& shot = e.screen.screenshot;
    ASSERT_EQ(shot.width, 7);
    ASSERT_EQ(shot.height, 5);
    for (int ty = 0; ty < 5; ++ty) {
        for (int tx = 0; tx < 7; ++tx) {
            const int x0 = tx * 320 / 7, x1 = (tx + 1) * 320 / 7;
            const int y0 = ty * 240 / 5, y1 = (ty + 1) * 240 / 5;
            for (int c = 0; c < 3; ++c) {
                long sum = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum += (x * 7 + y * 3 + c * 50) % 256;
                const long n = long{x1 - x0} * (y1 - y0);
                EXPECT_EQ(shot.Row(ty)[tx * 3 + c], (sum + n / 2) / n) << tx << "," << ty;
            }
        }
    }
    EXPECT_TRUE(fs::exists(game.Folder() / "shot.bmp"));
    RunStatements(e, "deletescreenshot");
    EXPECT_TRUE(e.screen.screenshot.Empty());
}

}  // namespace
}  // namespace tolv::test
