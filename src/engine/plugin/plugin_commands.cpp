// Plug-in commands: exec_dll runs a one-shot plug-in, setlayer installs a
// layer plug-in, layermessage sends a layer a text.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/graphics/Effects.h"
#include "engine/plugin/PluginCall.h"
#include "engine/script/CommandTable.h"
#include "tolvarine/plugin.h"

namespace tolv {
namespace {

// The shared return value as a plug-in fills it: the number in and out, the
// text through a zeroed buffer that holds the current text, read back up to
// its first zero byte.
struct ReturnBuffer {
    explicit ReturnBuffer(const SharedReturn& shared) : value(shared.value) {
        std::memcpy(text, shared.text.data(), std::min(shared.text.size(), sizeof text - 1));
    }
    void StoreInto(SharedReturn& shared) const {
        shared.value = value;
        shared.text.assign(text, strnlen(text, sizeof text - 1));
    }
    int value;
    char text[TOLV_TEXT_SIZE] = {};
};

// exec_dll "name/parameters"
void cmdExecDll(Engine& e) {
    const PluginText t = SplitPluginText(e.lexer.ReadStringExpr());
    auto main =
        reinterpret_cast<TolvPlugInMainFn>(e.plugins.cache.GetProc(t.name, "TolvPlugInMain"));
    if (!main) ThrowScriptFault("エラー", "exec_dllへのDLL指定が不正です");
    ReturnBuffer ret(e.defs.sharedReturn);
    int result = 0;
    {
        // The plug-in may draw on the window itself meanwhile; the engine's
        // repaints come back when it has returned (or the run unwinds).
        struct ExternalDrawing {
            bool& flag;
            explicit ExternalDrawing(bool& f) : flag(f) { flag = true; }
            ~ExternalDrawing() { flag = false; }
        } external(e.plugins.externalDrawing);
        result = CallPlugin(e, "TolvPlugInMain", [&] {
            return main(reinterpret_cast<TolvInstance*>(&e),
                        reinterpret_cast<TolvWindow*>(&e.window), t.parameters.c_str(), &ret.value,
                        ret.text);
        });
    }
    ret.StoreInto(e.defs.sharedReturn);
    if (result == 1) RepaintWindow(e);
}

int ReadLayerNumber(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    if (n < 0 || n >= LayerTable::kLayers) ThrowScriptFault("エラー", "レイヤ番号が不正です");
    return n;
}

// setlayer n, interval, "name/parameters": the entry points are looked up
// now (each may be missing), nothing is called yet.
void cmdSetlayer(Engine& e) {
    const int n = ReadLayerNumber(e);
    e.lexer.ExpectComma();
    const int32_t interval = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const PluginText t = SplitPluginText(e.lexer.ReadStringExpr());
    Layer& layer = e.defs.layers.layers[static_cast<size_t>(n)];
    PluginCache& cache = e.plugins.cache;
    layer.interval = interval;
    layer.parameters = t.parameters;
    layer.initialize = reinterpret_cast<TolvInitializeFn>(cache.GetProc(t.name, "Initialize"));
    layer.finalize = reinterpret_cast<TolvFinalizeFn>(cache.GetProc(t.name, "Finalize"));
    layer.draw = reinterpret_cast<TolvDrawFn>(cache.GetProc(t.name, "Draw"));
    layer.timer = reinterpret_cast<TolvTimerFn>(cache.GetProc(t.name, "Timer"));
    layer.message = reinterpret_cast<TolvMessageFn>(cache.GetProc(t.name, "Message"));
}

// layermessage n, text
void cmdLayermessage(Engine& e) {
    const int n = ReadLayerNumber(e);
    e.lexer.ExpectComma();
    const std::string text = e.lexer.ReadStringExpr();
    const Layer& layer = e.defs.layers.layers[static_cast<size_t>(n)];
    if (!layer.message) ThrowScriptFault("エラー", "そのレイヤにはメッセージ関数がありません。");
    ReturnBuffer ret(e.defs.sharedReturn);
    const int result =
        CallPlugin(e, "Message", [&] { return layer.message(text.c_str(), &ret.value, ret.text); });
    ret.StoreInto(e.defs.sharedReturn);
    if (result != 0) e.screen.AddWholeScreen();
}

}  // namespace

void RegisterPluginCommands(CommandTable& t) {
    t.Add("exec_dll", cmdExecDll);
    t.Add("setlayer", cmdSetlayer, kDefineOnly);
    t.Add("layermessage", cmdLayermessage);
}

}  // namespace tolv
