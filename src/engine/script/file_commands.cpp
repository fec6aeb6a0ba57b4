// Files: existence tests, whole-file reading, creating and removing, and the
// one CSV file a script can read or write.
#include <cstdio>
#include <cstring>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/script/Arguments.h"
#include "engine/script/ScriptLoader.h"
#include "files/Archive.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

// readfile refuses files larger than this rather than filling memory.
constexpr uintmax_t kMaxReadFile = 16u << 20;

// A file the script wrote, in the write folder, when that is not the game
// folder.
std::optional<std::filesystem::path> WrittenFile(const Engine& e, const std::string& name) {
    // The callers search the game folder themselves, so answering none here loses nothing.
    if (!e.writes.perUser) return std::nullopt;
    return FindGameFile(e.writes.path, name);
}

// A game file to read: one the script wrote, the loose file, else a copy
// taken out of the archives (deleted once read).
struct FileToRead {
    std::filesystem::path path;
    // Set when `path` came from ExtractToTemp. readfile then removes the copy itself; csvopen
    // hands the flag on to the CsvFile.
    bool temporary = false;
};
// The order decides which copy wins: a file the script has written hides the game's own file of
// that name, and a loose file hides an archived one.
std::optional<FileToRead> LocateForReading(Engine& e, const std::string& name) {
    if (auto path = WrittenFile(e, name)) return FileToRead{*path, false};
    if (auto path = FindGameFile(e.gameFolder, name)) return FileToRead{*path, false};
    if (auto copy = ExtractToTemp(e.ArchiveFiles(), name)) return FileToRead{*copy, true};
    return std::nullopt;
}

void cmdFileexist(Engine& e) {
    const int n =
        ReadDestination(e, kNumericVar, "fileexistの第一引数は数字変数です。", "エラー").number;
    e.lexer.ExpectComma();
    const std::string name = e.lexer.ReadStringExpr();
    bool found = WrittenFile(e, name) || GameFileExists(e.gameFolder, name) ||
                 (e.defs.archives.on && FindEntry(e.ArchiveFiles(), name));
    // When archive plugins are registered, a name not found so far is tried by extracting it: a
    // copy coming out is the proof. The copy is removed at once, and a failed removal does not
    // change the answer.
    if (!found && !e.defs.archives.plugins.empty()) {
        if (auto copy = ExtractToTemp(e.ArchiveFiles(), name)) {
            std::error_code ec;
            std::filesystem::remove(*copy, ec);
            found = true;
        }
    }
    e.vars.num[n] = found ? 1 : 0;
}

void cmdLabelexist(Engine& e) {
    const int n =
        ReadDestination(e, kNumericVar, "labelexistの第一引数は数字変数です。", "エラー").number;
    e.lexer.ExpectComma();
    // The name is lower-cased before the lookup, so *Start and *start give the same answer. A
    // negative index means there is no such label.
    e.vars.num[n] = e.defs.labels.Find(AsciiLower(e.lexer.ReadLabel())) >= 0 ? 1 : 0;
}

// readfile $n, file: the whole file; a NUL byte in it ends the string.
void cmdReadfile(Engine& e) {
    const int n = ReadStringDestination(e, "readfileの第一引数は文字変数です。");
    e.lexer.ExpectComma();
    const std::string name = e.lexer.ReadStringExpr();
    auto file = LocateForReading(e, name);
    // A missing file is no error and leaves the variable as it was, not emptied; so does a failed
    // read below.
    if (!file) return;
    std::string data;
    const ReadResult read = AppendWholeFile(file->path, data, kMaxReadFile);
    // The copy goes before the result is looked at: the fault for a file that is too large throws,
    // and would leave it behind.
    if (file->temporary) {
        std::error_code ec;
        std::filesystem::remove(file->path, ec);
    }
    if (read == ReadResult::TooLarge) {
        ThrowScriptFault("エラー", Format("ファイル%sが大きすぎて読めません（16MBまで）。",
                                          SjisToUtf8(name).c_str()));
    }
    if (read != ReadResult::Ok) return;
    e.vars.str[n] = data.substr(0, data.find('\0'));
}

