#pragma once
// Built-in commands by name, each with what its registration says of it.
// Each family of commands registers itself with one function.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

class Engine;
using CommandHandler = void (*)(Engine&);

// What a registration says of its command beside its handler: that it
// exists only inside *define, or that it is inert (below).
enum CommandFlags : unsigned { kAnywhere = 0, kDefineOnly = 1, kInert = 2 };

struct CommandEntry {
    CommandHandler handler = nullptr;
    bool defineOnly = false;
    // Never waits, saves, draws or moves the text cursor: nothing can see
    // the save point while it runs, and the statement after it begins on the
    // same page (see ScriptLoop.cpp).
    bool inert = false;
};

// Looked up once for every command statement the loop runs, so the table is
// open addressing over a power-of-two array with a short string hash: no
// division and no allocation per lookup.
class CommandTable {
  public:
    void Add(std::string_view name, CommandHandler handler, unsigned flags = kAnywhere) {
        Slot& slot = SlotFor(name);
        if (slot.name.empty()) {
            slot.name = std::string(name);
            if (++count_ * 2 > slots_.size()) Grow();
        }
        Slot& placed = SlotFor(name);
        placed.entry = CommandEntry{handler, (flags & kDefineOnly) != 0, (flags & kInert) != 0};
    }
    const CommandEntry* Find(std::string_view name) const {
        if (name.empty()) return nullptr;
        const Slot& slot = const_cast<CommandTable*>(this)->SlotFor(name);
        return slot.name.empty() ? nullptr : &slot.entry;
    }
    size_t Size() const { return count_; }

  private:
    struct Slot {
        std::string name;  // empty: free
        CommandEntry entry;
    };
    static size_t Hash(std::string_view name) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
    // The slot holding `name`, or the free one where it would go.
    Slot& SlotFor(std::string_view name) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
            if (slots_[i].name.empty() || slots_[i].name == name) return slots_[i];
        }
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (Slot& s : old) {
            if (!s.name.empty()) SlotFor(s.name) = std::move(s);
        }
    }
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    size_t count_ = 0;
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
