#include "host/Startup.h"

#include <sstream>
#include <string>

#include "files/GameFiles.h"
#include "host/Engine.h"
#include "host/WindowProcedure.h"
#include "script/ScriptLoader.h"
#include "script/ScriptLoop.h"
#include "text/Waits.h"

namespace tolv {
namespace {

void ClearPerPlayFlags(Engine& e) {
    e.input.skipMode = false;
    e.input.autoMode = false;
}

// Steps 9 to 34 of the start-up sequence; step 9 is where definereset comes back.
[[noreturn]] void InitSequence(Engine& e) {
    // Steps 1 to 5 (COM, the timer period, sound devices, the Ogg decoder and
    // the mixer) have nothing to prepare here; the sound layer opens itself.
    ReadConfig(e);             // 6
    e.requests.reset = false;  // 8
    e.csv.Close();
    for (;;) {
        e.userCommands.clear();  // 11
        e.userCommandSet.clear();
        e.debugLog = false;              // 10
        e.settings.readSkipMode = true;  // 12: the player's choices back to their defaults
        e.settings.textSpeedChoice = 1;
        e.settings.soundOn = true;
        e.settings.cdAudioOn = true;
        ClearPerPlayFlags(e);
        e.random.Seed(e.platform.Now());                 // 13
        e.sound.StopAll();                               // 14
        LoadScript(e);                                   // 16
        e.screen.CreateSurfaces();                       // 18
        e.vars.ClearLocals();                            // 19
        e.vars.ClearGlobals();                           // 20: no saved global variables yet
        e.screen.CreateTextLayer();                      // 21
        e.vars.ResetDefinitions();                       // 12 and 24: limits, arrays, aliases
        e.effects.ResetTable();                          // 23
        e.effects.windowEffect = EffectEntry{1, 0, {}};  // 15
        // 12: the resource menu again, with its font items (25); 26: back on the window.
        e.window.menuCustomised = false;
        e.menu = MenuBar::Resource();
        e.menu.FillFonts(e.menu.entries[1], e.platform.FontFaces());
        e.window.tickedFont = kMenuFontDefault;
        if (e.restarted && !e.window.menuDeleted && !e.window.fullScreen) ShowMenuBar(e);
        e.requests.Clear();  // 27
        ClearPerPlayFlags(e);
        BuildLabelTable(e);   // 28
        ScriptLoop(e, true);  // 29
        if (e.requests.quit) throw RunEnd{ExitKind::End};
        ShowMenuBar(e);
        e.platform.ShowMainWindow();  // 33
        RepaintWindow(e);
        e.platform.Sleep(500);
        StartWindowTimer(e);
        do {  // 34
            RestartGame(e);
            e.platform.Sleep(5);
            ScriptLoop(e, false);
            if (e.requests.quit) throw RunEnd{ExitKind::End};
        } while (!e.requests.reset);
        e.restarted = true;
    }
}

}  // namespace

ExitKind RunEngine(Engine& e) {
    // While a modal box is open, WindowTimer goes on ticking behind it.
    e.platform.SetModalTick([&e] { TickWindowTimer(e); });
    // The timer ends with the run, as it does with the window.
    struct StopTicks {
        Engine& e;
        ~StopTicks() {
            e.platform.SetModalTick(nullptr);
            e.window.timerRunning = false;
        }
    } stopTicks{e};
    try {
        const int depth = e.platform.ScreenDepth();
        if (depth == 1 || depth == 4 || depth == 8) {
            if (e.releaseInstanceLock) e.releaseInstanceLock();
            e.platform.MessageBox("起動エラー",
                                  "このプログラムの実行にはハイカラー以上の環境が必要です。",
                                  BoxButtons::Ok, BoxIcon::None);
            return ExitKind::Error;
        }
        e.random.Seed(e.platform.Now());
        e.platform.CreateMainWindow(e.screen.width, e.screen.height);
        InitSequence(e);
    } catch (const RunEnd& end) {
        return end.kind;
    }
}

void RestartGame(Engine& e) {
    e.requests.title = false;
    e.sound.StopAll();
    e.csv.Close();
    ClearClickTrap(e);
    e.display.tagLog.clear();
    e.textWindow.Reset();
    e.screen.PaintBlack();
    RepaintWindow(e);
    e.screen.updateRect = Rect{};
    e.scene.StartGame();
    e.vars.ClearLocals();
    GotoLabel(e, "start");
    e.callStack.Clear();
}

void ReadConfig(Engine& e) {
    e.cdFadeOff = false;
    auto path = FindGameFile(e.gameFolder, "config.txt");
    // The file is optional: one that is not a readable regular file of sane
    // size counts as missing.
    constexpr uint64_t kMaxConfigBytes = 1 << 20;
    auto text = path ? ReadWholeFile(*path, kMaxConfigBytes) : std::nullopt;
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 255) line.resize(255);
        if (line.compare(0, 9, "cdfadeoff") == 0) e.cdFadeOff = true;
    }
}

}  // namespace tolv
