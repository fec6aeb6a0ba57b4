#include "engine/persist/PersistentData.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "engine/WindowProcedure.h"
#include "engine/script/ScriptLoader.h"
#include "engine/text/Waits.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

// Where a file the engine keeps is written, or read from (the write
// folder first, then the game folder, which may ship one).
enum class For { Reading, Writing };
std::filesystem::path KeptFile(const Engine& e, const std::string& name, For use) {
    return use == For::Writing ? PathForWriting(e.writes, name)
                               : PathForReading(e.writes, e.gameFolder, name);
}

// "gloval.sav" and "kidoku.dat" lie in SaveFolder when one is set.
std::filesystem::path InSaveFolder(const Engine& e, const char* name, For use) {
    const std::string& folder = e.defs.saves.folder;
    return KeptFile(e, folder.empty() ? name : folder + "\\" + name, use);
}

std::filesystem::path LogPath(const Engine& e, const char* name, For use) {
    const std::string& folder = e.global.persistent.logFolder;
    return KeptFile(e, folder.empty() ? name : folder + "\\" + name, use);
}

std::filesystem::path EnvData(const Engine& e, For use) {
    return KeptFile(e, "envdata", use);
}

template <typename Stream>
void TransferEnvData(Stream& s, StoredSettings& d) {
    constexpr size_t kName = PlayState::kNameBytes;
    for (int32_t* v : {&d.fullScreen, &d.soundOn, &d.textSpeed, &d.pageMode})
        s.Int(*v);
    s.Text(d.face, kName);
    s.Int(d.cdAudioOn);
    s.Text(d.cdDrive, kName);
    for (int32_t* v : {&d.voice, &d.se, &d.bgm, &d.readSkip, &d.ducking})
        s.Int(*v);
    s.Text(d.saveFolder, kName);
    s.Int(d.autoWait);
}

// A file of the global data, read whole unless it is larger than its format
// can be: then it counts as damaged (one line on standard error), and
// nothing of it is read.
std::optional<std::string> ReadStoredFile(const std::filesystem::path& path, uint64_t most,
                                          bool report = true) {
    std::string bytes;
    const ReadResult r = AppendWholeFile(path, bytes, most);
    if (r == ReadResult::Ok) return bytes;
    if (r == ReadResult::TooLarge && report) {
        std::fprintf(stderr, "tolvarine: %s is larger than it can be; it is not read\n",
                     path.filename().c_str());
    }
    return std::nullopt;
}

// The most "envdata" holds: every text at its longest.
uint64_t MaxEnvDataBytes() {
    StoredSettings longest;
    for (std::string* text : {&longest.face, &longest.cdDrive, &longest.saveFolder})
        text->assign(PlayState::kNameBytes, 'x');
    std::string bytes;
    StateWriter w(bytes);
    TransferEnvData(w, longest);
    return bytes.size();
}

// A log holds names of files and labels: far less than this.
constexpr uint64_t kMaxLogBytes = uint64_t{16} << 20;

