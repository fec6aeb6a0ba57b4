#pragma once
// The desktop's sound output through SDL2 audio alone (no SDL video): 44,100
// Hz float stereo in 512-frame buffers, the dummy driver when no device
// opens; and the sound thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tolv {

class SdlAudio {
  public:
    using Pull = std::function<void(float*, int)>;
    ~SdlAudio();
    bool Open(Pull pull);
    void Close();
    // Which SDL driver plays (for tests): empty when closed.
    const char* Driver() const;

  private:
    static void Callback(void* user, unsigned char* stream, int bytes);
    bool OpenDevice();
    Pull pull_;
    unsigned device_ = 0;
};

// Runs a pass again after the pause it returns until stopped.
class SoundThreadRunner {
  public:
    ~SoundThreadRunner() { Stop(); }
    void Start(std::function<uint32_t()> pass);
    void Stop();

  private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace tolv
