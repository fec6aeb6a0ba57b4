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

#include "core/BoundedLog.h"
#include "engine/CRandom.h"
#include "engine/InputState.h"
#include "engine/MenuBar.h"
#include "engine/Requests.h"
#include "engine/TestOptions.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/persist/PageHistory.h"
#include "engine/persist/PersistentData.h"
#include "engine/script/CommandTable.h"
#include "engine/script/DebugAids.h"
#include "engine/script/Labels.h"
#include "engine/script/Lexer.h"
#include "engine/script/ScriptError.h"
#include "engine/sound/CdAudio.h"
#include "engine/sound/Midi.h"
#include "engine/sound/Music.h"
#include "engine/sound/SoundChannels.h"
#include "engine/text/BacklogViewer.h"
#include "engine/text/DisplayState.h"
#include "engine/ui/Buttons.h"
#include "engine/ui/PlayerAids.h"
#include "engine/ui/Selection.h"
#include "engine/ui/SystemMenu.h"
#include "files/Archive.h"
#include "files/FileIO.h"
#include "files/GameFiles.h"
#include "graphics/Scene.h"
#include "graphics/ScreenBuffers.h"
#include "persist/NameLog.h"
#include "persist/ReadMarks.h"
#include "persist/SavePoint.h"
#include "platform/Platform.h"
#include "platform/RunEnd.h"
#include "plugin/LayerTable.h"
#include "plugin/PluginState.h"
#include "script/CallStack.h"
#include "script/CsvFile.h"
#include "script/Script.h"
#include "script/TextInput.h"
#include "script/Variables.h"
#include "sound/SoundSettings.h"
#include "text/Backlog.h"
#include "text/GlyphRenderer.h"
#include "text/Kinsoku.h"
#include "text/TextWindow.h"
#include "text/WaitState.h"
#include "video/MovieState.h"

