/*
 * Plays sound by letting SDL's audio thread pull samples from a function the caller supplies, and
 * runs a separate repeating pass on a thread of its own. Open and Close set up and tear down the
 * first, Start and Stop the second.
 */
#include "platform/desktop/SdlAudio.h"

#include <SDL.h>

#include <chrono>

namespace tolv {

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device_ != 0;
}

bool SdlAudio::Open(Pull pull) {
    Close();
    // Stored before the device starts, since the callback calls it without a check.
    pull_ = std::move(pull);
    // Qt owns the process and its signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice()) {
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    // No sound device: the dummy driver still takes the sound in real time,
    // so that sounds take their time and end.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_AudioInit("dummy") == 0 && OpenDevice()) {
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    pull_ = nullptr;
    return false;
}

void SdlAudio::Close() {
    if (device_ != 0) {
        // Closing waits for a running callback to finish, so pull_ may be cleared only afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    pull_ = nullptr;
}

const char* SdlAudio::Driver() const {
    return device_ != 0 ? SDL_GetCurrentAudioDriver() : "";
}

void SdlAudio::Callback(void* user, unsigned char* stream, int bytes) {
    auto* self = static_cast<SdlAudio*>(user);
    // A stereo frame is two 4-byte floats: 4096 bytes make 512 frames.
    self->pull_(reinterpret_cast<float*>(stream), bytes / 8);
}

void SoundThreadRunner::Start(std::function<uint32_t()> pass) {
    // Assigning to a thread that is still joinable would end the program, so an earlier run is
    // joined first.
    Stop();
    stop_ = false;
    thread_ = std::thread([this, pass = std::move(pass)] {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            lock.unlock();
            const uint32_t pause = pass();
            lock.lock();
            // The condition also catches a stop set during the pass, when nobody was waiting for
            // the notification.
            wake_.wait_for(lock, std::chrono::milliseconds(pause), [this] { return stop_; });
        }
    });
}

void SoundThreadRunner::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace tolv
