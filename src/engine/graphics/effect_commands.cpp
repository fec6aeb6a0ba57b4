// effect, windoweffect, print and the effect settings; the shaking and
// flush-out commands that draw straight to the window.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/script/Arguments.h"
#include "engine/text/Waits.h"
#include "graphics/DrawPicture.h"

namespace tolv {
namespace {

// type [, duration [, picture]]: type 1 reads nothing more; 15 and 18 read the picture.
void ReadEffectDefinition(Engine& e, EffectEntry& entry) {
    entry.type = e.lexer.ReadExpr();
    entry.duration = 0;
    entry.picture.clear();
    if (entry.type == 1) return;
    e.lexer.ExpectComma();
    entry.duration = e.lexer.ReadExpr();
    if (entry.type == 15 || entry.type == 18) {
        e.lexer.ExpectComma();
        entry.picture = e.lexer.ReadStringExpr();
    }
}

void cmdEffect(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    if (n < 2 || n > 255) {
        ThrowScriptFault("パラメータエラー", "effect命令の第一パラメータは2～255です。");
    }
    e.lexer.ExpectComma();
    ReadEffectDefinition(e, e.defs.effects.table[n]);
}

void cmdWindoweffect(Engine& e) {
    ReadEffectDefinition(e, e.defs.effects.windowEffect);
}

}  // namespace

// print n [, duration [, picture]]: also the effect arguments of the picture commands.
void ReadEffectAndShow(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() != ',') {
        if (n == 0) return;  // UpdateRect keeps growing
        if (n < 0 || n > 255) ThrowScriptFault("エラー", "未定義のエフェクトを使いました");
        const EffectEntry entry = e.defs.effects.table[n];
        Rect r = e.screen.updateRect;
        ComposeScreen(e, &r);
        RunEffect(e, entry.type, entry.duration, entry.picture, &r);
        return;
    }
    e.lexer.ExpectComma();
    const int32_t duration = e.lexer.ReadExpr();
    std::string picture;
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() == ',') {
        e.lexer.ExpectComma();
        picture = e.lexer.ReadStringExpr();
    }
    Rect r = e.screen.updateRect;
    ComposeScreen(e, &r);
    RunEffect(e, n, duration, picture, &r);
}

