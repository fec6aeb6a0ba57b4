/*
 * Carries out the menu bar's commands on the engine's state. RunMenuCommand takes an identifier
 * and changes a setting, a window or input flag, or opens a dialog whose callback writes the
 * settings. Check marks live in the model e.defs.menu, and ShowMenuBar hands that model to the
 * platform window, so the model has to be changed first and shown afterwards. InitSequence adds
 * the debugging entries to each freshly made bar, and FinaliseMenuAtGame brings a customised bar
 * in line with the settings.
 */
#include "engine/MenuBarActions.h"

#include <algorithm>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/WindowProcedure.h"
#include "engine/authoring/Debugger.h"

namespace tolv {
namespace {

// modeSwitching stays set for the whole change and is cleared on each path. When the platform
// refuses full screen, fullScreen and menuHidden keep their old values, so the state still
// describes a window.
void SwitchFullScreen(Engine& e, bool on) {
    WindowState& w = e.window;
    w.modeSwitching = true;
    if (on && e.platform.window.SetFullScreen(true)) {
        w.fullScreen = true;
        w.menuHidden = true;
        e.platform.window.SetMenuBar({});
        e.platform.window.Present(e.screen.window);
    } else if (!on) {
        w.fullScreen = false;
        e.platform.window.SetFullScreen(false);
        // Cleared before ShowMenuBar, which reads both flags to decide whether there is a bar to
        // show.
        w.menuHidden = false;
        ShowMenuBar(e);
        e.platform.window.Present(e.screen.window);
    }
    w.modeSwitching = false;
}

void CdDriveDialog(Engine& e) {
    std::vector<std::string> items = e.platform.host.CdDrives();
    // Index 0 is the default drive, put in front of the list further down, hence the i + 1. With
    // drives D: and E: and E: in use, i is 1 and selected is 2, which is E: in the longer list. A
    // drive that is no longer listed falls back to 0.
    int selected = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == e.settings.cdDrive) selected = static_cast<int>(i + 1);
    }
    items.insert(items.begin(), "デフォルト");
    auto chosen = e.platform.dialogs.ChooseFromList("ＣＤドライブ選択", items, selected);
    // No choice, or an index outside the list, leaves the drive and the track as they are.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(items.size())) return;
    e.settings.cdDrive = *chosen == 0 ? "" : items[static_cast<size_t>(*chosen)];
    RestartCdTrack(e, true);
}

void VolumeDialog(Engine& e) {
    PlayerSettings& s = e.settings;
    // The music bar shows the music's attenuation in force now.
    e.platform.dialogs.VolumeDialog({s.voiceVolume, s.seVolume, MusicAttenuation(e)},
                                    !e.window.noMusicBar, [&](const std::array<int, 3>& v) {
                                        // The values are attenuations, 0 full and 100 silent, so
                                        // the clamp keeps them in the range the settings use.
                                        // Channel 0 follows the voice volume, channels 1 to 49 the
                                        // effects volume.
                                        s.voiceVolume = std::clamp(v[0], 0, 100);
                                        s.seVolume = std::clamp(v[1], 0, 100);
                                        s.bgmVolume = std::clamp(v[2], 0, 100);
                                        SetMusicVolume(e, s.bgmVolume);
                                        SetChannelVolume(e, 0, s.voiceVolume);
                                        for (int ch = 1; ch <= 49; ++ch)
                                            SetChannelVolume(e, ch, s.seVolume);
                                    });
}

// The slider dialogs: the value is clamped into the range first.
// The text speed's dialog writes the window's speed and the first entry of
// the speed table; the auto-mode dialog the auto-mode wait.
void SpeedDialog(Engine& e, bool autoSpeed) {
    PlayerSettings& s = e.settings;
    // A reference, so store writes straight into the player's settings or the current play. The
    // text speed there is lost when RestartGame makes a new Play, which is why store also keeps it
    // in the definitions.
    int& value = autoSpeed ? s.autoWait : e.play.textWindow.speed;
    const int lo = autoSpeed ? s.autoWaitMin : s.textSpeedMin;
    const int hi = autoSpeed ? s.autoWaitMax : s.textSpeedMax;
    auto store = [&](int v) {
        value = v;
        if (!autoSpeed) e.defs.textSettings.defaultSpeed[0] = v;
    };
    // Stored only when out of range: with limits 0 and 100, a speed of 120 becomes 100 in both
    // places, while a speed of 50 leaves defaultSpeed[0] untouched. Should lo exceed hi, this form
    // gives lo, where std::clamp would be undefined.
    if (value != std::max(lo, std::min(value, hi))) store(std::max(lo, std::min(value, hi)));
    e.platform.dialogs.SliderDialog(autoSpeed ? "オートモード速度設定" : "文字表示設定",
                                    autoSpeed ? "オートモード速度" : "表示速度", lo, hi, value,
                                    store);
}

