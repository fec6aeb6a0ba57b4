// The program in a web page: the page has put the game's files in /game and
// the font in /tolvarine, and mounted the game's storage in the browser at
// /saves (resources/web/page.js) before it starts this.
#include <filesystem>
#include <iostream>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/WriteFolder.h"
#include "files/CryptHandle.h"
#include "files/TempFolder.h"
#include "platform/web/WebPlatform.h"

using namespace tolv;

int main() {
    WebPlatform platform;
    TempFolder temp;
    Engine engine(platform, "/game", temp.Path());
    engine.writes = ChooseWriteFolder("/game", std::filesystem::path("/saves"));
    std::string why;
    engine.dataKey = DataKeyFromEnvironment(why);
    const ExitKind kind = RunEngine(engine);
    if (engine.error) std::cerr << engine.error->title << "\n" << engine.error->text << "\n";
    return kind == ExitKind::Error ? 1 : 0;
}