namespace {

void cmdEffectblank(Engine& e) {
    e.defs.effects.blank = e.lexer.ReadExpr();
}
void cmdEffectcut(Engine& e) {
    e.defs.effects.cut = true;
}
void cmdSeteffectspeed(Engine& e) {
    e.defs.effects.speed = std::clamp(e.lexer.ReadExpr(), 0, 2);
}

void cmdGeteffectspeed(Engine& e) {
    const int n = ReadNumericDestination(e, "geteffectspeedの第一引数は数字変数です。");
    StoreNumeric(e, n, e.defs.effects.speed);
}

// The window shows DisplayBuffer moved by (dx, dy) with black where it left.
void ShowShifted(Engine& e, int dx, int dy) {
    Surface& win = e.screen.window;
    win.Fill(0);
    win.Blit(dx, dy, win.width, win.height, e.screen.display, 0, 0);
    e.platform.window.Present(win);
}

// Runs `steps` frames of `share` ms each, a turn of a wait that takes no
// input after each. A frame whose time has passed is dropped (the last is
// always shown), with at most one frame a millisecond: many frames in a
// short time last that time, not their count.
template <typename Frame>
void Frames(Engine& e, int64_t steps, double share, Frame frame) {
    if (steps <= 0) return;
    Wait wait(e, WaitAccepts::Nothing);
    const uint32_t start = e.platform.host.Now();
    auto at = [&](int64_t i) {  // when frame i is due, from the start
        return static_cast<uint32_t>(std::clamp(share * static_cast<double>(i), 0.0, 4.0e9));
    };
    for (int64_t i = 0;;) {
        frame(i);
        if (i + 1 >= steps) {
            wait.TurnUntil(start + at(steps));
            return;
        }
        // The next frame: the one whose time holds the next millisecond, or
        // the one after this, whichever comes later; shown from its time.
        const uint32_t nextMs = e.platform.host.Now() - start + 1;
        int64_t next = steps - 1;
        if (share > 0 && nextMs / share < static_cast<double>(steps))
            next = std::max(i + 1, static_cast<int64_t>(nextMs / share));
        next = std::min(next, steps - 1);
        wait.TurnUntil(start + std::max(at(next), std::min(nextMs, at(steps))));
        i = next;
    }
}

// A shift of the picture; beyond the screen's size it shows nothing more of it.
int ClampShift(const Engine& e, int64_t offset) {
    const int64_t reach = std::max(e.screen.width, e.screen.height);
    return static_cast<int>(std::clamp<int64_t>(offset, -reach, reach));
}

void cmdQuake(Engine& e) {
    const int64_t amplitude = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t d = e.lexer.ReadExpr();
    Frames(e, std::max(0, d / 100), 100, [&](int64_t) {
        const int r1 = e.defs.random.Next(), r2 = e.defs.random.Next();
        ShowShifted(e, ClampShift(e, amplitude * (r1 % 7 - 3)),
                    ClampShift(e, amplitude * (r2 % 7 - 3)));
    });
    RepaintWindow(e);
}

// n passes k = n ... 1, each 0 -> reach*k -> 0 -> -reach*k -> 0 in 16 steps.
void Shake(Engine& e, bool horizontal) {
    const int64_t n = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t d = e.lexer.ReadExpr();
    const int unit = horizontal ? 4 : 3;
    if (n > 0) {
        static constexpr int kPath[16] = {1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2, -1, 0};
        Frames(e, 16 * n, d / (16.0 * static_cast<double>(n)), [&](int64_t i) {
            const int64_t k = n - i / 16;
            const int offset = ClampShift(e, kPath[i % 16] * unit * k);
            ShowShifted(e, horizontal ? offset : 0, horizontal ? 0 : offset);
        });
    }
    RepaintWindow(e);
}
void cmdQuakex(Engine& e) {
    Shake(e, true);
}
void cmdQuakey(Engine& e) {
    Shake(e, false);
}

// flushout d (and yugami): zooms into the picture while it whitens.
void cmdFlushout(Engine& e) {
    const int32_t d = e.lexer.ReadExpr();
    ScreenBuffers& s = e.screen;
    const int W = s.width, H = s.height;
    s.snapshot = s.window;
    Frames(e, 28, d / 27.0, [&](int64_t frame) {
        const int step = static_cast<int>(frame);
        const int i = step + 4;
        const int cw = 3 * W / i, ch = 3 * H / i;
        const int cx = W / 2 - (3 * W / 2) / i, cy = H / 2 - (3 * H / 2) / i;
        for (int y = 0; y < H; ++y) {
            const int sy = std::clamp(cy + y * ch / H, 0, H - 1);
            const uint8_t* src = s.display.Row(sy);
            uint8_t* dst = s.snapshot.Row(y);
            for (int x = 0; x < W; ++x) {
                const int sx = std::clamp(cx + x * cw / W, 0, W - 1);
                for (int c = 0; c < 3; ++c)
                    dst[x * 3 + c] = static_cast<uint8_t>(std::min(255, src[sx * 3 + c] + 8 * i));
            }
        }
        s.snapshot.mode = TransparencyMode::Copy;
        s.snapshot.alpha = 64;
        DrawPicture(s.snapshot, s.composition, nullptr, 0, 0, W, H);
        s.snapshot.alpha = -1;
        ShowOnWindow(e, s.composition, Rect{0, 0, W - 1, H - 1});
    });
    s.display.Fill(0xFFFFFF);
    s.composition.Fill(0xFFFFFF);
    s.background.Fill(0xFFFFFF);
    RepaintWindow(e);
}

void cmdPrint(Engine& e) {
    ReadEffectAndShow(e);
}

}  // namespace

void RegisterEffectCommands(CommandTable& t) {
    t.Add("effect", cmdEffect, kDefineOnly);
    t.Add("windoweffect", cmdWindoweffect);
    t.Add("print", cmdPrint);
    t.Add("effectblank", cmdEffectblank, kDefineOnly);
    t.Add("effectcut", cmdEffectcut, kDefineOnly);
    t.Add("seteffectspeed", cmdSeteffectspeed);
    t.Add("geteffectspeed", cmdGeteffectspeed);
    t.Add("quake", cmdQuake);
    t.Add("quakex", cmdQuakex);
    t.Add("quakey", cmdQuakey);
    t.Add("flushout", cmdFlushout);
    t.Add("yugami", cmdFlushout);
}

}  // namespace tolv