void ChooseFont(Engine& e, int id) {
    if (id == kMenuFontDefault) {
        e.settings.fontFace = e.defaultFont;
    } else {
        const MenuItem* item = e.defs.menu.Find(id);
        // An unknown identifier returns before anything changes, so the face and the tick stay in
        // step.
        if (!item) return;
        e.settings.fontFace = item->caption;
    }
    e.defs.menu.Tick(id);
    e.window.tickedFont = id;
    ShowMenuBar(e);
}

}  // namespace

void ShowMenuBar(Engine& e) {
    const WindowState& w = e.window;
    const bool none = w.menuDeleted || (w.fullScreen && w.menuHidden);
    // Null entries mean no bar. The player aids' menu is passed along even then.
    MenuDescription shown{nullptr, 0, &e.aids.menu, e.aids.menuVersion};
    if (!none) {
        shown.entries = &e.defs.menu.entries;
        shown.version = e.defs.menu.version;
    }
    e.platform.window.SetMenuBar(shown);
}

// Needs a bar without these entries: a second call on the same bar would append them twice.
// InitSequence replaces the definitions before each call. Captions are converted because the model
// holds Shift-JIS.
void AddDebugMenu(Engine& e) {
    if (!GameFileExists(e.gameFolder, "31415926")) return;
    auto item = [](const char* utf8, int id, bool on) {
        return MenuItem{Utf8ToSjis(utf8), id, on, {}, false};
    };
    e.defs.menu.entries.push_back(
        MenuItem{Utf8ToSjis("デバッグ"),
                 0,
                 false,
                 {item("デバッグウィンドウ", kMenuDebugWindow, e.debug.open),
                  item("ステップ実行", kMenuDebugStep, e.debug.stepMode),
                  item("デバッグログ", kMenuDebugLog, e.defs.debugLog)},
                 true});
    e.defs.menu.Changed();
}

// A debugging entry: its switch turned over, its tick following it. A game
// without the marker file has no such entries to choose.
void SwitchDebugAid(Engine& e, int id) {
    MenuItem* item = e.defs.menu.Find(id);
    if (!item) return;
    // Any identifier other than the first two selects the debug log, so callers must pass only the
    // three debugging commands.
    bool& on = id == kMenuDebugWindow ? e.debug.open
               : id == kMenuDebugStep ? e.debug.stepMode
                                      : e.defs.debugLog;
    on = !on;
    item->checked = on;
    e.defs.menu.Changed();
}

