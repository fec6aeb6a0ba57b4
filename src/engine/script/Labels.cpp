/*
 * Collects the script's labels with the offsets where execution resumes, and jumps to them.
 * BuildLabelTable walks the loaded script with the lexer's readers and must run before GotoLabel
 * can find a label. Jumps are also logged, for string terms to consult.
 */
#include "engine/script/Labels.h"

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"

namespace tolv {

void BuildLabelTable(Engine& e) {
    LabelTable& table = e.defs.labels;
    Script& s = e.defs.script;
    table.Clear();
    s.pos = 0;
    for (;;) {
        const unsigned char c = s.Cur();
        if (c == 0) break;
        if (c == ' ' || c == '\t' || c == '\n') {
            ++s.pos;
        } else if (c == '*') {
            std::string name = e.lexer.ReadLabel();
            if (table.byName.count(name)) {
                ThrowScriptFault("エラー",
                                 Format("ラベル*%sの多重定義です。", SjisToUtf8(name).c_str()));
            }
            if (table.entries.size() >= LabelTable::kCapacity) {
                ThrowScriptFault("エラー", "ラベルが5000を超えました。");
            }
            e.lexer.SkipBlanks();
            // For "*start" at offset 0 with a line feed at 6, the position is 7.
            if (s.Cur() == '\n') ++s.pos;
            // The map copies the name first, because the next line moves it away.
            table.byName.emplace(name, s.pos);
            table.entries.push_back(LabelEntry{std::move(name), s.pos});
        } else {
            // Skipping the whole line keeps a "*" inside a statement from being taken for a label.
            while (s.Cur() != '\n' && s.Cur() != 0)
                ++s.pos;
        }
    }
}

void GotoLabel(Engine& e, std::string_view name) {
    const std::string lower = AsciiLower(name);
    const int32_t pos = e.defs.labels.Find(lower);
    // A missing label is reported before the position or the log changes.
    if (pos < 0) {
        ThrowScriptFault("ラベルエラー",
                         Format("ラベル*%sは存在しません", SjisToUtf8(name).c_str()));
    }
    e.defs.script.pos = pos;
    e.global.labelLog.Add(lower);
}

}  // namespace tolv
