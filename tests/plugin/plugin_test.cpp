// Plug-ins as games use them: one-shot plug-ins, layers through their
// sprites, effect modules, picture, archive and sound-press plug-ins, and
// the engine's functions they call back, all on the headless engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestGame.h"
#include "core/ShiftJis.h"
#include "engine/authoring/StateReport.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;

// A game folder with the test plug-in as "t.so" and the examples as
// "fill.so", "clock.so" and "wipe.so".
TestGame PluginGame() {
    TestGame game;
    fs::copy_file(TOLVARINE_C_PLUGIN, game.Folder() / "t.so");
    const fs::path examples = TOLVARINE_EXAMPLE_PLUGINS;
    fs::copy_file(examples / "fill_oneshot.so", game.Folder() / "fill.so");
    fs::copy_file(examples / "clock_layer.so", game.Folder() / "clock.so");
    fs::copy_file(examples / "wipe_effect.so", game.Folder() / "wipe.so");
    return game;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pixel (x, y) of a picture as 0xRRGGBB.
uint32_t PixelAt(const Surface& s, int x, int y) {
    const uint8_t* p = s.Row(y) + x * 3;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

void WritePicture(const fs::path& path, int w, int h, uint32_t rgb, bool alphaLayout = false) {
    Surface s;
    s.Create(w, h);
    s.Fill(rgb);
    // An alpha picture's right half is its mask: black, so opaque.
    if (alphaLayout) s.Fill(w / 2, 0, w - w / 2, h, 0);
    ASSERT_TRUE(s.WriteBmp(path));
}

TEST(Plugins, OneShotTakesItsParametersAndFillsTheSharedReturn) {
    const struct {
        const char* text;
        int value;
        std::string returned;
    } cases[] = {
        {"t.dll", 7, "[]"},
        {"t.dll/", 7, "[]"},
        {"t.dll/a/b c", 7, "[a/b c]"},
        // No zero byte in the whole buffer: 255 bytes read; the number left as it was.
        {"t.dll/long", 0, std::string(255, 'x')},
        {"fill.dll", 0, "no colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestGame game = PluginGame();
        game.File("0.txt",
                  Game("", std::string("exec_dll \"") + c.text + "\"\ngetret %1\ngetret $1"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(run.Num(1), c.value);
        EXPECT_EQ(run.Str(1), c.returned);
        EXPECT_FALSE(run.engine->plugins.externalDrawing);
    }
}

TEST(Plugins, AResultOfOneRepaintsTheWindowFromTheDisplay) {
    TestGame game = PluginGame();
    // Nothing shown asks for no repaint: the window keeps its last picture.
    game.File("0.txt", Game("",
                            "exec_dll \"fill.dll\"\nexec_dll \"fill.dll/255,128,0\"\n"
                            "getret %1\ngetret $1"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 383);
    EXPECT_EQ(run.Str(1), "filled");
    EXPECT_EQ(PixelAt(run.engine->screen.display, 10, 10), 0xFF8000u);
    EXPECT_EQ(PixelAt(run.platform->LastFrame(), 10, 10), 0xFF8000u);
    // Drawing straight into the display leaves the composition alone.
    EXPECT_EQ(PixelAt(run.engine->screen.composition, 10, 10), 0u);

    TestGame quiet = PluginGame();
    quiet.File("0.txt", Game("", "exec_dll \"t.dll/drawsp:0,0,255,0,0\"\nexec_dll \"fill.dll\""));
    GameRun none = quiet.Run();
    EXPECT_EQ(PixelAt(none.platform->LastFrame(), 10, 10), 0u);
}

TEST(Plugins, WhatCannotBeLoadedIsTheScriptError) {
    TestGame game = PluginGame();
    // A plug-in of another kind: no TolvPlugInMain.
    fs::copy_file(game.Folder() / "wipe.so", game.Folder() / "other.so");
    game.RawFile("text.so", "not a shared object")
        .RawFile("windows.so", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(200, '\0'));
    // The name is the text up to the first "/".
    const char* names[] = {"absent.dll", "text.dll",  "windows.dll", "other.dll",
                           "clock.dll",  "..\\t.dll", "c:\\t.dll"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        game.File("0.txt", Game("", std::string("exec_dll \"") + name + "\""));
        GameRun run = game.Run();
        EXPECT_EQ(run.ErrorTitle(), "エラー");
        EXPECT_EQ(run.ErrorMessage(), "exec_dllへのDLL指定が不正です");
        // The report names the plug-in and why it did not load.
        const std::string json = StateReportJson(*run.engine, run.exit, run.platform->boxes);
        std::string key;
        for (char c : std::string(name))
            key += c == '\\' ? std::string("\\\\") : std::string(1, c);
        EXPECT_NE(json.find("\"plugins\": {\"" + key + "\": {"), std::string::npos);
    }
}

TEST(Plugins, LayersTickAndDrawOnlyWhileTheirSpriteIsShown) {
    const struct {
        const char* sprite;
        int interval;
        bool drawn;
        bool ticked;
    } cases[] = {
        {"lsp 10, \"*0\"", 100, true, true},
        {"lsp 10, \"*0\"", 0, true, false},
        {"lsph 10, \"*0\"", 100, false, false},
        {"lsp 10, \"*5\"", 100, false, false},  // another layer, not set up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprite + std::string(" interval ") + std::to_string(c.interval));
        TestGame game = PluginGame();
        const std::string log = (game.Folder() / "layer.log").string();
        game.File("0.txt", Game("setlayer 0, " + std::to_string(c.interval) + ", \"t.dll/" + log +
                                    "\"\nsetlayer 1, 0, \"t.dll/" + log + "\"",
                                std::string(c.sprite) + "\nprint 1\nwait 500"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        // Two layers of one plug-in: one module.
        EXPECT_EQ(run.engine->plugins.cache.Slots().size(), 1u);
        const std::string lines = ReadText(log);
        EXPECT_EQ(lines.find("initialize\ninitialize\n"), 0u) << lines;
        EXPECT_EQ(lines.find("timer") != std::string::npos, c.ticked) << lines;
        EXPECT_EQ(PixelAt(run.engine->screen.display, 0, 0) == 0xFF0000u, c.drawn);
        // Finalize of both layers, once, at the end.
        EXPECT_TRUE(lines.ends_with("finalize\nfinalize\n")) << lines;
        EXPECT_EQ(lines.find("finalize\nfinalize\n"), lines.size() - 18) << lines;
    }
}

TEST(Plugins, FinalizeRunsOnceOnEveryWayOut) {
    const struct {
        const char* start;
        const char* events;
        ExitKind exit;
    } cases[] = {
        {"end", "", ExitKind::End},
        {"goto *nowhere", "", ExitKind::Error},
        {"click\nend", "close\nanswer yes", ExitKind::End},
        {"click\nend", "", ExitKind::InputExhausted},
        {"exec_dll \"t.dll/events\"\nend", "wait 50\nclose\nanswer yes", ExitKind::End},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        TestGame game = PluginGame();
        const std::string log = (game.Folder() / "layer.log").string();
        game.File("0.txt", Game("setlayer 3, 0, \"t.dll/" + log + "\"", c.start));
        GameRun run = game.Run(c.events);
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_EQ(ReadText(log), "initialize\nfinalize\n");
    }
}

TEST(Plugins, ACloseInsideTolvDoEventsWaitsForThePluginToReturn) {
    TestGame game = PluginGame();
    game.File("0.txt", Game("", "exec_dll \"t.dll/events\"\nmov %1, 1"));
    GameRun run = game.Run("wait 100\nclose\nanswer yes");
    EXPECT_EQ(run.exit, ExitKind::End);
    EXPECT_EQ(run.Num(1), 0);  // the command after it never ran
    // TolvDoEvents told the plug-in to stop: it did not turn a million times.
    EXPECT_LT(run.platform->Now(), 10000u);
    EXPECT_FALSE(run.engine->plugins.externalDrawing);
}

TEST(Plugins, LayerMessagesAndBadLayerNumbers) {
    TestGame game = PluginGame();
    game.File("0.txt", Game("setlayer 31, 0, \"t.dll\"\nsetlayer 0, 0, \"fill.dll\"",
                            "layermessage 31, \"hello\"\ngetret %1\ngetret $1"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Num(1), 5);
    EXPECT_EQ(run.Str(1), "echo:hello");
    EXPECT_EQ(run.engine->screen.updateRect, (Rect{0, 0, 639, 479}));

    const std::pair<const char*, const char*> errors[] = {
        {"layermessage 0, \"x\"", "そのレイヤにはメッセージ関数がありません。"},
        {"layermessage 32, \"x\"", "レイヤ番号が不正です"},
        {"layermessage -1, \"x\"", "レイヤ番号が不正です"},
    };
    for (const auto& [statement, message] : errors) {
        SCOPED_TRACE(statement);
        game.File("0.txt", Game("setlayer 0, 0, \"fill.dll\"", statement));
        EXPECT_EQ(game.Run().ErrorMessage(), message);
    }
    game.File("0.txt", Game("setlayer 32, 0, \"t.dll\"", ""));
    EXPECT_EQ(game.Run().ErrorMessage(), "レイヤ番号が不正です");
}

TEST(Plugins, TheClockLayerDrawsItsBar) {
    TestGame game = PluginGame();
    game.File("0.txt", Game("setlayer 2, 100, \"clock.dll/10,20,118,4\"",
                            "lsp 50, \"*2\"\nprint 1\nwait 20000\nlayermessage 2, \"seconds\"\n"
                            "getret %1\nprint 1"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    // n of 59 seconds: the first 2n of 118 columns filled.
    const int n = run.Num(1);
    EXPECT_GE(n, 20);
    EXPECT_LE(n, 21);
    const Surface& d = run.engine->screen.display;
    EXPECT_EQ(PixelAt(d, 10, 20), 0xFFC030u);
    EXPECT_EQ(PixelAt(d, 10 + 2 * n - 1, 23), 0xFFC030u);
    EXPECT_EQ(PixelAt(d, 10 + 2 * n, 20), 0x202040u);
    EXPECT_EQ(PixelAt(d, 127, 20), 0x202040u);
    EXPECT_EQ(PixelAt(d, 128, 20), 0u);
    EXPECT_EQ(PixelAt(d, 10, 24), 0u);
}

TEST(Plugins, EffectModulesRunUnlessEffectsAreCut) {
    TestGame game = PluginGame();
    WritePicture(game.Folder() / "white.bmp", 640, 480, 0xFFFFFF);
    game.File("0.txt", Game("", "bg \"white.bmp\", 1\nprint 99, 400, \"wipe.dll\""));
    std::vector<uint32_t> middles;
    game.Before([&](Engine& e) {
        static_cast<HeadlessPlatform&>(e.platform.window).onPresent = [&](const Surface& f) {
            middles.push_back(PixelAt(f, 320, 240));
        };
    });
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(PixelAt(run.engine->screen.display, 320, 240), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(run.platform->LastFrame(), 639, 479), 0xFFFFFFu);
    // The wipe showed the left half done before the right half.
    ASSERT_GE(middles.size(), 4u);
    EXPECT_NE(std::find(middles.begin(), middles.end(), 0u), middles.end());

    // Effects off, or cut while skipping: a plain copy, the module not even
    // loaded (a missing one is no error then).
    for (const char* setup : {"seteffectspeed 2", "effectcut"}) {
        SCOPED_TRACE(setup);
        TestGame cut = PluginGame();
        WritePicture(cut.Folder() / "white.bmp", 640, 480, 0xFFFFFF);
        cut.File("0.txt",
                 Game(std::string(setup) == "effectcut" ? setup : "",
                      std::string(std::string(setup) == "effectcut" ? "" : setup) +
                          "\nwait 10\nbg \"white.bmp\", 1\nprint 99, 400, \"missing.dll\""));
        GameRun r = cut.Run(std::string(setup) == "effectcut" ? "hold Ctrl" : "");
        EXPECT_EQ(r.ErrorMessage(), "");
        EXPECT_EQ(PixelAt(r.engine->screen.display, 320, 240), 0xFFFFFFu);
    }
    TestGame missing = PluginGame();
    missing.File("0.txt", Game("", "print 99, 400, \"missing.dll\""));
    EXPECT_EQ(missing.Run().ErrorMessage(), "エフェクトに指定したDLLが不正です");
}

TEST(Plugins, AllocDIBAndGetSpriteData) {
    TestGame game = PluginGame();
    WritePicture(game.Folder() / "big.bmp", 640, 480, 0x010203);
    WritePicture(game.Folder() / "cells.bmp", 600, 40, 0x808080, true);
    game.File("0.txt", Game("",
                            "exec_dll \"t.dll/alloc:big.bmp\"\ngetret $1\n"
                            "exec_dll \"t.dll/alloc:absent.bmp\"\ngetret $2\n"
                            "lsp 5, \":a/3,100,0;cells.bmp\", 0, 0\n"
                            "exec_dll \"t.dll/spritedata:5\"\ngetret $3\n"
                            "exec_dll \"t.dll/spritedata:1000\"\ngetret $4"));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.Str(1), "640 480 0 " + std::to_string(640 * 480 * 6) + " 1");
    EXPECT_EQ(run.Str(2), "0 0 0 0 0");
    EXPECT_EQ(run.Str(3), "100 40 3");
    EXPECT_EQ(run.Str(4), "-1 -1 -1");  // outside 0-999: left alone
}

TEST(Plugins, PictureArchiveAndSoundPressPlugins) {
    TestGame game = PluginGame();
    // A 2 x 1 picture: blue, then red.
    const std::string tpic = std::string("TPIC\2\1", 6) + std::string("\xFF\0\0\0\0\xFF", 6);
    game.RawFile("pic.tpc", tpic)
        .RawFile("bad.tpc", "TPIC\xFF\xFF")
        .RawFile("pack.txt",
                 "inner.txt=from the archive\nsound.raw=" + std::string(800, 'A') + "\n")
        .RawFile("loose.raw", std::string(800, '\x80'));
    game.File("0.txt",
              Game("spi \"t.dll|tpc\"\narc \"pack.txt|t.dll\"\nsoundpressplgin \"t.dll|raw\"",
                   "lsp 1, \":c;pic.tpc\", 0, 0\nprint 1\n"
                   "fileexist %1, \"inner.txt\"\n"
                   "dwave 1, \"loose.raw\"\ndwave 2, \"sound.raw\""));
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(PixelAt(run.engine->screen.display, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelAt(run.engine->screen.display, 1, 0), 0xFF0000u);
    EXPECT_EQ(run.Num(1), 1);  // found through the archive plug-in
    const std::vector<std::string> log = SoundLog(*run.engine);
    auto logged = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(logged("load 1 loose.raw")) << ::testing::PrintToString(log);
    EXPECT_TRUE(logged("load 2 sound.raw")) << ::testing::PrintToString(log);
    // The expanded copies are gone.
    EXPECT_FALSE(fs::exists(game.Folder() / "tmp" / "Tolvtmp.wav"));

    // A header that says more than the plug-in gave is refused.
    game.File("0.txt", Game("spi \"t.dll|tpc\"", "lsp 1, \"bad.tpc\", 0, 0"));
    EXPECT_EQ(game.Run().ErrorMessage(), "ロード失敗!");
}

// Bytes as the test plug-in's archive keeps them: "hex:" and two digits a byte.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "hex:";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string BmpBytes(const fs::path& folder, uint32_t rgb) {
    const fs::path path = folder / "made.bmp";
    WritePicture(path, 2, 1, rgb);
    std::string bytes = ReadText(path);
    fs::remove(path);
    return bytes;
}

TEST(Plugins, AnArchivePluginsCopyIsFoundAndDecodedAsALooseFileWouldBe) {
    TestGame game = PluginGame();
    // A 2 x 1 picture for the picture plug-in: green, then green.
    const std::string tpic =
        std::string("TPIC\2\1", 6) + std::string("\x01\xFF\x01\x01\xFF\x01", 6);
    const std::string lines = "inarc.bmp=" + Hex(BmpBytes(game.Folder(), 0x0000FF)) + "\n" +
                              "inarc2.tpc=" + Hex(tpic) + "\n" + Utf8ToSjis("絵.bmp") + "=" +
                              Hex(BmpBytes(game.Folder(), 0xFF0000)) + "\n";
    game.RawFile("data.mya", lines);
    const struct {
        const char* tag;
        uint32_t pixel;
    } cases[] = {
        {":c;inarc.bmp", 0x0000FF},
        // The plug-in matches another case and writes the name it stores.
        {":c;INARC.BMP", 0x0000FF},
        // A copy whose extension a picture plug-in reads goes to that plug-in.
        {":c;inarc2.tpc", 0x01FF01},
        // A two-byte name reaches the plug-in, and its copy the engine, in Shift-JIS.
        {":c;絵.bmp", 0xFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        game.File("0.txt", Game("spi \"t.dll|tpc\"\narc \"data.mya|t.dll\"",
                                std::string("lsp 1, \"") + c.tag + "\", 0, 0\nprint 1"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(PixelAt(run.engine->screen.display, 0, 0), c.pixel);
        // No copy and no folder of the plug-in's is left behind.
        std::error_code ec;
        EXPECT_TRUE(fs::is_empty(run.engine->tempFolder, ec) || !fs::exists(run.engine->tempFolder))
            << run.engine->tempFolder;
    }
}

TEST(Plugins, FilesThatCannotBeMappedAreRefusedBeforeLoading) {
    TestGame game = PluginGame();
    const std::string whole = ReadText(game.Folder() / "t.so");
    ASSERT_GT(whole.size(), 100u);
    // The first third, as a download cut short leaves it.
    game.RawFile("cut.so", whole.substr(0, whole.size() / 3));
    // The same object said to be for another processor (x86-64 or AArch64).
    std::string other = whole;
    other[18] = static_cast<char>(static_cast<unsigned char>(other[18]) == 0xB7 ? 0x3E : 0xB7);
    other[19] = 0;
    game.RawFile("other.so", other);
    ASSERT_EQ(::mkfifo((game.Folder() / "pipe.so").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"cut.dll", "the file is cut short"},
        {"other.dll", "not a plug-in for this machine"},
        {"pipe.dll", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& line : {"exec_dll \"" + std::string(c.name) + "\"",
                                        "print 99, 400, \"" + std::string(c.name) + "\""}) {
            game.File("0.txt", Game("", line));
            GameRun run = game.Run();
            EXPECT_EQ(run.ErrorMessage(), line.starts_with("exec_dll")
                                              ? "exec_dllへのDLL指定が不正です"
                                              : "エフェクトに指定したDLLが不正です");
            ASSERT_EQ(run.engine->plugins.cache.Slots().size(), 1u);
            EXPECT_EQ(run.engine->plugins.cache.Slots()[0].error, c.why);
        }
        // A layer does without the functions it cannot have.
        game.File("0.txt", Game("setlayer 0, 10, \"" + std::string(c.name) + "\"",
                                "lsp 10, \"*0\"\nprint 1\nwait 100"));
        EXPECT_EQ(game.Run().ErrorMessage(), "");
    }
}

TEST(Plugins, AnExceptionThrownByAPluginIsTheScriptError) {
    TestGame game;
    fs::copy_file(TOLVARINE_TEST_PLUGIN, game.Folder() / "probe.so");
    const struct {
        std::string define, start, function;
    } cases[] = {
        {"", "exec_dll \"probe.dll\"", "TolvPlugInMain"},
        {"setlayer 0, 10, \"probe.dll\"", "lsp 10, \"*0\"\nprint 1\nwait 100", "Timer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        game.File("0.txt", Game(c.define, c.start));
        GameRun run = game.Run();
        EXPECT_EQ(run.exit, ExitKind::Error);
        EXPECT_EQ(run.ErrorTitle(), "エラー");
        EXPECT_EQ(run.ErrorMessage(), "プラグインの関数" + c.function + "が例外を投げました。");
    }
}

// A "PAK" archive as examples/plugins/pak_archive.c reads it.
std::string PakBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto put32 = [](std::string& out, size_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    std::string head = "TPAK", data;
    put32(head, entries.size());
    size_t indexSize = 8;
    for (const auto& [name, bytes] : entries)
        indexSize += name.size() + 1 + 8;
    for (const auto& [name, bytes] : entries) {
        head += name;
        head.push_back('\0');
        put32(head, indexSize + data.size());
        put32(head, bytes.size());
        data += bytes;
    }
    return head + data;
}

// The guide's examples of the three file kinds, together: a PPM picture
// loose and inside a PAK archive (named in another case), and a raw sound
// expanded into a WAV file.
TEST(Plugins, TheGuidesPictureArchiveAndSoundPressExamples) {
    TestGame game;
    const fs::path examples = TOLVARINE_EXAMPLE_PLUGINS;
    for (const char* name : {"ppm_picture", "pak_archive", "raw_soundpress"})
        fs::copy_file(examples / (std::string(name) + ".so"),
                      game.Folder() / (std::string(name) + ".so"));
    // Two pixels, top line first, red-green-blue: blue then yellow.
    const std::string ppm =
        std::string("P6\n# made by hand\n2 1\n255\n") + std::string("\0\0\xFF\xFF\xFF\0", 6);
    game.RawFile("loose.ppm", ppm);
    game.RawFile("data.pak", PakBytes({{"other.txt", "x"}, {"sky.ppm", ppm}}));
    game.RawFile("beep.u8", std::string(2205, '\x80'));
    const char* define =
        "spi \"ppm_picture.dll|ppm\"\narc \"data.pak|pak_archive.dll\"\n"
        "soundpressplgin \"raw_soundpress|u8\"";
    for (const char* picture : {"loose.ppm", "Sky.PPM"}) {
        SCOPED_TRACE(picture);
        game.File("0.txt", Game(define, std::string("lsp 1, \":c;") + picture +
                                            "\", 0, 0\nprint 1\ndwave 1, \"beep.u8\"\nwait 50"));
        GameRun run = game.Run();
        ASSERT_EQ(run.ErrorMessage(), "");
        EXPECT_EQ(PixelAt(run.engine->screen.display, 0, 0), 0x0000FFu);
        EXPECT_EQ(PixelAt(run.engine->screen.display, 1, 0), 0xFFFF00u);
        const std::vector<std::string> log = SoundLog(*run.engine);
        EXPECT_NE(std::find(log.begin(), log.end(), "load 1 beep.u8"), log.end())
            << ::testing::PrintToString(log);
    }
}

}  // namespace
}  // namespace tolv::test
