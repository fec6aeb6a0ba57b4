#pragma once
// Built-in commands by name, each with the flag that says it exists only inside
// *define. Each family of commands registers itself with one function.
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolv {

class Engine;
using CommandHandler = void (*)(Engine&);

struct CommandEntry {
    CommandHandler handler = nullptr;
    bool defineOnly = false;
    // Never waits, saves, draws or moves the text cursor: nothing can see
    // the save point while it runs, and the statement after it begins on the
    // same page (see ScriptLoop.cpp).
    bool inert = false;
};

struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class CommandTable {
  public:
    void Add(std::string_view name, CommandHandler handler, bool defineOnly = false) {
        table_[std::string(name)] = CommandEntry{handler, defineOnly};
    }
    void MarkInert(std::initializer_list<std::string_view> names) {
        for (std::string_view name : names)
            table_.at(std::string(name)).inert = true;
    }
    const CommandEntry* Find(std::string_view name) const {
        auto it = table_.find(name);
        return it == table_.end() ? nullptr : &it->second;
    }
    size_t Size() const { return table_.size(); }

  private:
    std::unordered_map<std::string, CommandEntry, TransparentHash, std::equal_to<>> table_;
};

// The families, each in the folder of its subsystem.
void RegisterVariableCommands(CommandTable& t);
void RegisterFlowCommands(CommandTable& t);
void RegisterValueCommands(CommandTable& t);
void RegisterSystemCommands(CommandTable& t);
void RegisterFileCommands(CommandTable& t);
void RegisterEffectCommands(CommandTable& t);
void RegisterWindowCommands(CommandTable& t);
void RegisterWaitCommands(CommandTable& t);
void RegisterTextCommands(CommandTable& t);
void RegisterDisplayCommands(CommandTable& t);
void RegisterBacklogCommands(CommandTable& t);
void RegisterSelectionCommands(CommandTable& t);
void RegisterButtonCommands(CommandTable& t);
void RegisterSaveCommands(CommandTable& t);
void RegisterMenuCommands(CommandTable& t);
void RegisterPersistCommands(CommandTable& t);
void RegisterTrapCommands(CommandTable& t);
void RegisterPictureCommands(CommandTable& t);
void RegisterArchiveCommands(CommandTable& t);
void RegisterSceneCommands(CommandTable& t);
void RegisterSpriteCommands(CommandTable& t);
void RegisterSoundCommands(CommandTable& t);
void RegisterMusicCommands(CommandTable& t);
void RegisterPluginCommands(CommandTable& t);
void RegisterDrawingCommands(CommandTable& t);
void RegisterInputCommands(CommandTable& t);
void RegisterMovieCommands(CommandTable& t);

}  // namespace tolv
