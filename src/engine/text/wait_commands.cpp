// The commands of click waits, timed waits, timers, the player's modes,
// the wait cursors and the mouse.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/WindowProcedure.h"
#include "engine/graphics/Animation.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureCommandSteps.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"

namespace tolv {
namespace {

// A negative time waits no time.
uint32_t ReadMilliseconds(Engine& e) {
    return static_cast<uint32_t>(std::max(0, e.lexer.ReadExpr()));
}

// wait ms: a click does not shorten it; pressing and releasing Enter does.
void cmdWait(Engine& e) {
    TimedWait(e, ReadMilliseconds(e), false);
}

// delay ms: a click, the skip key or skip mode ends it.
void cmdDelay(Engine& e) {
    TimedWait(e, ReadMilliseconds(e), true);
}

// What click, lrclick and clickpos do once the wait is over.
void AfterClick(Engine& e) {
    if (e.requests.title) RestartGame(e);
}

void cmdClick(Engine& e) {
    ClickWait(e);
    AfterClick(e);
}

// lrclick: a left (1) or right (0) click, for getret.
void cmdLrclick(Engine& e) {
    InputState& in = e.input;
    in.leftClicked = in.rightClicked = false;
    Wait wait(e, WaitAccepts::Player);
    while (!(wait.Turn(5) && (in.leftClicked || in.rightClicked)))
        AnimationStep(e);
    e.defs.sharedReturn.value = in.leftClicked ? 1 : 0;
    in.leftClicked = in.rightClicked = false;
    AfterClick(e);
}

void cmdClickclear(Engine& e) {
    e.input.clickX = e.input.clickY = -1;
}

void cmdClickpos(Engine& e) {
    const int x = ReadNumericDestination(e, "clickposの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const int y = ReadNumericDestination(e, "clickposの第ニ引数は数字変数です。");
    ClickWait(e);
    AfterClick(e);
    e.vars.num[static_cast<size_t>(x)] = e.input.clickX;
    e.vars.num[static_cast<size_t>(y)] = e.input.clickY;
    e.vars.ApplyIntLimits();
}

void cmdGetmousepos(Engine& e) {
    const int x = ReadNumericDestination(e, "getmouseposの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const int y = ReadNumericDestination(e, "getmouseposの第ニ引数は数字変数です。");
    e.vars.num[static_cast<size_t>(x)] = e.input.mouseX;
    e.vars.num[static_cast<size_t>(y)] = e.input.mouseY;
}

void cmdAutoclick(Engine& e) {
    const int32_t ms = e.lexer.ReadExpr();
    e.defs.waits.autoclick = ms > 0;
    e.defs.waits.autoclickMs = static_cast<uint32_t>(std::max(ms, 0));
    PostCommand(e, kMenuClickDefault);
}

void cmdAutomodeTime(Engine& e) {
    e.settings.autoWait = e.lexer.ReadExpr();
}

void cmdAutomodeTime2(Engine& e) {
    PlayerSettings& s = e.settings;
    s.autoWaitMin = ReadNumberThenComma(e);
    s.autoWait = ReadNumberThenComma(e);
    s.autoWaitMax = e.lexer.ReadExpr();
}

void cmdResettimer(Engine& e) {
    e.timerBase = e.platform.host.Now();
}

// waittimer ms: until ms after the timer base.
void cmdWaittimer(Engine& e) {
    const uint32_t target = e.timerBase + static_cast<uint32_t>(e.lexer.ReadExpr());
    Wait wait(e, WaitAccepts::Input);
    wait.Turn(2);
    while (static_cast<int32_t>(e.platform.host.Now() - target) < 0) {
        wait.Turn(5);
        AnimationStep(e);
    }
}

// spwait n: until sprite n's animation has run once: a run-once animation
// (mode 1) to its last cell, a repeating one (mode 0) to its last cell, a
// back-and-forth one (mode 2) back to cell 0; then the last cell's time.
// A sprite that does not animate (hidden, one cell, another mode) is not
// waited for: its cell would never change.
void cmdSpwait(Engine& e) {
    SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(ReadSpriteNumber(e))];
    Surface& p = s.picture;
    const int mode = p.animationMode;
    if (s.name.empty() || !s.visible || p.cellCount <= 1 || mode < 0 || mode > 2) return;
    // A clickable wait that skip mode ends before its animation step: the
    // step is taken here too, or skipping would never see the cell change.
    auto step = [&e] {
        TimedWait(e, 0, true);
        AnimationStep(e);
    };
    if (mode != 1 && p.currentCell == 0) {
        while (p.currentCell == 0)
            step();
    }
    const int end = mode == 2 ? 0 : p.cellCount - 1;
    while (p.currentCell != end)
        step();
    if (mode == 1) {
        TimedWait(e, CurrentCellWait(p), true);
        return;
    }
    // The last cell's time, without wrapping round meanwhile.
    const uint32_t last = CurrentCellWait(p);
    {
        struct KeepCellWait {
            Surface& p;
            int saved;
            ~KeepCellWait() { p.cellWait = saved; }
        } keep{p, p.cellWait};
        p.cellWait = 99999;
        TimedWait(e, last, true);
    }
    p.animationClock = 0;
}

// A variable that takes a number the command works out.
void StoreIn(Engine& e, const char* message, int32_t value) {
    const int n = ReadNumericDestination(e, message);
    e.vars.num[static_cast<size_t>(n)] = value;
    e.vars.ApplyIntLimits();
}

void cmdGettimer(Engine& e) {
    StoreIn(e, "gettimerの引数は数字変数です。",
            static_cast<int32_t>(e.platform.host.Now() - e.timerBase));
}

void cmdSkipoff(Engine& e) {
    e.input.skipMode = e.input.autoMode = false;
}

void cmdIsskip(Engine& e) {
    StoreIn(e, "isskipの引数は数字変数です。", e.input.autoMode ? 2 : e.input.skipMode ? 1 : 0);
}

void cmdIsfull(Engine& e) {
    StoreIn(e, "isfullの引数は数字変数です。", e.window.fullScreen ? 1 : 0);
}

void cmdCheckpage(Engine& e) {
    const int n = ReadNumericDestination(e, "checkpageの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    const int32_t pages = e.lexer.ReadExpr();
    e.vars.num[static_cast<size_t>(n)] = e.play.backlog.Holds(pages) ? 1 : 0;
}

// setcursor, abssetcursor: slot, tag, x, y.
void SetCursor(Engine& e, bool relative) {
    const int32_t slot = ReadNumberThenComma(e);
    if (slot != 0 && slot != 1) {
        ThrowScriptFault("エラー", "カーソルは０（通常）と１（クリック消去用）です。");
    }
    const std::string tag = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    WaitCursor& c = e.play.waits.cursors[static_cast<size_t>(slot)];
    c.offsetX = OnPlane(ReadNumberThenComma(e));
    c.offsetY = OnPlane(e.lexer.ReadExpr());
    c.relative = relative;
    c.tag = tag.substr(0, 255);
    LoadTaggedPicture(e, c.tag, c.picture);
}

void cmdSetcursor(Engine& e) {
    SetCursor(e, true);
}
void cmdAbssetcursor(Engine& e) {
    SetCursor(e, false);
}

void cmdClickvoice(Engine& e) {
    e.defs.waits.clickVoice = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    e.defs.waits.pageVoice = e.lexer.ReadStringExpr();
}

// The pixel position of the next character cell (without the ruby offset).
void cmdGetcursorpos(Engine& e) {
    const char* message = "getcurposの第１，２引数は数字変数です。";
    const int x = ReadNumericDestination(e, message);
    e.lexer.ExpectComma();
    const int y = ReadNumericDestination(e, message);
    const TextWindow& w = e.play.textWindow;
    const TextCursor& c = w.cursor;
    if (w.vertical) {
        e.vars.num[static_cast<size_t>(x)] = w.originX + (w.columns - c.line - 1) * w.pitchX;
        e.vars.num[static_cast<size_t>(y)] = w.originY + c.column * w.pitchY;
    } else {
        e.vars.num[static_cast<size_t>(x)] = w.originX + c.column * w.pitchX;
        e.vars.num[static_cast<size_t>(y)] = w.originY + c.line * w.pitchY;
    }
}

void cmdGetnextline(Engine& e) {
    const char* message = "getnextlineの第１，２引数は数字変数です。";
    const int x = ReadNumericDestination(e, message);
    e.lexer.ExpectComma();
    const int y = ReadNumericDestination(e, message);
    const TextWindow& w = e.play.textWindow;
    StoreNumeric(e, x, w.originX);
    StoreNumeric(e, y, w.originY + (w.cursor.line + 1) * w.pitchY);
}

}  // namespace

void RegisterWaitCommands(CommandTable& t) {
    t.Add("wait", cmdWait);
    t.Add("delay", cmdDelay);
    t.Add("click", cmdClick);
    t.Add("lrclick", cmdLrclick);
    t.Add("clickclear", cmdClickclear);
    t.Add("clickpos", cmdClickpos);
    t.Add("getmousepos", cmdGetmousepos);
    t.Add("autoclick", cmdAutoclick);
    t.Add("automode_time", cmdAutomodeTime);
    t.Add("automode_time2", cmdAutomodeTime2);
    t.Add("spwait", cmdSpwait);
    t.Add("resettimer", cmdResettimer);
    t.Add("waittimer", cmdWaittimer);
    t.Add("gettimer", cmdGettimer);
    t.Add("skipoff", cmdSkipoff);
    t.Add("isskip", cmdIsskip);
    t.Add("isfull", cmdIsfull);
    t.Add("checkpage", cmdCheckpage);
    t.Add("setcursor", cmdSetcursor);
    t.Add("abssetcursor", cmdAbssetcursor);
    t.Add("clickvoice", cmdClickvoice, kDefineOnly);
    t.Add("getcursorpos", cmdGetcursorpos);
    t.Add("getnextline", cmdGetnextline);
}

}  // namespace tolv