namespace tolv {

// What *define sets up.
struct Definitions {
    Script script;
    LabelTable labels;
    std::unordered_set<std::string> userCommands;  // defsub names (lower case)
    bool debugLog = false;        // debuglog: the debug window's lines to debuglog.txt
    bool defineMode = false;      // DefineMode of the running loop
    bool defineEnded = false;     // set by `game`
    int32_t defineBlockEnd = -1;  // ScriptPos just after that `game`
    SceneSettings scene;          // standing-picture geometry, humanz, windowback, bgalia
    EffectSettings effects;
    TextSettings textSettings;
    Kinsoku kinsoku;
    MenuBar menu = MenuBar::Resource();  // the bar the window shows (IDR_MENU until customised)
    DisplayState display;
    PictureSettings pictures;  // transmode, spi, jpegmode, noloaderror
    ArchiveSettings archives;  // tva, tv2, tv3, tvadir, addtvadir, arc
    WaitSettings waits;        // autoclick, click voices, the mouse cursor
    SelectionLook selection;
    ButtonState buttons;         // ButtonTable and the button wait's settings
    SharedReturn sharedReturn;   // what getret reads
    SystemMenuState systemMenu;  // the right-click action and the menu screens
    BacklogViewerSettings backlogViewer;
    SaveSettings saves;  // the slots: folder, count, menu texts, error save, load routine
    CRandom random;      // seeded as the block starts
    SoundSettings sound;
    LayerTable layers;  // setlayer
};

// One play-through.
struct Play {
    CallStack callStack;
    Scene scene;
    TextWindow textWindow;
    Backlog backlog;
    WaitState waits;  // the wait cursors and the traps
    SelectionState selection;
    DisplayProgress display;  // deferred and interrupted waits, the page's text buttons
    RightClickState rightClick;
    CsvFile csv;  // the open CSV file, if any
    SavePoint savePoint;
    PageHistory pages;  // the player's way back a page; never saved
};

// What outlives every play and every run of the game.
struct GlobalData {
    ReadMarks readMarks;
    NameLog fileLog;             // FileLog
    bool fileLogOn = false;      // filelog: picture loads are recorded
    NameLog labelLog;            // LabelLog
    PersistentFlags persistent;  // globalon, labellog, where the logs are kept
};

class Engine {
  public:
    Engine(Ports platform, std::filesystem::path gameFolder, std::filesystem::path tempFolder);
    // The platform stops pulling the mixer and running the sound thread.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The session: made once for the run, never reset by the script and
    // never saved.
    Ports platform;                    // the doors to the outside world
    std::filesystem::path gameFolder;  // where the game's files are found
    // Where its saves, global data, logs and written files go (the game
    // folder unless the player cannot write it; see engine/WriteFolder.h).
    WriteFolder writes{gameFolder, false};
    InputDialogSettings inputDialog;     // what inputstr, input and inputnum last set
    bool keptWriteFailed = false;        // said once: global data, settings or logs not written
    std::filesystem::path tempFolder;    // copies out of archives and other scratch files
    std::filesystem::path registryFile;  // what getreg reads (see README)
    std::string dataKey;                 // DataKey of the game's enciphered files
    // --seed: every *define seeds the random numbers with it instead of the clock.
    std::optional<uint32_t> seed;
    IO::BlockKeyCache blockKeys;  // block keys made from it so far
    CommandTable commands;        // the built-in commands
    TestOptions testOptions;
    PluginState plugins{gameFolder};  // the loaded plug-ins, closed when the engine goes
    Lexer lexer{*this};               // the argument readers over `script`
    ScreenBuffers screen;             // made again at each start of *define
    WindowState window;               // the window and its input options
    PlayerSettings settings;          // the player's menu and dialog choices
    bool cdFadeOff = false;           // "config.txt" said cdfadeoff
    std::string caption;              // the window title (Shift-JIS)
    std::string versionLines[2] = {"Tolvarine Version 2.75", "(c) Tolvarine developers"};
    std::string defaultFont;             // the game's default face (defaultfont)
    bool textSpeedFromDialog = false;    // insertmenu TEXTSPEED was used
    DebugAids debug;                     // the debugging window, its lines and step mode
    PlayerAids aids;                     // going back, quick save, text for readers, the voice
    int launches = 0;                    // programs started by winexec so far
    std::vector<int> launched;           // those not yet seen to end
    bool restarted = false;              // InitSequence runs again after definereset
    GlyphRenderer glyphs;                // the fonts characters are drawn with
    ArchiveIndex archiveIndex;           // built once, at the first start with archives on
    int extractedCopies = 0;             // files copied out of archives so far
    uint32_t timerBase = 0;              // resettimer: what gettimer counts from
    bool backlogShowing = false;         // the backlog viewer is on the screen
    BoundedLog<std::string> transcript;  // the statements handed to Interpret (UTF-8), newest kept
    std::optional<ScriptErrorInfo> error;  // the script error that ended the run
    // Lets a new copy start while this one is still showing its error box.
    std::function<void()> releaseInstanceLock;

    // The definitions: what *define sets up, made again (a fresh value)
    // each time the block is about to run, at start-up and after
    // definereset (InitSequence, Startup.cpp).
    Definitions defs;

    // One play-through from *start: made again by RestartGame. What a save
    // file holds is read from here and from the definitions the play
    // changes (engine/persist/StoreExchange.cpp walks them store by store).
    Play play;

    // Session stores whose parts live shorter, each with its own steps in
    // InitSequence and RestartGame: the numbered variables hold locals (the
    // play), globals (kept) and arrays and aliases (the definitions) in the
    // script's one index space; the sound outputs are stopped, not remade.
    VariableStore vars;
    Requests requests;  // flags the loops hand on to InitSequence and the game loop
    SoundChannels sound;
    MidiPlayer midi;  // its synthesizer outlives the MIDI music of `music`
    MusicState music;
    CdAudio cd;
    MovieState movie;  // after the mixer its voice is in
    InputState input;

    // Kept across plays and runs (written with the settings).
    GlobalData global;

    bool IsUserCommand(const std::string& name) const { return defs.userCommands.count(name) != 0; }
    // What the archive functions reach of this engine.
    ArchiveAccess ArchiveFiles();
};

}  // namespace tolv
