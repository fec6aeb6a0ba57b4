// Date and time, registry and profile lookups, the version, the window's
// title and size, launched programs, the desktop's opener and message boxes.
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/script/Arguments.h"
#include "engine/text/Waits.h"
#include "files/GameFiles.h"
#include "script/CommandLine.h"
#include "script/Profile.h"

extern char** environ;

namespace tolv {
namespace {

constexpr int kEngineVersion = 275;

// date %y, %m, %d and time %h, %m, %s: the variable numbers are expressions.
void ReadThreeNumbers(Engine& e, const std::string& command, int out[3]) {
    out[0] = ReadNumericDestination(e, command + "の第一引数は数字変数です。", true);
    e.lexer.ExpectComma();
    out[1] = ReadNumericDestination(e, command + "の第ニ引数は数字変数です。", true);
    e.lexer.ExpectComma();
    out[2] = ReadNumericDestination(e, command + "の第三引数は数字変数です。", true);
}

void cmdDate(Engine& e) {
    int v[3];
    ReadThreeNumbers(e, "date", v);
    const std::tm t = e.platform.host.LocalTime();
    e.vars.num[v[0]] = (t.tm_year + 1900) % 100;
    e.vars.num[v[1]] = t.tm_mon + 1;
    e.vars.num[v[2]] = t.tm_mday;
}

void cmdTime(Engine& e) {
    int v[3];
    ReadThreeNumbers(e, "time", v);
    const std::tm t = e.platform.host.LocalTime();
    e.vars.num[v[0]] = t.tm_hour;
    e.vars.num[v[1]] = t.tm_min;
    e.vars.num[v[2]] = t.tm_sec;
}

// getreg $n, key path, value name: read from the engine's registry file, in
// which each key path under HKEY_CURRENT_USER is a [section].
void cmdGetreg(Engine& e) {
    const int n = ReadStringDestination(e, "getregの第一引数は文字変数です。", true);
    e.lexer.ExpectComma();
    const std::string key = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string name = e.lexer.ReadStringExpr();
    std::string value;
    if (!e.registryFile.empty()) {
        value =
            Utf8ToSjis(ReadProfileString(e.registryFile, SjisToUtf8(key), SjisToUtf8(name), 4096));
    }
    // A value too long for the 256-byte buffer cannot be read.
    if (value.size() > 255) value.clear();
    e.vars.str[n] = value;
}

// getini $n, file, section, key: the file is found in the game folder.
void cmdGetini(Engine& e) {
    const int n = ReadStringDestination(e, "getiniの第一引数は文字変数です。", true);
    e.lexer.ExpectComma();
    const std::string file = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string section = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string key = e.lexer.ReadStringExpr();
    auto path = FindGameFile(e.gameFolder, file);
    e.vars.str[n] = path ? ReadProfileString(*path, section, key, 256) : "";
}

void cmdGetversion(Engine& e) {
    const int n = ReadNumericDestination(e, "getversionの第一引数は数字変数です。", true);
    StoreNumeric(e, n, kEngineVersion);
}

void cmdVersionstr(Engine& e) {
    e.versionLines[0] = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    e.versionLines[1] = e.lexer.ReadStringExpr();
}

void cmdCaption(Engine& e) {
    e.caption = e.lexer.ReadStringExpr();
    e.platform.window.SetWindowTitle(SjisToUtf8(e.caption));
}

void cmdGetwindowsize(Engine& e) {
    const int w = ReadNumericDestination(e, "getwindowsizeの第一引数は数字変数です。");
    StoreNumeric(e, w, e.screen.width);
    e.lexer.ExpectComma();
    const int h = ReadNumericDestination(e, "getwindowsizeの第二引数は数字変数です。");
    StoreNumeric(e, h, e.screen.height);
}

void cmdChkdbg(Engine& e) {
    const int n = ReadNumericDestination(e, "chkdbgの第一引数は数字変数です。");
    e.vars.num[n] = GameFileExists(e.gameFolder, "31415926") ? 1 : 0;
}

// What a program started by winexec answered through the file named in its
// TOLVARINE_REPLY: "continue" (the 0x40A message) or "end" (0x414).
enum class Reply { None, Continue, End };
Reply ReadReply(const std::filesystem::path& file) {
    auto text = ReadWholeFile(file);
    if (!text) return Reply::None;
    std::string word;
    for (char c : *text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            word.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (word == "continue" || word == "0x40a" || word == "40a") return Reply::Continue;
    if (word == "end" || word == "0x414" || word == "414") return Reply::End;
    return Reply::None;
}

// The program to start: a name with a folder is looked for in the game folder first.
std::string ProgramPath(Engine& e, const std::string& utf8Name) {
    if (utf8Name.find_first_of("\\/") == std::string::npos) return utf8Name;
    if (auto p = FindGameFile(e.gameFolder, Utf8ToSjis(utf8Name))) return p->string();
    std::string path = utf8Name;
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

// winexec command line, wait
void cmdWinexec(Engine& e) {
    // The wave player and CD audio let go of their files first.
    StopWave(e);
    StopCD(e, false);
    const std::string line = SjisToUtf8(e.lexer.ReadStringExpr());
    e.lexer.ExpectComma();
    const int32_t wait = e.lexer.ReadExpr();
    // Programs started before and since ended are reaped here.
    std::erase_if(e.launched, [&e](int child) { return e.platform.host.ProgramEnded(child, 0); });
    std::vector<std::string> args = SplitCommandLine(line);
    if (args.empty()) return;
    args[0] = ProgramPath(e, args[0]);
    const std::filesystem::path reply = e.tempFolder / ("reply" + std::to_string(++e.launches));
    std::error_code ec;
    std::filesystem::create_directories(e.tempFolder, ec);
    std::filesystem::remove(reply, ec);

    // The program runs in the game folder, as the engine does.
    const int pid =
        e.platform.host.StartProgram(args, e.gameFolder, {"TOLVARINE_REPLY=" + reply.string()});
    if (pid < 0) return;
    e.launched.push_back(pid);
    if (wait == 0) return;
    Wait pump(e, WaitAccepts::Nothing);
    for (;;) {
        const bool busy = pump.Turn(0);
        if (!busy) e.platform.host.Sleep(10);
        // Whether it ended is asked before its answer is read, so an answer
        // written just before it ended is not missed; when idle, the program
        // is given a moment of real time first.
        const bool ended = e.platform.host.ProgramEnded(pid, busy ? 0 : 1);
        const Reply r = ReadReply(reply);
        if (r == Reply::End) {
            e.requests.quit = true;
            return;
        }
        // A program that ended without answering can no longer answer.
        if (r == Reply::Continue || ended) return;
    }
}

void cmdShell(Engine& e) {
    e.platform.host.OpenWithDesktop(SjisToUtf8(e.lexer.ReadStringExpr()));
}

BoxAnswer ReadAndShowBox(Engine& e, BoxButtons buttons) {
    const std::string text = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const std::string title = e.lexer.ReadStringExpr();
    return e.platform.dialogs.MessageBox(SjisToUtf8(title), SjisToUtf8(text), buttons,
                                         BoxIcon::None);
}

void cmdMesbox(Engine& e) {
    ReadAndShowBox(e, BoxButtons::Ok);
}

void cmdYesnobox(Engine& e) {
    const int n = ReadNumericDestination(e, "yesnoboxの引数は数字変数です。");
    e.lexer.ExpectComma();
    e.vars.num[n] = ReadAndShowBox(e, BoxButtons::YesNo) == BoxAnswer::Yes ? 1 : 0;
}

void cmdOkcancelbox(Engine& e) {
    const int n = ReadNumericDestination(e, "okcancelboxの引数は数字変数です。");
    e.lexer.ExpectComma();
    e.vars.num[n] = ReadAndShowBox(e, BoxButtons::OkCancel) == BoxAnswer::Ok ? 1 : 0;
}

void cmdDebuglog(Engine& e) {
    e.defs.debugLog = e.lexer.ReadExpr() != 0;
}
void cmdCreatedebugwindow(Engine& e) {
    e.debug.open = true;
}

}  // namespace

void RegisterSystemCommands(CommandTable& t) {
    t.Add("date", cmdDate);
    t.Add("time", cmdTime);
    t.Add("getreg", cmdGetreg);
    t.Add("getini", cmdGetini);
    t.Add("getversion", cmdGetversion);
    t.Add("versionstr", cmdVersionstr, kDefineOnly);
    t.Add("caption", cmdCaption);
    t.Add("getwindowsize", cmdGetwindowsize);
    t.Add("chkdbg", cmdChkdbg, kDefineOnly);
    t.Add("winexec", cmdWinexec);
    t.Add("shell", cmdShell);
    t.Add("mesbox", cmdMesbox);
    t.Add("yesnobox", cmdYesnobox);
    t.Add("okcancelbox", cmdOkcancelbox);
    t.Add("debuglog", cmdDebuglog);
    t.Add("createdebugwindow", cmdCreatedebugwindow, kDefineOnly);
}

}  // namespace tolv
