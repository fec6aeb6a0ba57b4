#include "engine/script/ScriptError.h"

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/persist/SaveFiles.h"
#include "engine/plugin/PluginCalls.h"
#include "files/GameFiles.h"

namespace tolv {

namespace {

// The script from the third-to-last line feed before `pos` up to `pos`, with
// ">" after the last line feed and "|" after every other one.
std::string Excerpt(const std::string& buffer, int32_t pos) {
    pos = std::min<int32_t>(pos, static_cast<int32_t>(buffer.size()));
    int32_t start = 0;
    int32_t lastFeed = -1;
    int feeds = 0;
    for (int32_t i = pos - 1; i >= 0; --i) {
        if (buffer[i] != '\n') continue;
        if (lastFeed < 0) lastFeed = i;
        if (++feeds == 3) {
            start = i;
            break;
        }
    }
    std::string out;
    for (int32_t i = start; i < pos; ++i) {
        const char c = buffer[i];
        if (c == '\0') break;
        out.push_back(c);
        if (c == '\n') out.push_back(i == lastFeed ? '>' : '|');
    }
    return out;
}

}  // namespace

ScriptPlace PlaceInScript(const Engine& e, int32_t pos) {
    const Script& s = e.defs.script;
    pos = std::clamp<int32_t>(pos, 0, static_cast<int32_t>(s.buffer.size()));
    if (s.fromDat) {
        // One file without boundaries: lines count from its start.
        int line = 1;
        for (int32_t i = 0; i < pos; ++i)
            line += s.buffer[i] == '\n';
        return ScriptPlace{"tolvarn.dat", line};
    }
    const FileLine fl = PositionToFileLine(s, pos);
    const std::string plain = std::to_string(fl.file) + ".txt";
    return ScriptPlace{GameFileExists(e.gameFolder, plain) ? plain : "0" + plain, fl.line};
}

ScriptErrorInfo BuildScriptError(const Engine& e, std::string_view title,
                                 std::string_view message) {
    ScriptErrorInfo info;
    info.title = title;
    info.message = message;
    info.text = std::string(message) + "\n\n";
    const Script& s = e.defs.script;
    if (!s.Loaded()) return info;
    const int32_t pos = std::clamp<int32_t>(s.pos, 0, static_cast<int32_t>(s.buffer.size()));
    const ScriptPlace place = PlaceInScript(e, pos);
    info.file = place.file;
    info.line = place.line;
    info.text += info.file + " line:" + std::to_string(info.line) + "\n";
    info.text += SjisToUtf8(Excerpt(s.buffer, pos));
    return info;
}

void ReportScriptError(Engine& e, const ScriptFault& fault) {
    if (e.releaseInstanceLock) e.releaseInstanceLock();
    try {
        FinalizePlugins(e);
    } catch (const ScriptFault& inner) {
        // A layer that fails as it finishes reports its own fault instead
        // (the layers are finished by then: this does not come back here).
        ReportScriptError(e, inner);
    }
    // The error save: slot 999, quietly; nothing in it reports an error.
    if (e.defs.saves.errorSave) SaveGame(e, 999, {}, true);
    e.error = BuildScriptError(e, fault.title, fault.message);
    e.platform.dialogs.MessageBox(e.error->title, e.error->text, BoxButtons::Ok, BoxIcon::None);
    StopAllSound(e);
    throw RunEnd{ExitKind::Error};
}

}  // namespace tolv
