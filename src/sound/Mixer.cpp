/*
 * Mixes the voices into one stereo float buffer. Control calls change a voice's state under the
 * mutex, and Render, under the same mutex, adds each sounding voice to the output in index order.
 * A voice plays either one loaded sound or a stream of queued pieces, and a one-shot voice that
 * ends can start another within the same buffer. Functions named Locked expect the mutex to be
 * held already.
 */
#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace tolv {

// 0 or less gives full gain, 40 about 0.32, 80 exactly a tenth, and 100 or more silence.
float GainOf(int attenuation) {
    if (attenuation >= 100) return 0.0f;
    return static_cast<float>(std::pow(10.0, -std::max(attenuation, 0) / 80.0));
}

// The voice is left silent at the start of the new sound until Play; its gain and chain are kept.
void Mixer::Load(int voice, std::shared_ptr<const SoundData> data) {
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    v.data = std::move(data);
    v.streaming = false;
    v.pending.clear();
    v.position = 0;
    v.sounding = false;
    v.ended = false;
}

void Mixer::Unload(int voice) {
    std::shared_ptr<const SoundData> old;  // freed outside the lock
    {
        std::lock_guard lock(mutex_);
        Voice& v = voices_[static_cast<size_t>(voice)];
        // With no data left, StartLocked refuses the voice until something is loaded again.
        old.swap(v.data);
        v.position = 0;
        v.sounding = false;
        v.streaming = false;
        v.pending.clear();
    }
}

void Mixer::StartLocked(Voice& v, bool loop) {
    // An empty sound must not start: looping, it would never fill a frame and MixLocked would not
    // finish.
    if (!v.data || v.data->Frames() == 0) return;
    // A stopped voice goes on from where it was; one that played to its end starts over.
    if (v.position >= v.data->Frames()) v.position = 0;
    v.loop = loop;
    v.sounding = true;
}

void Mixer::Play(int voice, bool loop) {
    std::lock_guard lock(mutex_);
    StartLocked(voices_[static_cast<size_t>(voice)], loop);
}

void Mixer::Stop(int voice) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].sounding = false;
}

void Mixer::SetGain(int voice, float gain) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].gain = gain;
}

bool Mixer::Sounding(int voice) const {
    std::lock_guard lock(mutex_);
    return voices_[static_cast<size_t>(voice)].sounding;
}

bool Mixer::TakeEnded(int voice) {
    std::lock_guard lock(mutex_);
    // Read and cleared under one lock, so an end is reported once.
    return std::exchange(voices_[static_cast<size_t>(voice)].ended, false);
}

void Mixer::ClearEnded(int voice) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].ended = false;
}

void Mixer::ChainOnEnd(int from, int to) {
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(from)];
    v.chainTo = to;
    v.chainFired = false;
}

bool Mixer::ChainFired(int from) const {
    std::lock_guard lock(mutex_);
    return voices_[static_cast<size_t>(from)].chainFired;
}

void Mixer::StartStream(int voice) {
    std::lock_guard lock(mutex_);
    Voice& v = voices_[static_cast<size_t>(voice)];
    // An empty sound rather than null: MixLocked reads its frame count at once, finds it used up
    // and takes the first queued piece. Pieces must be appended after this call, since it clears
    // the queue.
    v.data = std::make_shared<SoundData>();
    v.pending.clear();
    v.position = 0;
    v.streaming = true;
    v.streamClosed = false;
    v.rendered = 0;
    v.loop = false;
    v.ended = false;
    v.sounding = true;
}

void Mixer::AppendStream(int voice, std::shared_ptr<const SoundData> piece) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].pending.push_back(std::move(piece));
}

void Mixer::CloseStream(int voice) {
    std::lock_guard lock(mutex_);
    voices_[static_cast<size_t>(voice)].streamClosed = true;
}

size_t Mixer::StreamAhead(int voice) const {
    std::lock_guard lock(mutex_);
    const Voice& v = voices_[static_cast<size_t>(voice)];
    // Frames left in the current piece, then those queued: at 400 of 1000 with 500 waiting, 1100.
    size_t ahead = v.data ? v.data->Frames() - std::min(v.position, v.data->Frames()) : 0;
    for (const auto& piece : v.pending)
        ahead += piece->Frames();
    return ahead;
}

uint64_t Mixer::StreamRendered(int voice) const {
    std::lock_guard lock(mutex_);
    return voices_[static_cast<size_t>(voice)].rendered;
}

// Adds the voice to frames `from` up to `frames` of the output, going round again for each new
// piece or loop.
void Mixer::MixLocked(size_t index, float* out, int from, int frames) {
    Voice& v = voices_[index];
    int done = from;
    while (v.sounding && done < frames) {
        if (v.streaming && v.position >= v.data->Frames()) {
            if (!v.pending.empty()) {
                v.data = std::move(v.pending.front());
                v.pending.pop_front();
                v.position = 0;
                continue;
            }
            // The voice stays sounding, so a piece that arrives later is picked up by a following
            // Render.
            if (!v.streamClosed) break;  // not decoded in time: silence
            v.sounding = false;
            v.streaming = false;
            v.ended = true;
            break;
        }
        const SoundData& d = *v.data;
        const size_t n =
            std::min<size_t>(d.Frames() - v.position, static_cast<size_t>(frames - done));
        // Two floats make a frame, so position 10 starts at sample 20.
        const float* src = d.samples.data() + 2 * v.position;
        float* dst = out + 2 * static_cast<size_t>(done);
        const float g = v.gain;
        for (size_t k = 0; k < 2 * n; ++k)
            dst[k] += src[k] * g;
        v.position += n;
        done += static_cast<int>(n);
        // The output is full before the sound is used up; the position is kept for the next
        // Render.
        if (v.position < d.Frames()) break;
        if (v.streaming) continue;  // the next piece
        if (v.loop) {
            v.position = 0;
            continue;
        }
        // A one-shot voice ends at this sample; a chained voice takes over
        // at the next one.
        v.sounding = false;
        v.ended = true;
        if (v.chainTo < 0) break;
        const auto next = static_cast<size_t>(v.chainTo);
        // Cleared before the next voice starts, so a chain fires once for each ChainOnEnd. The
        // voice it starts loops.
        v.chainTo = -1;
        v.chainFired = true;
        StartLocked(voices_[next], true);
        if (next < index) {
            MixLocked(next, out, done, frames);  // already passed in this round
        } else {
            // Render has yet to reach this voice and will start it there: if the first ends after
            // frame 300 of 512, the next fills frames 300 to 511.
            voices_[next].startOffset = done;
        }
    }
}

void Mixer::Render(float* out, int frames) {
    // The voices are added together, so the buffer must start at zero.
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        // Taken even from a silent voice, so that an offset never carries over into a later
        // Render.
        const int from = std::exchange(v.startOffset, 0);
        if (!v.sounding) continue;
        // Counts output frames, including any silence while a piece is late.
        if (v.streaming) v.rendered += static_cast<uint64_t>(frames - from);
        MixLocked(i, out, from, frames);
    }
}

}  // namespace tolv
