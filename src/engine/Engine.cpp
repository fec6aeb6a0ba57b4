/*
 * Sets up an engine with its folders, data key, default font and built-in commands, and shuts its
 * sound down at the end. The command groups all register into the one table the engine owns.
 * ArchiveFiles bundles the folders, keys and archive stores with a callback for extraction by
 * plug-in.
 */
#include "engine/Engine.h"

#include "core/ShiftJis.h"
#include "engine/authoring/Debugger.h"
#include "engine/plugin/PluginCalls.h"
#include "files/CryptHandle.h"

namespace tolv {

// Members are initialised in the order the class declares them, so gameFolder must stay ahead of
// writes and plugins, which are built from it.
Engine::Engine(Ports p, std::filesystem::path folder, std::filesystem::path temp)
    : platform(p),
      gameFolder(std::move(folder)),
      tempFolder(std::move(temp)),
      dataKey(DefaultDataKey()),
      defaultFont(Utf8ToSjis("ＭＳ ゴシック")) {
    RegisterVariableCommands(commands);
    RegisterFlowCommands(commands);
    RegisterValueCommands(commands);
    RegisterSystemCommands(commands);
    RegisterFileCommands(commands);
    RegisterEffectCommands(commands);
    RegisterWindowCommands(commands);
    RegisterWaitCommands(commands);
    RegisterTextCommands(commands);
    RegisterDisplayCommands(commands);
    RegisterBacklogCommands(commands);
    RegisterTrapCommands(commands);
    RegisterPictureCommands(commands);
    RegisterArchiveCommands(commands);
    RegisterSceneCommands(commands);
    RegisterSpriteCommands(commands);
    RegisterSoundCommands(commands);
    RegisterMusicCommands(commands);
    RegisterSelectionCommands(commands);
    RegisterButtonCommands(commands);
    RegisterSaveCommands(commands);
    RegisterMenuCommands(commands);
    RegisterPersistCommands(commands);
    RegisterPluginCommands(commands);
    RegisterDrawingCommands(commands);
    RegisterInputCommands(commands);
    RegisterMovieCommands(commands);
    debug.stop = &StopInDebugger;
}

Engine::~Engine() {
    // The destructor's body runs before the members are destroyed, so the sound thread is stopped
    // while the engine's stores still exist.
    platform.audio.StopSoundThread();
    if (sound.initialised) platform.audio.CloseAudio();
}

ArchiveAccess Engine::ArchiveFiles() {
    return ArchiveAccess{
        gameFolder,
        tempFolder,
        dataKey,
        blockKeys,
        defs.archives,
        archiveIndex,
        extractedCopies,
        [this](const std::string& plugin, const std::filesystem::path& archive,
               std::string_view sjisName, const std::filesystem::path& destination) {
            // The callback holds a pointer to this engine and must not be called after the engine
            // is gone.
            return ExtractWithPlugin(*this, plugin, archive, sjisName, destination);
        }};
}

}  // namespace tolv
