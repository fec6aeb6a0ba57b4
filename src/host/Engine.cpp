/*
 * Sets up an engine's starting state and has each command group register in its table.
 */
#include "host/Engine.h"

#include "files/FileIO.h"

namespace tolv {

// The platform is held by reference, so it must outlive the engine.
Engine::Engine(Platform& p, std::filesystem::path folder, std::filesystem::path temp)
    : platform(p),
      gameFolder(std::move(folder)),
      tempFolder(std::move(temp)),
      dataKey(DefaultDataKey()) {
    RegisterVariableCommands(commands);
    RegisterFlowCommands(commands);
    RegisterValueCommands(commands);
    RegisterSystemCommands(commands);
    RegisterFileCommands(commands);
    RegisterEffectCommands(commands);
}

}  // namespace tolv
