#pragma once
// The scene the compose benchmarks draw, the same natively and in
// WebAssembly (bench/web_compose.cpp): 800 x 600, a background, three
// standing pictures, 20 alpha sprites of 320 x 240 and ten number displays.
#include <cstdint>

#include "core/Surface.h"
#include "engine/Engine.h"

namespace tolv::bench {

inline Surface Noise(int w, int h, uint32_t seed) {
    Surface s;
    s.Create(w, h);
    for (uint8_t& b : s.pixels) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return s;
}

inline void BuildComposeScene(Engine& e) {
    e.screen.width = 800;
    e.screen.height = 600;
    e.screen.CreateSurfaces();
    e.screen.background = Noise(800, 600, 3);
    for (int i = 0; i < 3; ++i) {
        StandingPicture& p = e.play.scene.standing[i];
        p.name = "person";
        p.picture = Noise(300, 500, 10 + i);
        p.picture.mode = TransparencyMode::LeftUp;
        p.x = 50 + 250 * i;
        p.y = 100;
    }
    for (int n = 0; n < 20; ++n) {
        SpriteSlot& s = e.play.scene.sprites[n * 40];
        s.name = "sprite";
        s.visible = true;
        s.picture = Noise(640, 240, 100 + n);
        s.picture.mode = TransparencyMode::Alpha;
        s.x = (n * 97) % 480;
        s.y = (n * 53) % 360;
    }
    // Ten number displays of 16 x 24 digits.
    for (int n = 0; n < 10; ++n)
        e.play.scene.numbers[static_cast<size_t>(n)] =
            NumberDisplay{20 + 70 * n, 560, 16, 24, 100 + n, 0xFFCC00};
}

}  // namespace tolv::bench
