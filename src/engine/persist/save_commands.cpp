// The slot commands (savegame, loadgame, savetime, savedir, ...) and the
// screenshot commands.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/persist/SaveFiles.h"
#include "engine/script/Arguments.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

void cmdSavegame(Engine& e) {
    SaveGame(e, e.lexer.ReadExpr());
}

// savegame2 n, text: the text is kept at the end of the slot, in quotes,
// for getsavestr.
void cmdSavegame2(Engine& e) {
    // The comma form ends the number expression, so the text that follows is read as an argument
    // of its own.
    const int32_t n = ReadNumberThenComma(e);
    const std::string text = e.lexer.ReadStringExpr();
    // With the text abc the slot ends in "abc"*, quotes and star included.
    SaveGame(e, n, "\"" + text + "\"*");
}

// The shared return value reports the outcome: 0 when the slot holds appended text, 1 when it has
// no file or no such text. In the second case the destination is still written, with an empty
// string.
void cmdGetsavestr(Engine& e) {
    e.defs.sharedReturn.value = 0;
    const int v = ReadStringDestination(e, "getsavestrの第一引数は文字変数です。");
    e.lexer.ExpectComma();
    const int32_t n = e.lexer.ReadExpr();
    const auto bytes = ReadWholeFile(SlotPath(e, n, ".dat"));
    const auto text = bytes ? AppendedSaveText(*bytes) : std::nullopt;
    if (!text) e.defs.sharedReturn.value = 1;
    StoreString(e, v, text.value_or(std::string()));
}

void cmdLoadgame(Engine& e) {
    LoadGame(e, e.lexer.ReadExpr());
    e.requests.loadNotice = true;
}

void cmdSavefileexist(Engine& e) {
    const int v =
        ReadDestination(e, kNumericVar, "savefileexistの第一引数は数字変数です。", "エラー").number;
    e.lexer.ExpectComma();
    const int32_t n = e.lexer.ReadExpr();
    // With an error_code the query does not throw: a path that cannot be examined counts as no
    // file and gives 0, as does a folder of that name.
    std::error_code ec;
    e.vars.num[static_cast<size_t>(v)] =
        std::filesystem::is_regular_file(SlotPath(e, n, ".dat"), ec) ? 1 : 0;
}

// savetime and savetime2: the slot file's modification time, local.
void SaveTime(Engine& e, bool withYear) {
    const char* command = withYear ? "savedate2" : "savedate";
    // The slot number is the first argument, so the destinations count from the second.
    const char* ordinals[] = {"二", "三", "四", "五", "六"};
    const int32_t n = e.lexer.ReadExpr();
    std::vector<int> out;
    // Every destination is read before the file is looked at, so the lexer stands past the whole
    // command even when the slot is missing.
    for (int i = 0; i < (withYear ? 5 : 4); ++i) {
        e.lexer.ExpectComma();
        out.push_back(ReadNumericDestination(
            e, Format("%sの第%s引数は数字変数です。", command, ordinals[i])));
    }
    struct stat st {};
    const int monthAt = withYear ? 1 : 0;
    // A missing slot is reported through the month alone, which is 0 there and 1 to 12 for a real
    // file; the other destinations keep their old values.
    if (::stat(SlotPath(e, n, ".dat").c_str(), &st) != 0) {
        e.vars.num[static_cast<size_t>(out[static_cast<size_t>(monthAt)])] = 0;
        return;
    }
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    // The order must match the destinations: month, day, hour, minute. tm_mon counts from 0, hence
    // the 1 added.
    std::vector<int32_t> values = {t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
    // tm_year counts from 1900, so a slot written in 2024 gives 124.
    if (withYear) values.insert(values.begin(), t.tm_year);
    for (size_t i = 0; i < out.size(); ++i)
        e.vars.num[static_cast<size_t>(out[i])] = values[i];
}

void cmdSavetime(Engine& e) {
    SaveTime(e, false);
}
void cmdSavetime2(Engine& e) {
    SaveTime(e, true);
}

// An empty string is accepted and takes the save folder away again. The path check comes before
// any assignment, so a refused folder leaves the earlier setting and both logs as they were.
void cmdSavedir(Engine& e) {
    std::string folder = e.lexer.ReadStringExpr();
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.size() > 255) folder.resize(255);
    // Saves stay inside the folder the engine writes to.
    if (!folder.empty() && !StaysInGameFolder(folder)) {
        ThrowScriptFault("エラー", Format("savedirのフォルダ%sはゲームのフォルダの外です。",
                                          SjisToUtf8(folder).c_str()));
    }
    e.defs.saves.folder = folder;
    // The logs move with it; they are loaded from there after *define.
    e.global.persistent.logFolder = folder;
    e.global.fileLog.Clear();
    e.global.labelLog.Clear();
}

