#pragma once
// Movies played in the window: avi, and the movie graph behind movie,
// mpegplay and mpegplay2, blocking or (movie's async) playing on while the
// script goes on.
#include <string>

namespace tolv {

class Engine;
struct Surface;

struct MovieRequest {
    int x = 0, y = 0, width = 0, height = 0;  // where the pictures go
    bool clickable = false;
    bool loop = false;
    bool async = false;
};

// PlayMovie: 1 when the movie could be built (it then played to its end,
// was clicked away, or plays on with async), 0 when it could not.
int PlayMovie(Engine& e, const std::string& file, const MovieRequest& request);
// PlayAvi: a file that cannot be played is the error "AVI Error 1".
void PlayAvi(Engine& e, const std::string& file, bool clickable);
// Stops the movie playing, if any, and deletes its temporary copy; true
// when one was playing.
bool StopMovies(Engine& e);
// Each pumped message: an asynchronous movie shows its next picture when due.
void StepAsyncMovie(Engine& e);
// A movie graph (movie, mpegplay, mpegplay2) is active.
bool MovieGraphActive(const Engine& e);
// The sound of an active movie graph follows the music attenuation (0-100).
void SetMovieVolume(Engine& e, int attenuation);
// At each tick of the window timer: a looping movie that ended is rewound.
void RewindEndedLoop(Engine& e);
// An asynchronous movie is showing: the window's paint goes on while it
// plays, and draws its picture over the rest.
bool AsyncMovieShowing(const Engine& e);
void PaintMovieOver(Engine& e, Surface& window);

}  // namespace tolv
