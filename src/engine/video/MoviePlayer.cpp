#include "engine/video/MoviePlayer.h"

#include <algorithm>
#include <iostream>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/WindowProcedure.h"
#include "engine/sound/SoundChannels.h"
#include "engine/text/Waits.h"
#include "files/GameFiles.h"
#include "platform/Modules.h"
#include "video/MovieInput.h"

namespace tolv {
namespace {

VideoBackend* Backend(Engine& e) {
    MovieState& m = e.movie;
    if (!m.backendTried) {
        m.backendTried = true;
        const auto create = reinterpret_cast<VideoBackendFactory>(
            ModuleEntry(kVideoModule, kVideoEntry, m.backendFailure));
        if (create) m.backend.reset(create());
        if (!m.backend) std::cerr << "tolvarine: movies cannot play: " << m.backendFailure << '\n';
    }
    return m.backend.get();
}

struct LocatedMovie {
    std::unique_ptr<MovieInput> input;  // null: the file would not open
    std::filesystem::path copy;         // a copy out of the archives, if one was made
};

// A loose file, a stored archive entry read in place, or a copy out of the
// archives; a missing file is the load error unless noloaderror is on.
std::optional<LocatedMovie> Locate(Engine& e, const std::string& name) {
    LocatedMovie found;
    if (auto loose = FindGameFile(e.gameFolder, name)) {
        found.input = OpenMovieFile(*loose);
        return found;
    }
    const ArchiveAccess a = e.ArchiveFiles();
    if (a.settings.on) {
        if (auto entry = FindEntry(a, name); entry && entry->entry.type == 0) {
            found.input = OpenMovieEntry(a, *entry);
            if (found.input) return found;
        }
    }
    if (auto copy = ExtractToTemp(a, name)) {
        found.input = OpenMovieFile(*copy);
        found.copy = *copy;
        return found;
    }
    if (!e.defs.pictures.noLoadError) {
        ThrowScriptFault("ロードエラー",
                         Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
    }
    return std::nullopt;
}

// The decoder for a located movie; none, with why, when it cannot be built.
std::unique_ptr<MovieDecoder> OpenDecoder(Engine& e, LocatedMovie& located, std::string& why) {
    VideoBackend* backend = Backend(e);
    if (!backend) {
        why = "no movie decoder: " + e.movie.backendFailure;
        return nullptr;
    }
    if (!located.input) {
        why = "the file cannot be opened";
        return nullptr;
    }
    return backend->Open(std::move(located.input), why);
}

// The movie made current, its voice at the music's volume.
bool Start(Engine& e, const std::string& file, std::unique_ptr<MovieDecoder> decoder,
           LocatedMovie& located, const MovieRequest& r) {
    MovieState& m = e.movie;
    Mixer* mixer = InitSound(e) ? &e.sound.mixer : nullptr;
    m.playing = std::make_unique<Movie>(std::move(decoder), mixer, r.width, r.height,
                                        e.platform.host.Now());
    if (!located.copy.empty()) m.playing->RemoveWithMovie(located.copy);
    m.playing->SetGain(GainOf(MusicAttenuation(e)));
    m.x = r.x;
    m.y = r.y;
    m.width = r.width;
    m.height = r.height;
    m.async = r.async;
    m.loop = r.loop;
    m.file = file;
    m.ended = false;
    m.endLogged = false;
    m.framesShown = 0;
    e.plugins.externalDrawing = true;
    LogSound(e, "play", Mixer::kMovieVoice,
             SjisToUtf8(file) + (r.loop ? " loop" : "") + (r.async ? " async" : ""));
    return true;
}

// Builds the movie: false (the copy removed, a log line) when it cannot be.
bool Build(Engine& e, const std::string& file, const MovieRequest& r, std::string& why) {
    StopMovies(e);  // one movie at a time
    auto located = Locate(e, file);
    if (!located) {
        why.clear();
        return false;
    }
    std::unique_ptr<MovieDecoder> decoder;
    if (r.width <= 0 || r.height <= 0 || r.width > kMaxMovieSide || r.height > kMaxMovieSide) {
        why = "a picture of " + std::to_string(r.width) + " x " + std::to_string(r.height);
    } else {
        decoder = OpenDecoder(e, *located, why);
    }
    if (!decoder) {
        std::error_code ec;
        if (!located->copy.empty()) std::filesystem::remove(located->copy, ec);
        LogSound(e, "load-failed", Mixer::kMovieVoice, SjisToUtf8(file) + ": " + why);
        return false;
    }
    return Start(e, file, std::move(decoder), *located, r);
}

// The movie's picture into the window at its rectangle.
void PutPicture(Engine& e, Surface& window) {
    const MovieState& m = e.movie;
    window.Blit(m.x, m.y, m.width, m.height, m.playing->Picture(), 0, 0);
}

void ShowPicture(Engine& e) {
    const MovieState& m = e.movie;
    Surface& window = e.screen.window;
    PutPicture(e, window);
    const int left = std::max(m.x, 0), top = std::max(m.y, 0);
    const int right = static_cast<int>(std::min<int64_t>(int64_t{m.x} + m.width, window.width)) - 1;
    const int bottom =
        static_cast<int>(std::min<int64_t>(int64_t{m.y} + m.height, window.height)) - 1;
    if (left <= right && top <= bottom)
        e.platform.window.PresentRect(window, left, top, right, bottom);
}

// One step of the movie playing; true when it has ended by itself (then
// logged once).
bool Step(Engine& e) {
    MovieState& m = e.movie;
    if (m.playing->Step(e.platform.host.Now())) {
        ShowPicture(e);
        m.framesShown = m.playing->FramesShown();
    }
    if (!m.playing->Ended()) return false;
    // A looping movie goes on: only a movie that stays ended is logged.
    if (!m.ended && !m.loop) {
        LogSound(e, "end", Mixer::kMovieVoice, SjisToUtf8(m.file));
        m.endLogged = true;
    }
    m.ended = true;
    return true;
}

// A looping movie that ended starts again; false when it cannot.
bool Rewind(Engine& e) {
    MovieState& m = e.movie;
    if (!m.playing->Rewind(e.platform.host.Now())) return false;
    m.ended = false;
    return true;
}

// Ends a blocking movie however its loop is left.
struct BlockingMovie {
    explicit BlockingMovie(Engine& e) : e_(e) {
        e.input.leftClicked = false;  // a click from before the movie does not end it
        e.platform.input.DropQueuedClicks();
    }
    ~BlockingMovie() { StopMovies(e_); }
    Engine& e_;
};

bool Clicked(Engine& e, bool clickable) {
    return clickable && e.input.leftClicked;
}

}  // namespace

int PlayMovie(Engine& e, const std::string& file, const MovieRequest& r) {
    std::string why;
    if (!Build(e, file, r, why)) return 0;
    MovieState& m = e.movie;
    m.graph = true;
    if (r.async) {
        Step(e);
        return 1;
    }
    {
        BlockingMovie blocking(e);
        Wait wait(e, r.clickable ? WaitAccepts::Input : WaitAccepts::Nothing);
        Step(e);
        while (m.playing) {
            wait.Turn(5);
            if (Clicked(e, r.clickable) || !m.playing) break;
            if (Step(e) && !(r.loop && Rewind(e))) break;
            Pause(e, 2);
        }
    }
    RepaintWindow(e);
    return 1;
}

void PlayAvi(Engine& e, const std::string& file, bool clickable) {
    const bool wide = e.screen.width != 640;
    const MovieRequest r{0, 0, wide ? 800 : 640, wide ? 600 : 480, clickable, false, false};
    std::string why;
    if (!Build(e, file, r, why)) {
        if (why.empty()) return;  // missing under noloaderror
        ThrowScriptFault("AVI Error 1", why);
    }
    {
        BlockingMovie blocking(e);
        Wait wait(e, clickable ? WaitAccepts::Input : WaitAccepts::Nothing);
        Step(e);
        // Input is read once a round; the 50 ms pause between rounds steps
        // the movie every 5 ms.
        bool ended = false;
        while (e.movie.playing && !ended) {
            // One message a round; the timer's tick does not take the place
            // of the player's input (a window's timer message waits behind
            // every other message).
            wait.Turn(5);
            if (e.input.lastMessage == kMsgTimer) wait.Turn(0);
            if (Clicked(e, clickable) || !e.movie.playing) break;
            ended = Step(e);
            for (int i = 0; i < 10 && !ended && e.movie.playing; ++i) {
                Pause(e, 5);
                ended = Step(e);
            }
        }
    }
    RepaintWindow(e);
}

bool StopMovies(Engine& e) {
    MovieState& m = e.movie;
    if (!m.playing) return false;
    // This runs while an error unwinds too (an out-of-memory among them):
    // the log line is left out when it cannot be made, and nothing is thrown.
    try {
        if (!m.endLogged) LogSound(e, "stop", Mixer::kMovieVoice, SjisToUtf8(m.file));
    } catch (...) {
    }
    m.playing.reset();
    m.graph = false;
    m.async = false;
    m.ended = false;
    m.endLogged = false;
    e.plugins.externalDrawing = false;
    return true;
}

void StepAsyncMovie(Engine& e) {
    const MovieState& m = e.movie;
    // Under the system menu the movie stands still, darkened with the rest
    // of the screen; it goes on when the menu closes.
    if (m.playing && m.async && !m.ended && !e.defs.systemMenu.active) Step(e);
}

bool MovieGraphActive(const Engine& e) {
    return e.movie.playing && e.movie.graph;
}

void SetMovieVolume(Engine& e, int attenuation) {
    if (MovieGraphActive(e)) e.movie.playing->SetGain(GainOf(attenuation));
}

void RewindEndedLoop(Engine& e) {
    const MovieState& m = e.movie;
    if (m.playing && m.async && m.loop && m.ended) Rewind(e);
}

bool AsyncMovieShowing(const Engine& e) {
    return e.movie.playing && e.movie.async;
}

void PaintMovieOver(Engine& e, Surface& window) {
    PutPicture(e, window);
}

}  // namespace tolv
