#pragma once
// The desktop's speech service: speech-dispatcher's client library, loaded
// when the voice is first wanted, so that a machine without it runs the same
// program and only the voice is missing.
#include <string_view>

namespace tolv {

class SpeechService {
  public:
    SpeechService() = default;
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Says the text, cutting short what was being said; empty text only
    // connects. False when the library or its server is not there.
    bool Say(std::string_view utf8);

  private:
    bool Connect();
    void* library_ = nullptr;
    void* connection_ = nullptr;
    bool tried_ = false;
    int (*say_)(void*, int, const char*) = nullptr;
    int (*cancel_)(void*) = nullptr;
    void (*close_)(void*) = nullptr;
};

}  // namespace tolv