void cmdSaveon(Engine& e) {
    e.play.savePoint.enabled = true;
}
void cmdSaveoff(Engine& e) {
    e.play.savePoint.enabled = false;
    CutPagesHere(e);  // going back stops here
}

void cmdSavename(Engine& e) {
    // Each of the three strings is cut to 255 bytes; the script gives them in the order save
    // caption, load caption, slot word.
    auto text = [&e] {
        std::string s = e.lexer.ReadStringExpr();
        if (s.size() > 255) s.resize(255);
        return s;
    };
    SaveSettings& s = e.defs.saves;
    s.saveCaption = text();
    e.lexer.ExpectComma();
    s.loadCaption = text();
    e.lexer.ExpectComma();
    s.slotWord = text();
}

void cmdSavenumber(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    // The bounds are inclusive; a number outside them ends in a script error and slotCount keeps
    // its value.
    if (n < 1 || n > 20) ThrowScriptFault("エラー", Format("savenumberは1～20です（%d）。", n));
    e.defs.saves.slotCount = n;
}

void cmdErrorsave(Engine& e) {
    e.defs.saves.errorSave = true;
}

void cmdLoadgosub(Engine& e) {
    e.defs.saves.loadRoutine = e.lexer.ReadLabel();
}

// getscreenshot w, h: the screen reduced (or enlarged) into the screenshot,
// each pixel the mean of the screen pixels it covers.
void cmdGetscreenshot(Engine& e) {
    constexpr int kMaxSide = 4096;
    // At least 1 on each side, as w and h are divisors below.
    const int32_t w = std::clamp(ReadNumberThenComma(e), 1, kMaxSide);
    const int32_t h = std::clamp(e.lexer.ReadExpr(), 1, kMaxSide);
    const Surface& from = e.screen.display;
    Surface& to = e.screen.screenshot;
    to.Reset();
    to.Create(w, h);
    const int sw = from.width, sh = from.height;
    // With no display to read, the new screenshot keeps the size asked for and no pixels are
    // copied into it.
    if (sw <= 0 || sh <= 0) return;
    for (int ty = 0; ty < h; ++ty) {
        // Target row ty covers source rows y0 up to but not including y1. Reducing 480 rows to
        // 120, row 1 covers 4 to 7. Enlarging 480 to 960, rows 0 and 1 would both start and end
        // too close together, so the minimum of one row makes each take source row 0. y0 stays
        // below sh, so that extra row is still inside the screen.
        const int y0 = static_cast<int>(int64_t{ty} * sh / h);
        const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{ty + 1} * sh / h));
        for (int tx = 0; tx < w; ++tx) {
            const int x0 = static_cast<int>(int64_t{tx} * sw / w);
            const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{tx + 1} * sw / w));
            uint32_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = from.Row(y);
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[x * 3 + c];
            }
            const uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* out = to.Row(ty) + tx * 3;
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives
            // 3, where plain division would give 2.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

// The name is read first in every case, so the argument is consumed even when there is no
// screenshot and nothing is written. With `release` the picture is dropped afterwards; without it
// the same picture can be saved again under another name.
void SaveScreenshot(Engine& e, bool release) {
    const std::string name = e.lexer.ReadStringExpr();
    Surface& shot = e.screen.screenshot;
    if (!shot.Empty()) shot.WriteBmp(PathForWriting(e.writes, name));
    if (release) shot.Reset();
}

void cmdSavescreenshot(Engine& e) {
    SaveScreenshot(e, true);
}
void cmdSavescreenshot2(Engine& e) {
    SaveScreenshot(e, false);
}
void cmdDeletescreenshot(Engine& e) {
    e.screen.screenshot.Reset();
}

}  // namespace

// The entries marked kDefineOnly are the ones that fill e.defs.saves.
void RegisterSaveCommands(CommandTable& t) {
    t.Add("savegame", cmdSavegame);
    t.Add("savegame2", cmdSavegame2);
    t.Add("getsavestr", cmdGetsavestr);
    t.Add("loadgame", cmdLoadgame);
    t.Add("savefileexist", cmdSavefileexist);
    t.Add("savetime", cmdSavetime);
    t.Add("savetime2", cmdSavetime2);
    t.Add("savedir", cmdSavedir, kDefineOnly);
    t.Add("saveon", cmdSaveon);
    t.Add("saveoff", cmdSaveoff);
    t.Add("savename", cmdSavename, kDefineOnly);
    t.Add("savenumber", cmdSavenumber, kDefineOnly);
    t.Add("errorsave", cmdErrorsave, kDefineOnly);
    t.Add("loadgosub", cmdLoadgosub, kDefineOnly);
    t.Add("getscreenshot", cmdGetscreenshot);
    t.Add("savescreenshot", cmdSavescreenshot);
    t.Add("savescreenshot2", cmdSavescreenshot2);
    t.Add("deletescreenshot", cmdDeletescreenshot);
}

}  // namespace tolv
