// The program in a web page: the page has put the game's files in /game and
// the font and soundfont in /tolvarine (those it fetches when the engine
// first opens them), and mounted the game's storage in the browser at
// /saves (resources/web/page.js) before it starts this. With the page's
// "?replayable" it runs on a virtual clock and records the play in
// /tmp/play.events, which the headless runner replays to the same pixels.
#include <emscripten.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/Engine.h"
#include "engine/Startup.h"
#include "engine/WriteFolder.h"
#include "files/CryptHandle.h"
#include "files/TempFolder.h"
#include "platform/Recorder.h"
#include "platform/web/WebPlatform.h"

using namespace tolv;

EM_JS(int, tolv_replayable, (), { return Module.tolv.replayable ? 1 : 0; });
EM_JS(void, tolv_ended, (int status), { Module.onExit(status); });

int main() {
    // The page fetches the soundfont when the first MIDI song plays.
    setenv("TOLVARINE_SOUNDFONT", "/tolvarine/soundfont.sf2", 0);
    const bool replayable = tolv_replayable() != 0;
    WebPlatform platform(replayable);
    std::optional<Recorder> recorder;
    std::optional<uint32_t> seed;
    if (replayable) {
        seed = static_cast<uint32_t>(std::time(nullptr));
        recorder.emplace(platform, *seed);
        if (recorder->Open("/tmp/play.events", "game")) {
            platform.onHeldChange = [&recorder](const std::string& key, bool down) {
                recorder->RecordHeld(key, down);
            };
        } else {
            recorder.reset();
        }
    }
    TempFolder temp;
    Engine engine(recorder ? recorder->RecordedPorts() : Ports(platform), "/game", temp.Path());
    engine.writes = ChooseWriteFolder("/game", std::filesystem::path("/saves"));
    std::string why;
    engine.dataKey = DataKeyFromEnvironment(why);
    engine.seed = seed;
    const ExitKind kind = RunEngine(engine);
    if (engine.error) std::cerr << engine.error->title << "\n" << engine.error->text << "\n";
    // main has returned to the page long ago (its waits unwound through
    // Asyncify): what comes back here is not taken as the program's end, so
    // the page is told (it syncs the saves and says so).
    const int status = kind == ExitKind::Error ? 1 : 0;
    tolv_ended(status);
    return status;
}
