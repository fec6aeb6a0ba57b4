// Transition effects on the headless engine: final pictures, intermediate
// frames, speeds, skipping, shaking and the print command.
#include <gtest/gtest.h>

#include <cstring>

#include "TestGame.h"
#include "core/MulTable.h"
#include "engine/graphics/Effects.h"

namespace tolv::test {
namespace {

int M(int a, int b) {
    return a * b / 255;
}

// A started 320 x 240 engine showing an old picture, with a new one composed.
struct Stage {
    TestGame game;
    GameRun run;
    Engine* e = nullptr;
    explicit Stage(const std::string& define = "") {
        game.File("0.txt", ";mode320\n" + Game(define, ""));
        // A rule picture: its blue byte rises from left to right.
        Surface rule;
        rule.Create(16, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x)
                rule.Row(y)[x * 3] = static_cast<uint8_t>(x * 16);
        }
        rule.WriteBmp(game.Folder() / "rule.bmp");
        run = game.Run();
        e = run.engine.get();
        // The effects below run on the started engine as a command would; the
        // script's `end` is forgotten so that their waits do not stop at once.
        e->requests.Clear();
        Paint(e->screen.display, 7);
        Paint(e->screen.window, 7);
        Paint(e->screen.composition, 91);
    }
    static void Paint(Surface& s, int seed) {
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width * 3; ++x)
                s.Row(y)[x] = static_cast<uint8_t>((x * seed + y * 13) & 0xFF);
        }
    }
    HeadlessPlatform& platform() { return *run.platform; }
};

TEST(RunEffect, EveryTypeEndsOnTheRightPicture) {
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) {
        SCOPED_TRACE(type);
        Stage st;
        RunEffect(*st.e, type, 160, "rule.bmp", nullptr);
        EXPECT_EQ(st.e->screen.display.pixels, st.e->screen.composition.pixels);
        EXPECT_EQ(st.e->screen.window.pixels, st.e->screen.composition.pixels);
        EXPECT_EQ(st.platform().LastFrame().pixels, st.e->screen.composition.pixels);
    }
    for (int type : {0, 16, 90}) {
        SCOPED_TRACE(type);
        Stage st;
        const Surface old = st.e->screen.display;
        RunEffect(*st.e, type, 160, "", nullptr);
        EXPECT_NE(st.e->screen.display.pixels, st.e->screen.composition.pixels);
        if (type != 16) {
            EXPECT_EQ(st.e->screen.display.pixels, old.pixels);
        }
        if (type != 0) {
            EXPECT_EQ(st.e->screen.updateRect, (Rect{0, 0, 319, 239}));
        }
    }
}

TEST(RunEffect, ARulePictureFromTheArchive) {
    TestGame source;
    Surface rule;
    rule.Create(16, 8);
    for (int x = 0; x < 16; ++x)
        rule.Row(3)[x * 3] = static_cast<uint8_t>(x * 16);
    rule.WriteBmp(source.Folder() / "rule.bmp");
    TestGame game;
    ASSERT_EQ(RunPackTool("archive " + source.Folder().string() + " " +
                          (game.Folder() / "arc.tva").string()),
              0);
    game.File("0.txt", ";mode320\n" + Game("tva", ""));
    GameRun run = game.Run();
    Engine& e = *run.engine;
    e.requests.Clear();
    Stage::Paint(e.screen.composition, 91);
    RunEffect(e, 18, 160, "RULE.BMP", nullptr);
    EXPECT_EQ(e.screen.display.pixels, e.screen.composition.pixels);
}

TEST(RunEffect, CrossFadeFramesBlendAlternateBytes) {
    Stage st;
    const Surface old = st.e->screen.display;
    const Surface fresh = st.e->screen.composition;
    std::vector<Surface> frames;
    st.platform().onPresent = [&](const Surface& f) {
        if (frames.size() < 4) frames.push_back(f);
    };
    RunEffect(*st.e, 10, 512, "", nullptr);
    ASSERT_EQ(frames.size(), 4u);
    // On the virtual clock a frame takes no time, so alpha rises by one a
    // frame: frame 2 has alpha 3 in its even bytes and 2 in its odd ones.
    const Surface& f = frames[2];
    for (int y : {0, 100, 239}) {
        for (int i = 0; i < 320 * 3; i += 37) {
            const int a = i % 2 == 0 ? 3 : 2;
            const int want = M(a, fresh.Row(y)[i]) + M(255 - a, old.Row(y)[i]);
            ASSERT_EQ(f.Row(y)[i], want) << y << "," << i;
        }
    }
}

