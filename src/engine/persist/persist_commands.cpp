// The commands that switch on what outlives a play: globalon, kidokuskip,
// kidokumode, filelog and labellog.
#include "engine/Engine.h"
#include "engine/persist/PersistentData.h"

namespace tolv {
namespace {

void cmdGlobalon(Engine& e) {
    e.global.persistent.globalSaving = true;
}

void cmdKidokuskip(Engine& e) {
    ReadReadMarks(e);
}

void cmdKidokumode(Engine& e) {
    e.settings.readSkipMode = e.lexer.ReadExpr() != 0;
}

void cmdFilelog(Engine& e) {
    e.global.fileLogOn = true;
}

void cmdLabellog(Engine& e) {
    e.global.persistent.labelLogOn = true;
}

}  // namespace

void RegisterPersistCommands(CommandTable& t) {
    t.Add("globalon", cmdGlobalon, kDefineOnly);
    t.Add("kidokuskip", cmdKidokuskip, kDefineOnly);
    t.Add("kidokumode", cmdKidokumode);
    t.Add("filelog", cmdFilelog, kDefineOnly);
    t.Add("labellog", cmdLabellog, kDefineOnly);
}

}  // namespace tolv
