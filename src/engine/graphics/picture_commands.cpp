// The picture-loading settings: transmode, spi, jpegmode and noloaderror.
#include "core/Ascii.h"
#include "engine/Engine.h"
#include "engine/script/CommandTable.h"

namespace tolv {
namespace {

// transmode leftup | copy | alpha; any other word changes nothing.
void cmdTransmode(Engine& e) {
    const std::string word = AsciiLower(e.lexer.ReadWord());
    TransparencyMode& mode = e.defs.pictures.defaultTransparency;
    if (word == "leftup") mode = TransparencyMode::LeftUp;
    if (word == "copy") mode = TransparencyMode::Copy;
    if (word == "alpha") mode = TransparencyMode::Alpha;
}

// spi "plug-in|extension": a picture plug-in for an extension.
void cmdSpi(Engine& e) {
    const std::string registration = AsciiLower(e.lexer.ReadStringExpr());
    auto& plugins = e.defs.pictures.plugins;
    if (plugins.size() >= PictureSettings::kMaxPlugins) {
        ThrowScriptFault("エラー", "SPI設定が多すぎます。");
    }
    plugins.push_back(registration);
}

void cmdJpegmode(Engine& e) {
    e.defs.pictures.jpegMode = true;
}

void cmdNoloaderror(Engine& e) {
    e.defs.pictures.noLoadError = true;
}

}  // namespace

void RegisterPictureCommands(CommandTable& t) {
    t.Add("transmode", cmdTransmode, kDefineOnly);
    t.Add("spi", cmdSpi, kDefineOnly);
    t.Add("jpegmode", cmdJpegmode, kDefineOnly);
    t.Add("noloaderror", cmdNoloaderror, kDefineOnly);
}

}  // namespace tolv
