#pragma once
// Decoded sounds (44,100 Hz stereo float, far larger than their files) held
// once for every voice that plays the same bytes, under one budget for all
// the decoded sound held at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "sound/SoundDecoder.h"

namespace tolv {

class DecodedSounds {
  public:
    static constexpr size_t kBudgetBytes = size_t{1} << 30;  // 1 GiB
    size_t budgetBytes = kBudgetBytes;

    // The decoded sound of these bytes: the one still held when the same
    // bytes play elsewhere, else decoded now. None, with why, when they
    // cannot be decoded or their sound would pass the budget.
    DecodedSound Get(std::string_view bytes, bool ogg);
    // The decoded sound still in use by some voice.
    size_t HeldBytes();

  private:
    struct Held {
        size_t fileSize = 0;
        std::weak_ptr<const SoundData> data;
    };
    // By a hash of the file's bytes (the size compared too).
    std::unordered_map<uint64_t, Held> held_;
};

}  // namespace tolv
