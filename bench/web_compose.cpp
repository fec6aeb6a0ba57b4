// The compose scene (ComposeScene.h) in WebAssembly, run by Node.js (the
// V8 of Chromium): the milliseconds a frame takes, to set beside
// BM_ComposeScreen/layer:0 of the native benchmarks. Built by the web build.
#include <chrono>
#include <cstdio>

#include "ComposeScene.h"
#include "engine/graphics/Compose.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;

int main() {
    HeadlessPlatform platform;
    Engine e(platform, "/tmp", "/tmp");
    bench::BuildComposeScene(e);
    ComposeScreen(e, nullptr);  // warm
    constexpr int kFrames = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        ComposeScreen(e, nullptr);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("compose: %.3f ms a frame (%d frames, 800 x 600)\n", took.count() / kFrames,
                kFrames);
    return 0;
}
