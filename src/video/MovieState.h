#pragma once
// The movie player's state (e.movie): the decoder module, once opened, and
// the one movie that plays at a time.
#include <memory>
#include <string>

#include "video/Movie.h"
#include "video/VideoBackend.h"

namespace tolv {

struct MovieState {
    std::unique_ptr<VideoBackend> backend;  // opened at the first movie
    bool backendTried = false;
    std::string backendFailure;

    std::unique_ptr<Movie> playing;  // the movie now playing, if any
    bool graph = false;              // played by movie, mpegplay or mpegplay2 (not avi)
    bool async = false;              // the last movie's async option
    bool loop = false;               // the last movie's loop option
    // Where the pictures go: the whole screen for mpegplay, pos for movie.
    int x = 0, y = 0, width = 0, height = 0;
    std::string file;     // the name it was played by (Shift-JIS)
    bool ended = false;      // it has played to its end
    bool endLogged = false;  // and stays ended (not looping): "end" is in the log
    int framesShown = 0;  // by the last movie, kept once it stops
};

}  // namespace tolv
