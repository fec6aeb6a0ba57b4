// The archive commands: archives on (with their leading bytes), their
// folders, and archives served by plug-ins.
#include "engine/Engine.h"
#include "files/Archive.h"

namespace tolv {
namespace {

void cmdTva(Engine& e) {
    e.defs.archives.on = true;
}
// This also turns archives on, so tva is not needed beside it. No command here clears a flag, so
// tv2 and tv3 can both be set.
void cmdTv2(Engine& e) {
    e.defs.archives.on = e.defs.archives.tv2 = true;
}
void cmdTv3(Engine& e) {
    e.defs.archives.on = e.defs.archives.tv3 = true;
}

void cmdTvadir(Engine& e) {
    std::string folder = e.lexer.ReadStringExpr();
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    e.defs.archives.folder = std::move(folder);
}

void cmdAddtvadir(Engine& e) {
    e.defs.archives.addFolder = e.lexer.ReadStringExpr();
}

// arc "archive|plug-in"
void cmdArc(Engine& e) {
    std::string registration = FoldArchiveName(e.lexer.ReadStringExpr());
    auto& list = e.defs.archives.plugins;
    // The check comes before the push, so this command never takes the list past kMaxPlugins.
    // Repeats are not looked for, and each takes another place.
    if (list.size() >= ArchiveSettings::kMaxPlugins) {
        ThrowScriptFault("エラー", "SPI設定が多すぎます。");
    }
    list.push_back(std::move(registration));
}

}  // namespace

void RegisterArchiveCommands(CommandTable& t) {
    t.Add("tva", cmdTva, kDefineOnly);
    t.Add("tv2", cmdTv2, kDefineOnly);
    t.Add("tv3", cmdTv3, kDefineOnly);
    t.Add("tvadir", cmdTvadir, kDefineOnly);
    // The one command here registered without kDefineOnly.
    t.Add("addtvadir", cmdAddtvadir);
    t.Add("arc", cmdArc, kDefineOnly);
}

}  // namespace tolv