TEST(RunEffect, BlindsShowTheirColumnsStepByStep) {
    Stage st;
    std::vector<Surface> frames;
    st.platform().onPresent = [&](const Surface& f) { frames.push_back(f); };
    RunEffect(*st.e, 2, 160, "", nullptr);
    ASSERT_GE(frames.size(), 16u);
    const Surface& first = frames[0];
    const Surface& fresh = st.e->screen.composition;
    const Surface old = [] {
        Surface s;
        s.Create(320, 240);
        Stage::Paint(s, 7);
        return s;
    }();
    for (int x = 0; x < 320; ++x) {
        const uint8_t* want = (x % 16 == 0 ? fresh : old).Row(50) + x * 3;
        ASSERT_EQ(std::memcmp(first.Row(50) + x * 3, want, 3), 0) << "column " << x;
    }
}

TEST(RunEffect, SpeedsAndSkipping) {
    struct Case {
        int speed;
        bool skipping;
        bool cut;
        uint32_t ms;  // virtual time the blinds take, with the 30 ms pause after
    };
    const Case cases[] = {
        {0, false, false, 1600 + 30}, {1, false, false, 800 + 30}, {2, false, false, 0},
        {0, true, false, 200 + 30},   {0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << c.skipping << c.cut);
        Stage st;
        st.e->defs.effects.speed = c.speed;
        st.e->defs.effects.cut = c.cut;
        st.e->input.skipMode = c.skipping;
        int frames = 0;
        st.platform().onPresent = [&](const Surface&) { ++frames; };
        const uint32_t start = st.platform().Now();
        RunEffect(*st.e, 2, 1600, "", nullptr);
        EXPECT_EQ(st.platform().Now() - start, c.ms);
        EXPECT_EQ(frames, c.ms == 0 ? 1 : 17);
    }
}

TEST(RunEffect, FadesEndOnTimeWithAFrameAMillisecondAtMost) {
    // The fades follow the time since they began: 100 ms takes 100 ms of the
    // virtual clock, where every frame takes no time, in at most one frame a
    // millisecond (with the first frame and the repaint at the end); 0 ms
    // shows the first frame and the last.
    struct Case {
        int type;
        int ms;
    };
    for (const Case c : {Case{10, 100}, Case{15, 100}, Case{18, 100}, Case{10, 2000},
                         Case{18, 2000}, Case{10, 0}, Case{18, 0}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.ms);
        Stage st("effectblank 0");
        int frames = 0;
        st.platform().onPresent = [&](const Surface&) { ++frames; };
        const uint32_t start = st.platform().Now();
        RunEffect(*st.e, c.type, c.ms, "rule.bmp", nullptr);
        EXPECT_EQ(st.platform().Now() - start, static_cast<uint32_t>(c.ms));
        EXPECT_LE(frames, c.ms + 3);
        EXPECT_GE(frames, std::min(c.ms, 200) / 2 + 1);
        EXPECT_EQ(st.e->screen.display.pixels, st.e->screen.composition.pixels);
    }
}

TEST(RunEffect, HoldingCtrlShortensEffects) {
    // quake pumps the window's messages first, so the held key is seen.
    const std::string script = Game("effectblank 0", "quake 1, 100\nprint 2, 1600");
    GameRun normal = RunScript(script);
    GameRun held = RunScript(script, "hold Ctrl\n");
    ASSERT_EQ(held.exit, ExitKind::End) << held.ErrorMessage();
    EXPECT_EQ(normal.platform->Now() - held.platform->Now(), 1600u - 200u);
    GameRun cut =
        RunScript(Game("effectblank 0\neffectcut", "quake 1, 100\nprint 2, 1600"), "hold Ctrl\n");
    EXPECT_EQ(normal.platform->Now() - cut.platform->Now(), 1600u);
}

