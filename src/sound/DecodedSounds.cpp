/*
 * Shares decoded sounds through weak references: a sound lives while a caller holds it, and Get
 * decodes it again once it is gone. HeldBytes drops dead entries as it sums the live ones.
 */
#include "sound/DecodedSounds.h"

#include <functional>

namespace tolv {

size_t DecodedSounds::HeldBytes() {
    size_t total = 0;
    for (auto it = held_.begin(); it != held_.end();) {
        if (auto data = it->second.data.lock()) {
            total += data->samples.size() * sizeof(float);
            ++it;
        } else {
            it = held_.erase(it);
        }
    }
    return total;
}

DecodedSound DecodedSounds::Get(std::string_view bytes, bool ogg) {
    // The flag flips the lowest bit, so the same bytes decoded the other way get another key.
    const uint64_t key = std::hash<std::string_view>{}(bytes) ^ (ogg ? 1 : 0);
    if (auto it = held_.find(key); it != held_.end() && it->second.fileSize == bytes.size()) {
        if (auto data = it->second.data.lock()) return DecodedSound{std::move(data), ""};
    }
    DecodedSound sound = DecodeSound(bytes, ogg);
    if (!sound.data) return sound;
    // The decoded size is known only after decoding, so the budget is tested here, before the
    // sound is recorded.
    if (HeldBytes() + sound.data->samples.size() * sizeof(float) > budgetBytes) {
        return DecodedSound{nullptr, "the decoded sounds held would pass their budget"};
    }
    held_[key] = Held{bytes.size(), sound.data};
    return sound;
}

}  // namespace tolv
