#pragma once
// Where the subsystems below the movie player meet movies: a movie's sound
// follows the music volume, stopping all music stops a movie, ducking waits
// while one plays, the window timer rewinds a looping one, and the window's
// paint draws an asynchronous movie over the picture. The engine sets these
// when it is made.
namespace tolv {

class Engine;
struct Surface;

struct MovieHooks {
    // A movie graph (movie, mpegplay, mpegplay2) is active.
    bool (*active)(const Engine& e) = nullptr;
    // Stops every movie at once and deletes its temporary copy.
    void (*stopAll)(Engine& e) = nullptr;
    // The sound of an active movie follows the music attenuation (0-100).
    void (*setVolume)(Engine& e, int attenuation) = nullptr;
    // At each tick of the window timer: a looping movie that ended is rewound.
    void (*tick)(Engine& e) = nullptr;
    // An asynchronous movie is showing: the window's paint goes on while it
    // plays, and draws its picture over the rest (paintOver).
    bool (*asyncShowing)(const Engine& e) = nullptr;
    void (*paintOver)(Engine& e, Surface& window) = nullptr;
};

}  // namespace tolv