TEST(RunEffect, Errors) {
    struct Case {
        int type;
        const char* picture;
        const char* message;
    };
    const Case cases[] = {
        {-1, "", "未定義のエフェクトを使いました"},
        {42, "", "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
        {99, "fx.dll", "エフェクトに指定したDLLが不正です"},
        {15, "missing.bmp", "ファイルmissing.bmpを開けません。"},
    };
    for (const Case& c : cases) {
        Stage st;
        EXPECT_EQ(FaultOf([&] { RunEffect(*st.e, c.type, 100, c.picture, nullptr); }).message,
                  c.message);
    }
    Stage instant;
    instant.e->defs.effects.speed = 2;
    RunEffect(*instant.e, 99, 100, "fx.dll", nullptr);  // instant: no module needed
    EXPECT_EQ(instant.e->screen.display.pixels, instant.e->screen.composition.pixels);
}

TEST(EffectCommands, PrintAndDefinitions) {
    GameRun run =
        RunScript(";mode320\n" + Game("effect 5, 10, 200\neffect 6, 18, 300, \"rule.bmp\"\n"
                                      "effectblank 0\nwindoweffect 2, 100",
                                      "geteffectspeed %1: seteffectspeed 7: geteffectspeed %2\n"
                                      "print 0: print 1: print 5: print 2, 100"));
    ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
    const Engine& e = *run.engine;
    EXPECT_EQ(e.defs.effects.table[5].type, 10);
    EXPECT_EQ(e.defs.effects.table[5].duration, 200);
    EXPECT_EQ(e.defs.effects.table[6].picture, "rule.bmp");
    EXPECT_EQ(e.defs.effects.windowEffect.type, 2);
    EXPECT_EQ(e.defs.effects.blank, 0);
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_EQ(run.Num(2), 2);  // clamped to 0-2

    GameRun bad = RunScript(Game("effect 1, 10, 100", ""));
    EXPECT_EQ(bad.ErrorTitle(), "パラメータエラー");
    EXPECT_EQ(bad.ErrorMessage(), "effect命令の第一パラメータは2～255です。");
    GameRun undefined = RunScript(Game("", "print 7"));
    EXPECT_EQ(undefined.ErrorMessage(), "未定義のエフェクトを使いました");
}

TEST(EffectCommands, PrintWithNothingChangedCoversOnePixel) {
    Stage st;
    Engine& e = *st.e;
    e.screen.background.Fill(0x123456);
    e.screen.updateRect = Rect{};
    e.defs.script.buffer = std::string("1\n") + '\0';
    e.defs.script.pos = 0;
    ReadEffectAndShow(e);
    EXPECT_EQ(e.screen.display.Row(0)[0], 0x56);
    EXPECT_EQ(e.screen.display.Row(0)[3], (3 * 7) & 0xFF);  // pixel (1, 0) keeps the old picture
}

TEST(EffectCommands, ShakingEndsWhereItStarted) {
    for (const char* command : {"quake 4, 500", "quakex 2, 320", "quakey 3, 480", "flushout 270"}) {
        SCOPED_TRACE(command);
        GameRun run = RunScript(";mode320\n" + Game("", command));
        ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        EXPECT_EQ(run.engine->screen.window.pixels, run.engine->screen.display.pixels);
        EXPECT_GT(run.platform->framesPresented, 5);
    }
    GameRun flush = RunScript(";mode320\n" + Game("", "flushout 270"));
    EXPECT_EQ(flush.engine->screen.display.Row(10)[10], 255);
}

}  // namespace
}  // namespace tolv::test

namespace tolv::test {
namespace {

TEST(EffectCommands, ManyShakesInAShortTimeLastThatTime) {
    // 32,000 steps in 100 ms: the late ones are dropped, about one a
    // millisecond is shown, and the shake ends where it started.
    for (const char* shake : {"quakex 2000, 100", "quakey 2000, 100"}) {
        GameRun run = RunScript(Game("", shake));
        ASSERT_EQ(run.exit, ExitKind::End) << run.ErrorMessage();
        EXPECT_LT(run.platform->framesPresented, 250) << shake;
        EXPECT_LT(run.platform->Now(), 505u + 110u) << shake;
        EXPECT_EQ(run.engine->screen.window.pixels, run.engine->screen.display.pixels) << shake;
    }
}

TEST(RunEffect, NegativeDurationsTakeNoTimeAndHugeShakesStayOnScreen) {
    // A negative duration is no duration; a shake of 2^31 - 1 pixels
    // multiplies without overflowing and shifts the picture off the screen.
    GameRun quick = RunScript(Game("",
                                   "print 10, -1000\nquake 3, -500\nquakey 2, -100\n"
                                   "flushout -50\nquake 2147483647, 300"));
    ASSERT_EQ(quick.exit, ExitKind::End) << quick.ErrorMessage();
    EXPECT_LT(quick.platform->Now(), 505u + 300u + 100u);
}

}  // namespace
}  // namespace tolv::test
