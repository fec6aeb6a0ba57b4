#include "engine/authoring/Lint.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/Ascii.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/authoring/StateReport.h"
#include "engine/graphics/ImageTag.h"
#include "engine/script/Labels.h"
#include "engine/script/ScriptLoader.h"
#include "engine/script/ScriptLoop.h"
#include "files/Archive.h"
#include "files/GameFiles.h"
#include "files/TempFolder.h"
#include "script/Variables.h"

namespace tolv {
namespace {

// What a command's literal arguments must be, by position: 'n' a number,
// 's' a string, 'p' a picture's tag, 'f' a file, '.' anything. Only the
// commands whose arguments are plain are listed; the rest are not checked.
struct ArgumentKinds {
    const char* command;
    const char* kinds;
};
constexpr ArgumentKinds kArgumentKinds[] = {
    {"wait", "n"},         {"delay", "n"},
    {"waittimer", "n"},    {"print", "n"},
    {"csp", "n"},          {"textspeed", "n"},
    {"bg", "p"},           {"ld", ".p"},
    {"lsp", "npnn"},       {"lsph", "npnn"},
    {"chainbmp", "p"},     {"mousecursor", "p"},
    {"setcursor", "npnn"}, {"abssetcursor", "npnn"},
    {"btndef", "p"},       {"wave", "f"},
    {"waveloop", "f"},     {"dwave", "nf"},
    {"dwaveloop", "nf"},   {"dwaveload", "nf"},
    {"dwavestop", "n"},    {"play", "f"},
    {"playonce", "f"},     {"loopbgm", "ff"},
    {"mpegplay", "fn"},    {"mpegplay2", ".fn"},
    {"avi", "fn"},         {"movie", "f"},
    {"readfile", ".f"},
};

const char* KindsOf(std::string_view word) {
    for (const ArgumentKinds& k : kArgumentKinds) {
        if (word == k.command) return k.kinds;
    }
    return nullptr;
}

bool IsWordStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsWordByte(unsigned char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

// One command statement: its word (lower case), where it starts, and its
// arguments split at the commas outside quotes and brackets.
struct Statement {
    std::string word;
    int32_t pos = 0;
    std::vector<std::string> args;  // trimmed, as written (Shift-JIS)
};

// The literal text of a quoted argument, if it is one.
std::optional<std::string> StringLiteral(const std::string& arg) {
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') return std::nullopt;
    const std::string inner = arg.substr(1, arg.size() - 2);
    if (inner.find('"') != std::string::npos) return std::nullopt;
    return inner;
}

bool NumberLiteral(const std::string& arg) {
    size_t i = !arg.empty() && arg[0] == '-' ? 1 : 0;
    if (i >= arg.size()) return false;
    for (; i < arg.size(); ++i) {
        if (arg[i] < '0' || arg[i] > '9') return false;
    }
    return true;
}

// A whole argument naming a label ("*name"): the name in lower case.
std::optional<std::string> LabelLiteral(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '*' || !IsWordStart(static_cast<unsigned char>(arg[1])))
        return std::nullopt;
    for (size_t i = 2; i < arg.size(); ++i) {
        if (!IsWordByte(static_cast<unsigned char>(arg[i]))) return std::nullopt;
    }
    return AsciiLower(arg.substr(1));
}

class Checker {
  public:
    explicit Checker(Engine& e) : e_(e) {}

    std::vector<std::pair<int32_t, std::string>> found;  // script offset, message