// A folder named by a data file stays below the game folder: no absolute
// path, no drive, no "..". (A downloaded envdata must not send the saves,
// and what is written beside them, into another folder.)
bool StaysBelowTheGameFolder(std::string_view folder) {
    if (folder.empty()) return true;
    if (folder[0] == '\\' || folder[0] == '/' || folder.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= folder.size()) {
        const size_t end = std::min(folder.find_first_of("\\/", start), folder.size());
        if (folder.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// "envdata" as it stands; `report` says on standard error what is wrong with
// it (each run reads it twice, and says so once).
std::optional<StoredSettings> ReadEnvData(const Engine& e, bool report) {
    static const uint64_t most = MaxEnvDataBytes();
    const auto bytes = ReadStoredFile(EnvData(e, For::Reading), most, report);
    if (!bytes) return std::nullopt;
    auto d = ParseSettings(*bytes);
    if (!d) {
        if (report)
            std::fprintf(stderr, "tolvarine: envdata is damaged; the settings stay as they are\n");
        return d;
    }
    if (!StaysBelowTheGameFolder(d->saveFolder)) {
        if (report) {
            std::fprintf(stderr,
                         "tolvarine: envdata names a save folder outside the game folder; "
                         "the game folder is used\n");
        }
        d->saveFolder.clear();
    }
    return d;
}

int32_t Bool(bool b) {
    return b ? 1 : 0;
}

}  // namespace

std::string LogFileText(const NameLog& log) {
    std::string out = std::to_string(log.Entries().size()) + "\n";
    for (const std::string& entry : log.Entries()) {
        out.push_back('"');
        for (char c : entry)
            out.push_back(static_cast<char>(c ^ kScriptMask));
        out.push_back('"');
    }
    return out;
}

void ParseLogFile(std::string_view text, NameLog& log) {
    log.Clear();
    size_t pos = 0;
    uint64_t count = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        count = std::min<uint64_t>(count * 10 + static_cast<uint64_t>(text[pos] - '0'), UINT32_MAX);
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') ++pos;
    // The entries the file holds, however many its count says; nothing is
    // made from the count itself.
    uint64_t read = 0;
    for (; read < count && pos < text.size(); ++read) {
        // A byte other than a quote stays where it is: every entry after it
        // is empty, and empty names are not kept.
        if (text[pos] != '"') break;
        std::string entry;
        const size_t close = text.find('"', pos + 1);
        const size_t end = close == std::string_view::npos ? text.size() : close;
        for (size_t i = pos + 1; i < end; ++i)
            entry.push_back(static_cast<char>(text[i] ^ kScriptMask));
        pos = close == std::string_view::npos ? text.size() : close + 1;
        entry = entry.substr(0, entry.find('\0'));
        if (!entry.empty()) log.Add(entry);
    }
    if (read != count)
        std::fprintf(stderr, "tolvarine: a log file holds fewer names than it says\n");
}

namespace {

// Writes a kept file whole; a failure is said on standard error, once a run
// (a game that cannot keep its data would otherwise say it at every save).
void WriteKept(Engine& e, const std::filesystem::path& path, std::string_view bytes) {
    if (ReplaceFile(path, bytes) || e.keptWriteFailed) return;
    e.keptWriteFailed = true;
    std::fprintf(stderr, "tolvarine: %s cannot be written (%s); what the game keeps is lost\n",
                 path.string().c_str(), std::strerror(errno));
}

}  // namespace

void WritePersistentData(Engine& e) {
    if (e.global.readMarks.present) {
        const auto& bits = e.global.readMarks.bits;
        WriteKept(e, InSaveFolder(e, "kidoku.dat", For::Writing),
                  std::string_view(reinterpret_cast<const char*>(bits.data()), bits.size()));
    }
    if (e.global.persistent.globalSaving) {
        std::string block;
        block.reserve(100000);
        StateWriter w(block);
        VariableStore& v = e.vars;
        for (int i = std::clamp(v.globalBorder, 0, VariableStore::kCount);
             i < VariableStore::kCount; ++i) {
            w.Int(v.num[static_cast<size_t>(i)]);
            w.Text(v.str[static_cast<size_t>(i)], 0);
        }
        WriteKept(e, InSaveFolder(e, "gloval.sav", For::Writing), block);
    }
    WriteSettings(e);
    if (e.global.fileLogOn)
        WriteKept(e, LogPath(e, "Tolvflog.dat", For::Writing), LogFileText(e.global.fileLog));
    if (e.global.persistent.labelLogOn)
        WriteKept(e, LogPath(e, "Tolvllog.dat", For::Writing), LogFileText(e.global.labelLog));
}

void WriteSettings(Engine& e) {
    const PlayerSettings& s = e.settings;
    StoredSettings d;
    d.fullScreen = Bool(e.window.fullScreen);
    d.soundOn = Bool(s.soundOn);
    d.textSpeed = s.textSpeedChoice;
    d.pageMode = Bool(s.pageMode);
    d.face = s.fontFace;
    d.cdAudioOn = Bool(s.cdAudioOn);
    d.cdDrive = s.cdDrive;
    d.voice = s.voiceVolume;
    d.se = s.seVolume;
    d.bgm = s.bgmVolume;
    d.readSkip = Bool(s.readSkipMode);
    d.ducking = Bool(e.music.downMode);
    d.saveFolder = e.defs.saves.folder;
    d.autoWait = s.autoWait == 0 ? 99999 : s.autoWait;
    std::string block;
    StateWriter w(block);
    TransferEnvData(w, d);
    WriteKept(e, EnvData(e, For::Writing), block);
}

namespace {

// One of the engine's own temporary files: a slot, its screenshot or a
// global file while it was being replaced.
bool OwnTemporary(const std::string& name) {
    static const char* const kGlobal[] = {"envdata.tmp", "gloval.sav.tmp", "kidoku.dat.tmp",
                                          "Tolvflog.dat.tmp", "Tolvllog.dat.tmp"};
    for (const char* g : kGlobal)
        if (name == g) return true;
    if (name.rfind("save", 0) != 0) return false;
    size_t digits = 4;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    if (digits == 4) return false;
    const std::string rest = name.substr(digits);
    return rest == ".dat.tmp" || rest == ".ss.tmp";
}

// A write cut short by a crash leaves its temporary file: those older than
// a minute (no write takes that long) go at the start of a run.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!OwnTemporary(name) || !it->is_regular_file(ec)) continue;
        if (it->last_write_time(ec) < cutoff && !ec) fs::remove(it->path(), ec);
    }
}

}  // namespace

void ReadSettingsFolder(Engine& e) {
    // A save folder the settings file names outside the write folder is not taken.
    if (const auto d = ReadEnvData(e, true);
        d && (d->saveFolder.empty() || StaysInGameFolder(d->saveFolder)))
        e.defs.saves.folder = d->saveFolder;
    RemoveStaleTemporaries(e.writes.path);
    if (!e.defs.saves.folder.empty())
        RemoveStaleTemporaries(GamePathForWriting(e.writes.path, e.defs.saves.folder));
}

