#pragma once
// What the window procedure records of the player's input, and the player's
// settings from the menu bar and the dialogs.
#include <cstdint>
#include <string>
#include <vector>

namespace tolv {

// Window message numbers the wait loops test in lastMessage.
enum WindowMessage {
    kMsgDestroy = 0x0002,
    kMsgKeyDown = 0x0100,
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,
    kMsgCommand = 0x0111,
    kMsgTimer = 0x0113,
    kMsgMouseMove = 0x0200,
    kMsgLeftDown = 0x0201,
    kMsgLeftUp = 0x0202,
    kMsgRightDown = 0x0204,
    kMsgRightUp = 0x0205,
    kMsgWheel = 0x020A,
    kMsgClose = 0x0010,
};

struct InputState {
    int lastMessage = 0;
    int lastValue = 0;
    std::string lastKey;  // the key of the last key message ("Return", ...)
    int mouseX = 0;       // the pointer in the window
    int mouseY = 0;
    int clickX = -1;
    int clickY = -1;
    bool leftClicked = false;
    bool rightClicked = false;
    bool skipMode = false;
    bool autoMode = false;
    bool clickStopsVoice = false;
    bool clickResultArmed = false;  // lr_trap_value
    int clickResultVar = 0;

    // The player's modes end with every start of *define.
    void ClearPerPlayFlags() {
        skipMode = false;
        autoMode = false;
    }
};

// The window's own state and the input options the script sets.
struct WindowState {
    bool fullScreen = false;
    bool menuHidden = false;   // in full screen the bar is detached now
    bool menuDeleted = false;  // deletemenu: never shown again
    bool modeSwitching = false;
    bool menuCustomised = false;  // resetmenu
    bool extendedMenu = false;    // automode / mode_ext
    int tickedFont = 40004;
    bool useWheel = false;
    bool useEscSpace = false;
    bool ctrlAlt = false;
    bool modeKanade = false;
    bool noMusicBar = false;    // delbgmvol
    bool timerRunning = false;  // WindowTimer
    uint32_t lastTick = 0;
    int ticks = 0;
    std::vector<int> posted;  // menu commands posted to the window, served first
};

struct PlayerSettings {
    bool soundOn = true;
    bool cdAudioOn = true;
    std::string cdDrive;  // empty = the default drive
    bool readSkipMode = true;
    bool pageMode = false;
    int textSpeedChoice = 1;  // 0 slow, 1 normal, 2 fast
    std::string fontFace;     // Shift-JIS; set at start-up
    int voiceVolume = 0;      // attenuations: 0 full, 100 silent
    int seVolume = 0;
    int bgmVolume = 0;
    int textSpeedMin = 0, textSpeedMax = 100;  // settextspeed
    int autoWait = 1000;                       // the auto-mode wait
    int autoWaitMin = 0, autoWaitMax = 0;      // automode_time2

    // The choices the script may set in *define, back to their defaults
    // before it runs; the player's saved settings are applied after it.
    void ResetScriptChoices() {
        readSkipMode = true;
        textSpeedChoice = 1;
        soundOn = true;
        cdAudioOn = true;
    }
};

}  // namespace tolv