    void Run() {
        // The script ends at its first zero byte: the loop stops there.
        const std::string& buffer = e_.defs.script.buffer;
        const size_t zero = buffer.find('\0');
        if (zero != std::string::npos && zero + 1 < buffer.size())
            Add(static_cast<int32_t>(zero), "ファイルの終端に達しました。");
        definePos_ = e_.defs.labels.Find("define");
        if (definePos_ < 0) Add(0, "the script has no *define");
        if (e_.defs.labels.Find("start") < 0) Add(0, "the script has no *start");
        // First the names the script makes (aliases, defsub commands), the
        // end of *define and the archives, then each statement's checks.
        Walk([this](const Statement& st) { Learn(st); });
        archives_.on = archivesOn_;
        Walk([this](const Statement& st) { Check(st); });
        for (int32_t pos : openFors_)
            Add(pos, "for without next");
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

  private:
    template <typename Visit>
    void Walk(Visit visit) {
        const Script& s = e_.defs.script;
        const auto at = [&s](int32_t p) { return s.At(p); };
        int32_t p = 0;
        const int32_t end = static_cast<int32_t>(s.buffer.size()) - 1;  // before the NUL
        while (p < end) {
            const unsigned char c = at(p);
            if (c == ' ' || c == '\t' || c == ':' || c == '~' || c == '\n' || c == '\r') {
                ++p;
            } else if (c == ';') {
                while (p < end && at(p) != '\n')
                    ++p;
            } else if (c == '*') {
                ++p;
                while (p < end && IsWordByte(at(p)))
                    ++p;
            } else if (IsWordStart(c)) {
                p = ReadStatement(p, visit);
            } else {
                // A display statement runs to the end of its line.
                while (p < end && at(p) != '\n')
                    ++p;
            }
        }
    }

    // Reads the command statement at `p`; returns where it ends.
    template <typename Visit>
    int32_t ReadStatement(int32_t p, Visit& visit) {
        const Script& s = e_.defs.script;
        Statement st;
        st.pos = p;
        while (IsWordByte(s.At(p)))
            st.word.push_back(AsciiLower(static_cast<char>(s.At(p++))));
        if (st.word == "if" || st.word == "notif") {
            visit(st);
            return SkipCondition(p);
        }
        // The arguments, up to a ':' or ';' or the line's end outside quotes.
        std::string arg;
        bool quoted = false;
        int32_t quoteAt = 0;
        int depth = 0;
        bool any = false;
        for (;; ++p) {
            const unsigned char c = s.At(p);
            if (c == 0 || c == '\n' || (!quoted && (c == ':' || c == ';'))) break;
            if (IsLeadByte(c) && s.At(p + 1) != '\n' && s.At(p + 1) != 0) {
                arg.push_back(static_cast<char>(c));
                arg.push_back(static_cast<char>(s.At(++p)));
                any = true;
                continue;
            }
            if (c == '"') {
                if (quoted) CheckLiteralLength(quoteAt, p);
                quoted = !quoted;
                quoteAt = p;
            }
            if (!quoted && (c == '(' || c == '[')) ++depth;
            if (!quoted && (c == ')' || c == ']')) --depth;
            if (!quoted && depth <= 0 && c == ',') {
                st.args.push_back(Trim(arg));
                arg.clear();
                continue;
            }
            arg.push_back(static_cast<char>(c));
            any = any || (c != ' ' && c != '\t');
        }
        if (any || !st.args.empty()) st.args.push_back(Trim(arg));
        if (quoted) Unterminated(quoteAt);
        visit(st);
        return p;
    }

    // The lexer's refusals of a string literal: one that runs to the line's
    // end, and one longer than a string variable holds. Each place is
    // reported once, however often the walks pass it.
    void Unterminated(int32_t quote) {
        if (refusedAt_.insert(quote).second) Add(quote, "文字列中に改行が有ります。");
    }
    void CheckLiteralLength(int32_t open, int32_t close) {
        if (static_cast<size_t>(close - open - 1) >= VariableStore::kMaxStringBytes &&
            refusedAt_.insert(open).second)
            Add(open, "文字列が長すぎます。");
    }

    // After `if` or `notif`: the condition, up to the word that starts the
    // command it guards (a word that is no alias and no fchk or lchk).
    int32_t SkipCondition(int32_t p) {
        const Script& s = e_.defs.script;
        for (;;) {
            const unsigned char c = s.At(p);
            if (c == 0 || c == '\n' || c == ':' || c == ';') return p;
            if (c == '"') {
                const int32_t open = p++;
                while (s.At(p) != '"' && s.At(p) != '\n' && s.At(p) != 0)
                    p += IsLeadByte(s.At(p)) ? 2 : 1;
                if (s.At(p) != '"') {
                    Unterminated(open);
                    continue;
                }
                CheckLiteralLength(open, p);
                ++p;
                continue;
            }
            if (IsLeadByte(c)) {
                p += 2;
                continue;
            }
            if (IsWordStart(c)) {
                // A variable's alias after % $ ? belongs to the condition.
                const unsigned char before = p > 0 ? s.At(p - 1) : 0;
                int32_t q = p;
                std::string word;
                while (IsWordByte(s.At(q)))
                    word.push_back(AsciiLower(static_cast<char>(s.At(q++))));
                if (before == '%' || before == '$' || before == '?' || aliases_.count(word) ||
                    word == "fchk" || word == "lchk") {
                    p = q;
                    continue;
                }
                return p;
            }
            ++p;
        }
    }

    static std::string Trim(const std::string& t) {
        size_t a = 0, b = t.size();
        while (a < b && (t[a] == ' ' || t[a] == '\t'))
            ++a;
        while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t' || t[b - 1] == '\r'))
            --b;
        return t.substr(a, b - a);
    }

    void Learn(const Statement& st) {
        const std::string& w = st.word;
        if ((w == "numalias" || w == "stralias") && !st.args.empty()) {
            aliases_.insert(AsciiLower(st.args[0]));
        } else if (w == "defsub" && !st.args.empty()) {
            userCommands_.insert(AsciiLower(st.args[0]));
        } else if (w == "game" && gamePos_ < 0 && st.pos >= definePos_ && definePos_ >= 0) {
            gamePos_ = st.pos;
        } else if (w == "tva" || w == "tv2" || w == "tv3") {
            archivesOn_ = true;
            archives_.tv2 = archives_.tv2 || w == "tv2";
            archives_.tv3 = archives_.tv3 || w == "tv3";
        } else if ((w == "tvadir" || w == "addtvadir") && st.args.size() == 1) {
            if (auto folder = StringLiteral(st.args[0])) {
                (w == "tvadir" ? archives_.folder : archives_.addFolder) = *folder;
            }
        } else if (w == "arc") {
            archives_.plugins.push_back("");  // an archive plug-in: its files cannot be listed
        }
    }

    bool InDefine(int32_t pos) const {
        return definePos_ >= 0 && pos >= definePos_ && (gamePos_ < 0 || pos <= gamePos_);
    }

    void Check(const Statement& st) {
        const bool forced = !st.word.empty() && st.word[0] == '_';
        const std::string bare = forced ? st.word.substr(1) : st.word;
        const CommandEntry* entry = e_.commands.Find(bare);
        const bool user = !forced && userCommands_.count(bare);
        if (!entry && !user) {
            // A word the engine does not know plays a voice file, when it
            // begins with v, dv or mv: that file must be there.
            const std::optional<VoiceWord> voice = VoiceOfWord(bare);
            if (!voice) {
                Add(st.pos, "unknown command \"" + SjisToUtf8(st.word) + "\"");
            } else if (!KnownFile(st.pos, voice->file)) {
                Add(st.pos, "unknown command \"" + SjisToUtf8(st.word) +
                                "\", and no voice file \"" + SjisToUtf8(voice->file) + "\" for it");
            }
            return;
        }
        if (entry && !user && entry->defineOnly && !InDefine(st.pos)) {
            Add(st.pos, "\"" + bare + "\" can be used only in *define");
        }
        if (bare == "for" && !user) openFors_.push_back(st.pos);
        if (bare == "next" && !user) {
            if (openFors_.empty()) {
                Add(st.pos, "next without for");
            } else {
                openFors_.pop_back();
            }
        }
        for (const std::string& arg : st.args) {
            if (auto label = LabelLiteral(arg); label && e_.defs.labels.Find(*label) < 0) {
                Add(st.pos, "no label *" + SjisToUtf8(*label));
            }
        }
        if (bare == "defsub" && !st.args.empty() &&
            e_.defs.labels.Find(AsciiLower(st.args[0])) < 0) {
            Add(st.pos, "defsub " + SjisToUtf8(st.args[0]) + ": no label *" +
                            SjisToUtf8(AsciiLower(st.args[0])));
        }
        if (!entry || user) return;
        if (const char* kinds = KindsOf(bare)) CheckArguments(st, bare, kinds);
        if (bare == "csvopen" && st.args.size() == 2 && StringLiteral(st.args[1]) == "r") {
            if (auto file = StringLiteral(st.args[0])) CheckFile(st.pos, *file);
        }
    }

    void CheckArguments(const Statement& st, const std::string& word, const char* kinds) {
        for (size_t i = 0; kinds[i] && i < st.args.size(); ++i) {
            const std::string& arg = st.args[i];
            const std::optional<std::string> text = StringLiteral(arg);
            const std::string which = word + ": argument " + std::to_string(i + 1);
            switch (kinds[i]) {
                case 'n':
                    if (text) Add(st.pos, which + " should be a number, not a string");
                    break;
                case 'p':
                case 'f':
                    if (NumberLiteral(arg)) {
                        Add(st.pos, which + " should be a string, not a number");
                    } else if (text) {
                        CheckNamed(st.pos, word, *text, kinds[i] == 'p');
                    }
                    break;
                default:
                    break;
            }
        }
    }

    // A file a literal names: a picture's tag names its file after the tag.
    void CheckNamed(int32_t pos, const std::string& word, const std::string& text, bool picture) {
        if (text.empty()) return;
        if (!picture) {
            // play "*3" is a CD track.
            if ((word == "play" || word == "playonce") && text[0] == '*') return;
            CheckFile(pos, text);
            return;
        }
        if (text[0] == '#' || (word == "btndef" && AsciiLower(text) == "clear")) return;
        ImageTag tag;
        if (!ParseImageTag(text, tag)) {
            Add(pos, "picture tag \"" + SjisToUtf8(text) + "\" is malformed");
            return;
        }
        if (tag.placeholder || tag.stringPicture || tag.file.empty()) return;
        CheckFile(pos, tag.file);
    }

    bool KnownFile(int32_t pos, const std::string& name) {
        const std::string key = FoldArchiveName(name);
        auto it = files_.find(key);
        if (it == files_.end()) it = files_.emplace(key, Exists(pos, name)).first;
        return it->second;
    }

    void CheckFile(int32_t pos, const std::string& name) {
        if (!KnownFile(pos, name)) {
            Add(pos, "file \"" + SjisToUtf8(name) +
                         "\" is neither in the game folder nor in its archives");
        }
    }

    // In the folder, or in the archives *define turns on, read with the
    // game's key as the engine reads them (a damaged index holds what could
    // be read of it). An archive that cannot be opened at all is a finding
    // of its own, once; the files it may hold are not reported one by one.
    bool Exists(int32_t pos, const std::string& name) {
        if (GameFileExists(e_.gameFolder, name)) return true;
        if (!archivesOn_) return false;
        if (!archives_.plugins.empty() || archiveBroken_) return true;
        ArchiveAccess access{e_.gameFolder, e_.tempFolder, e_.dataKey, e_.blockKeys,
                             archives_,     archiveIndex_, copies_,    nullptr};
        try {
            BuildArchiveIndex(access);
            return FindEntry(access, name).has_value();
        } catch (const std::exception& ex) {
            Add(pos, std::string("the archives cannot be read: ") + ex.what());
        }
        archiveBroken_ = true;
        return true;
    }

    void Add(int32_t pos, std::string message) { found.emplace_back(pos, std::move(message)); }

    Engine& e_;
    int32_t definePos_ = -1, gamePos_ = -1;
    std::unordered_set<std::string> aliases_, userCommands_;
    std::vector<int32_t> openFors_;
    bool archivesOn_ = false;
    bool archiveBroken_ = false;
    ArchiveSettings archives_;
    ArchiveIndex archiveIndex_;
    int copies_ = 0;
    std::unordered_map<std::string, bool> files_;
    std::unordered_set<int32_t> refusedAt_;  // literals already reported
};

}  // namespace

std::vector<LintFinding> CheckGame(Platform& platform, const std::filesystem::path& folder,
                                   const std::string& dataKey) {
    TempFolder temp;
    Engine e(platform, folder, temp.Path());
    e.dataKey = dataKey;
    std::vector<LintFinding> findings;
    auto place = [&e](int32_t pos) {
        const ScriptPlace p = e.debug.PlaceOf(e.defs.script, pos, e.gameFolder);
        return LintFinding{p.file, p.line, {}};
    };
    try {
        LoadScript(e);
        BuildLabelTable(e);
    } catch (const ScriptFault& fault) {
        // The script's own error, at its place in the script.
        const ScriptErrorInfo error = BuildScriptError(e, fault.title, fault.message);
        return {LintFinding{error.file.empty() ? folder.filename().string() : error.file,
                            error.line, error.message}};
    } catch (const RunEnd&) {
        return {LintFinding{folder.filename().string(), 0, "the script cannot be read"}};
    }
    Checker checker(e);
    checker.Run();
    for (auto& [pos, message] : checker.found) {
        LintFinding f = place(pos);
        f.message = std::move(message);
        findings.push_back(std::move(f));
    }
    return findings;
}

std::string FindingLines(const std::vector<LintFinding>& findings) {
    std::string out;
    for (const LintFinding& f : findings)
        out += f.file + ":" + std::to_string(f.line) + ": " + f.message + "\n";
    return out;
}

std::string FindingsJson(const std::vector<LintFinding>& findings) {
    std::string j = "{\"findings\": [";
    const char* sep = "";
    for (const LintFinding& f : findings) {
        j += sep;
        j += "{\"file\": " + Quote(f.file) + ", \"line\": " + std::to_string(f.line) +
             ", \"message\": " + Quote(f.message) + "}";
        sep = ",\n  ";
    }
    return j + "], \"count\": " + std::to_string(findings.size()) + "}\n";
}

}  // namespace tolv
