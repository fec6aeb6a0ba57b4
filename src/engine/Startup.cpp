#include "engine/Startup.h"

#include <new>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/StopSignals.h"
#include "engine/WindowProcedure.h"
#include "engine/authoring/Debugger.h"
#include "engine/persist/PersistentData.h"
#include "engine/plugin/PluginCalls.h"
#include "engine/script/ScriptLoader.h"
#include "engine/script/ScriptLoop.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

// The resource menu with the platform's faces in its font menu, on the
// window again after definereset unless the script removed it.
void ShowResourceMenu(Engine& e) {
    e.window.menuCustomised = false;
    e.defs.menu.FillFonts(e.defs.menu.entries[1], e.platform.host.FontFaces());
    e.window.tickedFont = kMenuFontDefault;
    if (e.restarted && !e.window.menuDeleted && !e.window.fullScreen) ShowMenuBar(e);
}

// The start-up sequence from the point definereset comes back to. Start-up
// proper (COM, the timer period, sound devices, the Ogg decoder and the
// mixer) has nothing to prepare here: the sound layer opens itself.
[[noreturn]] void InitSequence(Engine& e) {
    InitSound(e);  // no output is no error: nothing plays
    ReadConfig(e);
    e.requests.reset = false;
    e.play.csv.Close();
    for (;;) {
        // Everything *define sets up starts from its defaults.
        e.defs = Definitions{};
        ReadSettingsFolder(e);  // the save folder the last run kept
        e.settings.ResetScriptChoices();
        e.defs.random.Seed(e.seed.value_or(e.platform.host.Now()));
        StopAllSound(e);
        // The script and the screen at the size its header line gives.
        LoadScript(e);
        e.defs.scene.FitScreen(e.screen.width, e.screen.height);
        e.screen.CreateSurfaces();
        e.vars.ClearLocals();
        ReadGlobals(e);
        e.screen.CreateTextLayer();
        e.vars.ResetDefinitions();  // limits, arrays, aliases
        ShowResourceMenu(e);
        MakePlayerAidsMenu(e);
        AddDebugMenu(e);
        e.requests.Clear();
        e.input.ClearPerPlayFlags();
        // *define, then the window and the game loop until definereset.
        BuildLabelTable(e);
        if (std::string why; !ResolveBreakpoints(e, why)) {
            e.debug.breakError = why;
            throw RunEnd{ExitKind::BadBreak};
        }
        ScriptLoop(e, true);
        if (e.requests.quit) throw RunEnd{ExitKind::End};
        LoadLogs(e);
        LoadDefaultArrows(e);
        ApplySettings(e);
        MakeLineFont(e);  // a game without a usable font stops here, clearly
        ShowMenuBar(e);
        e.platform.window.ShowMainWindow();
        RepaintWindow(e);
        Pause(e, 500);
        StartWindowTimer(e);
        do {
            RestartGame(e);
            Pause(e, 5);
            ScriptLoop(e, false);
            if (e.requests.quit) throw RunEnd{ExitKind::End};
        } while (!e.requests.reset);
        e.restarted = true;
    }
}

}  // namespace

// The layers' Finalize where no end path ran it yet (a headless limit, a
// stop signal); a plug-in that ends the run from there ends it all the same.
static void FinalizeAtEnd(Engine& e) {
    try {
        FinalizePlugins(e);
    } catch (const ScriptFault& fault) {
        try {
            ReportScriptError(e, fault);  // its box, as any fault has
        } catch (...) {                   // the run is over already
        }
    } catch (...) {  // the run is over already
    }
}

// Every end of a run after start-up lets the layers finish and takes what
// outlives it along.
static ExitKind Ended(Engine& e, const RunEnd& end) {
    FinalizeAtEnd(e);
    WritePersistentData(e);
    return end.kind;
}

// A fault of the script, shown once here, ends the run as an error.
static ExitKind Ended(Engine& e, const ScriptFault& fault) {
    try {
        ReportScriptError(e, fault);
    } catch (const RunEnd& end) {
        return Ended(e, end);
    }
}

ExitKind RunEngine(Engine& e) {
    // While a modal box is open, WindowTimer goes on ticking behind it.
    e.platform.dialogs.SetModalTick([&e] {
        TickWindowTimer(e);
        return StopSignal() != 0;
    });
    // The timer ends with the run, as it does with the window.
    struct StopTicks {
        Engine& e;
        ~StopTicks() {
            e.platform.dialogs.SetModalTick(nullptr);
            e.window.timerRunning = false;
        }
    } stopTicks{e};
    try {
        const int depth = e.platform.window.ScreenDepth();
        if (depth == 1 || depth == 4 || depth == 8) {
            if (e.releaseInstanceLock) e.releaseInstanceLock();
            e.platform.dialogs.MessageBox(
                "起動エラー", "このプログラムの実行にはハイカラー以上の環境が必要です。",
                BoxButtons::Ok, BoxIcon::None);
            return ExitKind::Error;
        }
        e.platform.window.CreateMainWindow(e.screen.width, e.screen.height);
        InitSequence(e);
    } catch (const RunEnd& end) {
        return Ended(e, end);
    } catch (const ScriptFault& fault) {
        return Ended(e, fault);
    } catch (const std::bad_alloc&) {
        // Memory that could not be had ends the game as a script error does:
        // the box, the report, what outlives the run.
        return Ended(e, ScriptFault{"エラー", "メモリが足りません。"});
    }
    return ExitKind::Error;
}

void RestartGame(Engine& e) {
    e.requests.title = false;
    e.requests.loadNotice = false;
    StopAllSound(e);
    e.play.csv.Close();
    // Everything of the last play is forgotten at once: the call stack, the
    // scene (sprites, standing pictures, overlays, filters; the background
    // "black"), the text window's defaults, the backlog, the traps, the
    // selection, the text buttons and deferred waits, the save point, the
    // right-click switch. What follows makes again what a play starts with.
    e.play = Play{};
    BuildArchiveIndex(e.ArchiveFiles());
    e.play.savePoint.enabled = true;
    e.play.display.nextButton = e.defs.display.buttonBase;
    e.play.backlog.pageLimit = e.defs.backlogViewer.pageLimit;
    e.play.backlog.recording = true;
    e.play.backlog.Clear();
    ReloadWaitCursors(e);
    e.play.textWindow.FitScreen(e.screen.width, e.screen.height);
    e.play.textWindow.currentFace = e.settings.fontFace;
    e.screen.PaintBlack();
    RepaintWindow(e);
    e.screen.updateRect = Rect{};
    e.vars.ClearLocals();
    StartSoundThread(e);
    GotoLabel(e, "start");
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