void cmdFilecreate(Engine& e) {
    const std::string name = e.lexer.ReadStringExpr();
    // Mode "w" also empties a file that already exists.
    std::FILE* f = std::fopen(PathForWriting(e.writes, name).c_str(), "w");
    if (!f) {
        ThrowScriptFault("エラー",
                         Format("ファイル%sを作成できません。", SjisToUtf8(name).c_str()));
    }
    std::fclose(f);
}

void cmdFileremove(Engine& e) {
    const std::string name = e.lexer.ReadStringExpr();
    // Only what the engine may write: the game folder when that is where
    // it writes.
    if (auto path = FindGameFile(e.writes.path, name)) {
        std::error_code ec;
        std::filesystem::remove(*path, ec);
    }
}

// csvopen file, mode: "r", "rc" (scrambled), "w" or "wc".
void cmdCsvopen(Engine& e) {
    const std::string name = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string mode = e.lexer.ReadStringExpr();
    CsvFile& csv = e.play.csv;
    // Tested before any field of `csv` is changed, so the fault leaves the file already open as it
    // was.
    if (csv.open) ThrowScriptFault("エラー", "CSVファイルを二つ同時に開こうとしました。");
    if (mode != "r" && mode != "rc" && mode != "w" && mode != "wc") {
        ThrowScriptFault("エラー",
                         Format("csvopenのモード\"%s\"は使えません（r、rc、w、wcのどれかです）。",
                                SjisToUtf8(mode).c_str()));
    }
    // The mode is known to be one of the four here, so its first letter and its length are enough:
    // "wc" gives writing and scrambled, "r" gives neither.
    csv.writing = mode[0] == 'w';
    csv.scrambled = mode.size() == 2;
    if (csv.writing) {
        csv.path = PathForWriting(e.writes, name);
        // Binary mode, because csvwrite puts out its own CR LF.
        csv.out = std::fopen(csv.path.c_str(), "wb");
        if (!csv.out) ThrowScriptFault("エラー", "csvファイルが開けません。");
        csv.firstLine = true;
    } else {
        auto file = LocateForReading(e, name);
        // The whole file is taken into memory; csvread and csveof then work on `data` and
        // `position`.
        auto data = file ? ReadWholeFile(file->path) : std::nullopt;
        if (!data) ThrowScriptFault("エラー", "csvファイルが開けません。");
        csv.path = file->path;
        csv.temporary = file->temporary;
        csv.data = std::move(*data);
        if (csv.scrambled) {
            // XOR with the same mask undoes itself, so what "wc" wrote is plain again under "rc".
            for (char& c : csv.data)
                c = static_cast<char>(c ^ kScriptMask);
        }
        csv.position = 0;
    }
    // Set last: a fault above leaves no file counted as open.
    csv.open = true;
}

void RequireOpenCsv(Engine& e) {
    if (!e.play.csv.open) ThrowScriptFault("エラー", "csvファイルを開いていません。");
}

// The next field: the bytes up to "," or a line feed (consumed) or the end;
// a two-byte character is never split.
std::string NextCsvField(Engine& e) {
    // "a,,b" gives "a", "" and "b". At the end of the data the result is empty too, so only csveof
    // tells an empty field from no field. Quotation marks have no special meaning, and the CR of a
    // CR LF stays in the field for csvread to drop.
    CsvFile& csv = e.play.csv;
    std::string field;
    while (!csv.AtEnd()) {
        const unsigned char c = static_cast<unsigned char>(csv.data[csv.position++]);
        if (c == ',' || c == '\n') break;
        field.push_back(static_cast<char>(c));
        if (IsLeadByte(c) && !csv.AtEnd()) field.push_back(csv.data[csv.position++]);
    }
    if (field.size() > VariableStore::kMaxStringBytes) {
        ThrowScriptFault("エラー", "csvファイルの項目が長すぎます（2047バイトまで）。");
    }
    return field;
}

// Copies `s` without the single bytes listed in `drop`. A two-byte character is copied whole, so
// its second byte is never compared with the list.
std::string Without(const std::string& s, const char* drop) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c) && i + 1 < s.size()) {
            out.push_back(s[i]);
            out.push_back(s[++i]);
        } else if (!std::strchr(drop, c)) {
            out.push_back(s[i]);
        }
    }
    return out;
}