bool ParseGlobals(std::string_view in, VariableStore& v) {
    // A short file reads as zeros and empty texts; a text longer than a
    // string variable holds is cut there and reading goes on after it.
    size_t pos = 0;
    bool whole = true;
    for (int i = std::clamp(v.globalBorder, 0, VariableStore::kCount); i < VariableStore::kCount;
         ++i) {
        const auto n = static_cast<size_t>(i);
        v.num[n] = 0;
        v.str[n].clear();
        if (in.size() - pos < 4) {
            whole = false;
            pos = in.size();
            continue;
        }
        StateReader(in.substr(pos, 4)).Int(v.num[n]);
        pos += 4;
        const size_t end = std::min(in.find('\0', pos), in.size());
        v.str[n].assign(in.substr(pos, std::min(end - pos, PlayState::kStringBytes)));
        pos = std::min(end + 1, in.size());
    }
    return whole;
}

std::optional<StoredSettings> ParseSettings(std::string_view bytes) {
    StoredSettings d;
    StateReader r(bytes);
    TransferEnvData(r, d);
    if (r.damaged) return std::nullopt;
    return d;
}

void ReadGlobals(Engine& e) {
    VariableStore& v = e.vars;
    // Each global: its number and its text (at most a string variable's
    // length) with the zero after it.
    const auto globals = static_cast<uint64_t>(
        VariableStore::kCount - std::clamp(v.globalBorder, 0, VariableStore::kCount));
    const auto bytes = ReadStoredFile(InSaveFolder(e, "gloval.sav", For::Reading),
                                      globals * (4 + PlayState::kStringBytes + 1));
    if (!bytes) {
        v.ClearGlobals();
        return;
    }
    if (!ParseGlobals(*bytes, v))
        std::fprintf(stderr, "tolvarine: gloval.sav is shorter than the variables it holds\n");
}

void LoadLogs(Engine& e) {
    auto load = [&e](const char* name, NameLog& log) {
        const auto text = ReadStoredFile(LogPath(e, name, For::Reading), kMaxLogBytes);
        if (text) ParseLogFile(*text, log);
    };
    if (e.global.fileLogOn) load("Tolvflog.dat", e.global.fileLog);
    if (e.global.persistent.labelLogOn) load("Tolvllog.dat", e.global.labelLog);
}

void ApplySettings(Engine& e) {
    const auto d = ReadEnvData(e, false);
    if (!d) return;
    PlayerSettings& s = e.settings;
    s.cdDrive = d->cdDrive;
    s.voiceVolume = std::clamp(d->voice, 0, 100);
    s.seVolume = std::clamp(d->se, 0, 100);
    s.bgmVolume = std::clamp(d->bgm, 0, 100);
    SetMusicVolume(e, s.bgmVolume);
    s.readSkipMode = d->readSkip != 0;
    e.music.downMode = d->ducking != 0;
    e.defs.saves.folder = d->saveFolder;
    if (d->autoWait != 0) s.autoWait = d->autoWait == 99999 ? 0 : d->autoWait;
    s.fontFace = d->face;
    e.play.textWindow.currentFace = d->face;
    // The rest through the menu commands, as the player's choices would.
    if (d->fullScreen) PostCommand(e, kMenuFull);
    if (!d->soundOn) PostCommand(e, kMenuWaveOff);
    if (!d->cdAudioOn) PostCommand(e, kMenuCdOff);
    if (!s.readSkipMode) PostCommand(e, kMenuKidokuOff);
    if (d->pageMode) PostCommand(e, kMenuClickPage);
    if (d->textSpeed >= 0 && d->textSpeed <= 2) PostCommand(e, kMenuTextSlow + d->textSpeed);
    if (d->face == e.defaultFont) {
        PostCommand(e, kMenuFontDefault);
    } else {
        const std::vector<std::string> faces = e.platform.host.FontFaces();
        const auto it = std::find(faces.begin(), faces.end(), d->face);
        if (it != faces.end()) PostCommand(e, static_cast<int>(it - faces.begin()));
    }
    Wait wait(e, WaitAccepts::Nothing);
    for (int round = 0; round < 100; ++round)
        wait.Turn(2);
}

void ReadReadMarks(Engine& e) {
    e.global.readMarks.Create(e.defs.script.length);
    // A bit for each byte of the script: the file is never larger than that.
    const auto bytes =
        ReadStoredFile(InSaveFolder(e, "kidoku.dat", For::Reading), e.global.readMarks.bits.size());
    if (!bytes) return;
    auto& bits = e.global.readMarks.bits;
    std::copy_n(bytes->begin(), std::min(bytes->size(), bits.size()), bits.begin());
}

}  // namespace tolv
