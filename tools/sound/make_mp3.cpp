// tolvarine-make-mp3: writes a sound file again as MP3 (MPEG-1 layer III,
// through libsndfile's encoder), for the demo game.
#include <sndfile.h>

#include <cstdio>
#include <vector>

// Exits with 2 for a wrong argument count, 1 when a file cannot be opened or written, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: tolvarine-make-mp3 IN OUT.mp3\n");
        return 2;
    }
    SF_INFO inInfo{};
    SNDFILE* in = sf_open(argv[1], SFM_READ, &inInfo);
    if (!in) {
        std::fprintf(stderr, "tolvarine-make-mp3: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    SF_INFO outInfo{};
    // Rate and channel count carry over unchanged, so an input whose values the encoder does not
    // take fails at the open below.
    outInfo.samplerate = inInfo.samplerate;
    outInfo.channels = inInfo.channels;
    outInfo.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* out = sf_open(argv[2], SFM_WRITE, &outInfo);
    if (!out) {
        std::fprintf(stderr, "tolvarine-make-mp3: %s: %s\n", argv[2], sf_strerror(nullptr));
        sf_close(in);
        return 1;
    }
    // Room for 4096 frames of one sample per channel: stereo needs 8192 floats.
    std::vector<float> block(4096 * static_cast<size_t>(inInfo.channels));
    bool written = true;
    for (sf_count_t got; (got = sf_readf_float(in, block.data(), 4096)) > 0;) {
        if (sf_writef_float(out, block.data(), got) != got) written = false;
    }
    sf_close(in);
    // The close comes first in the test so that it runs even after a short write; it also finishes
    // the file, so its result counts.
    if (sf_close(out) != 0 || !written) {
        std::fprintf(stderr, "tolvarine-make-mp3: %s: not written\n", argv[2]);
        return 1;
    }
    return 0;
}