void cmdCsvread(Engine& e) {
    RequireOpenCsv(e);
    // Each destination takes one field. A line feed separates fields just as a comma does, so a
    // long list runs on into the next line, and a short one leaves the rest of its line for the
    // next csvread.
    do {
        const Destination d = ReadDestination(e, kNumericVar | kStringVar,
                                              "csvreadの指定が間違っています。", "エラー");
        const std::string field = NextCsvField(e);
        if (d.kind == Destination::Kind::String) {
            const std::string text = Without(field, "\r");
            e.vars.str[d.number] = text.substr(0, text.find('\0'));  // a C string ends there
        } else {
            e.vars.num[d.number] = Atoi(Without(field, "\t\r "));
        }
    } while (e.lexer.NextListItem());
    // Numbers are stored as read above; the limits are applied once, after the whole list.
    e.vars.ApplyIntLimits();
}

void cmdCsvwrite(Engine& e) {
    RequireOpenCsv(e);
    CsvFile& csv = e.play.csv;
    std::string line;
    // The break goes before each line except the first, so the file does not end with one.
    if (!csv.firstLine) line = "\r\n";
    csv.firstLine = false;
    bool first = true;
    do {
        if (!first) line.push_back(',');
        first = false;
        e.lexer.SkipBlanks();
        const unsigned char c = e.defs.script.Cur();
        // The first byte decides how the item is read: a number expression, a string expression,
        // or else a bare word, which must be an alias.
        if (c == '%' || c == '+' || c == '-' || (c >= '0' && c <= '9')) {
            line += std::to_string(e.lexer.ReadExpr());
        } else if (c == '"' || c == '$') {
            line += e.lexer.ReadStringExpr();
        } else {
            const std::string word = e.lexer.ReadWord();
            auto s = e.vars.strAliasIndex.find(word);
            auto n = e.vars.numAliasIndex.find(word);
            // String aliases are tried first, so a name defined as both writes its string.
            if (!word.empty() && s != e.vars.strAliasIndex.end()) {
                line += e.vars.strAliases[s->second].second;
            } else if (!word.empty() && n != e.vars.numAliasIndex.end()) {
                line += std::to_string(e.vars.numAliases[n->second].second);
            } else {
                ThrowScriptFault("エラー", "csvwriteの指定が間違っています。");
            }
        }
    } while (e.lexer.NextListItem());
    // Commas and the line break are masked as well, since csvopen unmasks the whole file before
    // any separator is looked for.
    if (csv.scrambled) {
        for (char& ch : line)
            ch = static_cast<char>(ch ^ kScriptMask);
    }
    if (csv.out && std::fwrite(line.data(), 1, line.size(), csv.out) != line.size()) {
        ThrowScriptFault("エラー", "csvファイルに書き込めません。");
    }
}

void cmdCsveof(Engine& e) {
    const int n = ReadNumericDestination(e, "csveofの第一引数は数字変数です。");
    RequireOpenCsv(e);
    StoreNumeric(e, n, e.play.csv.AtEnd() ? 1 : 0);
}

void cmdCsvclose(Engine& e) {
    // Unlike csvread, csvwrite and csveof, this raises no fault of its own when no file is open.
    e.play.csv.Close();
}

}  // namespace

// DispatchCommand finds the handlers by these names; a word not registered is tried as a voice
// file and then reported as a syntax error.
void RegisterFileCommands(CommandTable& t) {
    t.Add("fileexist", cmdFileexist);
    t.Add("labelexist", cmdLabelexist);
    t.Add("readfile", cmdReadfile);
    t.Add("filecreate", cmdFilecreate);
    t.Add("fileremove", cmdFileremove);
    t.Add("csvopen", cmdCsvopen);
    t.Add("csvread", cmdCsvread);
    t.Add("csvwrite", cmdCsvwrite);
    t.Add("csveof", cmdCsveof);
    t.Add("csvclose", cmdCsvclose);
}

}  // namespace tolv
