#pragma once
// Where music meets movie playback: a movie's sound follows the music
// volume, stopping all music closes a movie, ducking waits while a movie
// plays, and the tick rewinds a looping movie. The movie player fills
// these; until it exists no movie ever plays, so each has nothing to do.

namespace tolv {

class Engine;

inline bool MovieGraphActive(const Engine&) {
    return false;
}
// "stop myavi", "close myavi", and a movie's temporary copy deleted.
inline void StopMovies(Engine&) {}
// The audio volume of an active movie graph: -25 x attenuation (100: -9999).
inline void SetMovieVolume(Engine&, int /*attenuation*/) {}
// At each tick of the window timer: a looping movie that completed or
// aborted is rewound.
inline void MovieTick(Engine&) {}

}  // namespace tolv
