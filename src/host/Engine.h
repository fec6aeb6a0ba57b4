#pragma once
// One running engine: every store of the game lives here, so that a test can
// start a fresh engine in-process.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/FileIO.h"
#include "graphics/Effects.h"
#include "graphics/Scene.h"
#include "graphics/ScreenBuffers.h"
#include "host/CRandom.h"
#include "host/InputState.h"
#include "host/MenuBar.h"
#include "host/Requests.h"
#include "persist/NameLog.h"
#include "persist/ReadMarks.h"
#include "persist/SavePoint.h"
#include "platform/Platform.h"
#include "platform/RunEnd.h"
#include "script/CallStack.h"
#include "script/CommandTable.h"
#include "script/CsvFile.h"
#include "script/Labels.h"
#include "script/Lexer.h"
#include "script/Script.h"
#include "script/ScriptError.h"
#include "script/Variables.h"
#include "sound/SoundLayer.h"
#include "text/DisplayState.h"
#include "text/TextWindow.h"

namespace tolv {

class Engine {
  public:
    Engine(Platform& platform, std::filesystem::path gameFolder, std::filesystem::path tempFolder);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& platform;
    std::filesystem::path gameFolder;  // GameFolder
    std::filesystem::path tempFolder;  // TempFolder

    Script script;
    LabelTable labels;
    Lexer lexer{*this};
    VariableStore vars;
    CallStack callStack;
    CommandTable commands;
    std::vector<std::string> userCommands;  // defsub names, in definition order
    std::unordered_set<std::string> userCommandSet;
    Requests requests;
    ScreenBuffers screen;
    Scene scene;
    EffectSettings effects;
    TextWindow textWindow;
    DisplayState display;
    SoundLayer sound;
    InputState input;
    PlayerSettings settings;
    MenuBar menu = MenuBar::Resource();  // the bar the window shows (IDR_MENU until customised)
    WindowState window;
    ReadMarks readMarks;
    SavePoint savePoint;
    NameLog fileLog;   // FileLog
    NameLog labelLog;  // LabelLog
    CRandom random;

    bool defineMode = false;   // DefineMode of the running loop
    bool defineEnded = false;  // set by `game`
    bool restarted = false;    // InitSequence runs again after definereset
    bool cdFadeOff = false;    // "config.txt" said cdfadeoff
    CsvFile csv;               // the open CSV file, if any
    std::string caption;       // the window title (Shift-JIS)
    std::string versionLines[2] = {"Tolvarine Version 2.75", "(c) Tolvarine developers"};
    std::filesystem::path registryFile;    // what getreg reads (see README)
    bool debugLog = false;                 // debuglog
    bool debugWindow = false;              // createdebugwindow
    int launches = 0;                      // programs started by winexec so far
    std::vector<int> launched;             // those not yet seen to end
    std::string dataKey;                   // DataKey of the game's enciphered files
    IO::BlockKeyCache blockKeys;           // block keys made from it so far
    std::string defaultFont;               // the game's default face (defaultfont)
    bool textSpeedFromDialog = false;      // insertmenu TEXTSPEED was used
    std::optional<ScriptErrorInfo> error;  // the script error that ended the run
    // Lets a new copy start while this one is still showing its error box.
    std::function<void()> releaseInstanceLock;

    bool IsUserCommand(const std::string& name) const { return userCommandSet.count(name) != 0; }
};

}  // namespace tolv