// Cases that break go on to ShowMenuBar at the end, because they changed a tick or the bar. Cases
// that return leave the bar alone or have shown it themselves, as ChooseFont does. A new case that
// ticks an item should break.
void RunMenuCommand(Engine& e, int id) {
    WindowState& w = e.window;
    PlayerSettings& s = e.settings;
    MenuBar& m = e.defs.menu;
    switch (id) {
        case kDebuggerContinue:
        case kDebuggerStep:
        case kDebuggerStepOver:
        case kDebuggerClose:
            RunDebuggerCommand(e, id);
            return;
        case kMenuDebugWindow:
        case kMenuDebugStep:
        case kMenuDebugLog:
            SwitchDebugAid(e, id);
            break;
        case kMenuEnd:
            CloseSequence(e);
            return;
        case kMenuFull:
            m.Tick(kMenuFull);
            if (!w.fullScreen) SwitchFullScreen(e, true);
            break;
        case kMenuWindow:
            if (w.menuHidden && !w.menuDeleted) w.menuHidden = false;
            m.Tick(kMenuWindow);
            if (w.fullScreen) SwitchFullScreen(e, false);
            break;
        case kMenuVersion:
            e.platform.dialogs.MessageBox(
                "バージョン情報",
                SjisToUtf8(e.versionLines[0]) + "\n" + SjisToUtf8(e.versionLines[1]),
                BoxButtons::Ok, BoxIcon::Information);
            return;
        // Skipping is refused only when read-only skipping is on and the current position is
        // unread. Without read marks nothing counts as unread, so skipping starts.
        case kMenuSkip: {
            const bool unread =
                e.global.readMarks.present && !e.global.readMarks.IsRead(e.defs.script.pos);
            if (!(s.readSkipMode && unread)) e.input.skipMode = true;
            return;
        }
        case kMenuClickPage:
            if (e.defs.waits.autoclick) return;  // autoclick decides every click wait
            m.Tick(kMenuClickPage);
            s.pageMode = true;
            break;
        case kMenuClickDefault:
            m.Tick(kMenuClickDefault);
            s.pageMode = false;
            break;
        case kMenuTextSlow:
        case kMenuTextMiddle:
        case kMenuTextFast:
            m.Tick(id);
            // The three identifiers are consecutive, so the difference is the choice:
            // kMenuTextFast, 40016 - 40014, gives 2.
            s.textSpeedChoice = id - kMenuTextSlow;
            break;
        case kMenuWaveOn:
        case kMenuWaveOff:
            m.Tick(id);
            s.soundOn = id == kMenuWaveOn;
            break;
        case kMenuAuto:
            e.input.autoMode = true;
            return;
        case kMenuCdDrive:
            CdDriveDialog(e);
            return;
        case kMenuCdOn:
            m.Tick(kMenuCdOn);
            s.cdAudioOn = true;
            RestartCdTrack(e, false);
            break;
        case kMenuCdOff:
            m.Tick(kMenuCdOff);
            s.cdAudioOn = false;
            CloseCD(e);
            break;
        case kMenuVolume:
            VolumeDialog(e);
            return;
        case kMenuKidokuOn:
        case kMenuKidokuOff:
            m.Tick(id);
            s.readSkipMode = id == kMenuKidokuOn;
            break;
        case kMenuReset:
            if (e.platform.dialogs.MessageBox("リセット確認", "リセットしますか？",
                                              BoxButtons::YesNo,
                                              BoxIcon::Question) == BoxAnswer::Yes) {
                // Only a request; the reset itself is left to the loop that tests the flag.
                e.requests.menuReset = true;
            }
            return;
        case kMenuToggleFull:
            // Posted as the explicit command, so ticks and mode change take the same path as a
            // choice from the bar.
            PostCommand(e, w.fullScreen ? kMenuWindow : kMenuFull);
            return;
        case kMenuTextSpeed:
            SpeedDialog(e, false);
            return;
        case kMenuAutoSpeed:
            SpeedDialog(e, true);
            return;
        default:
            // The player aids get the identifier first. What they decline is a font if it is the
            // default entry or a face index from 0 to 179; anything else is ignored.
            if (RunPlayerAid(e, id)) return;
            if (id == kMenuFontDefault || (id >= 0 && id < 180)) ChooseFont(e, id);
            return;
    }
    ShowMenuBar(e);
}

void FinaliseMenuAtGame(Engine& e) {
    WindowState& w = e.window;
    e.settings.fontFace = e.defaultFont;
    e.play.textWindow.currentFace = e.defaultFont;
    if (w.menuCustomised) {
        // Bring each check mark in line with the settings.
        const PlayerSettings& s = e.settings;
        // One identifier per group, picked from its setting: with sound off and text speed 2,
        // kMenuWaveOff and kMenuTextFast are ticked. Tick clears the rest of the group, and Find
        // passes over entries the script's bar does not have.
        for (int id : std::initializer_list<int>{
                 w.fullScreen ? kMenuFull : kMenuWindow, s.soundOn ? kMenuWaveOn : kMenuWaveOff,
                 s.readSkipMode ? kMenuKidokuOn : kMenuKidokuOff,
                 s.cdAudioOn ? kMenuCdOn : kMenuCdOff,
                 s.pageMode ? kMenuClickPage : kMenuClickDefault,
                 kMenuTextSlow + std::clamp(s.textSpeedChoice, 0, 2), kMenuFontDefault}) {
            if (e.defs.menu.Find(id)) e.defs.menu.Tick(id);
        }
    }
    // Trimmed before the bar is shown, so the removed entries do not appear on it.
    if (!w.extendedMenu) e.defs.menu.TrimForGame();
    ShowMenuBar(e);
}

}  // namespace tolv
