// tolvarine-make-movie: writes small movies with FFmpeg's own encoders, for
// the demo game and the tests. Pictures are drawn by a pattern:
//   flat     each frame one flat colour; the colour list is walked, each
//            colour held for --hold frames (tests read frame k back)
//   sunrise  a sky that brightens while a sun rises (the demo's opening)
//   pulse    a ring that breathes in changing colours (the demo's corner)
// The sound, when asked for, is a 440 Hz tone at a quarter of full scale, as
// long as the pictures or, with --sound-seconds, longer.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds one movie from start to end: the command line fills an Options, which is checked once and
// then read by the rest. Write opens a container and one encoder per stream, then for each picture
// draws it, encodes it and adds sound up to that picture's end, so the two streams stay close
// together in the file. Frames reach the encoders through Send, and a null frame at the end drains
// what they still hold. Failures travel back as false and become the exit code.
constexpr const char* kUsage =
    "Usage: tolvarine-make-movie OUT --video mpeg1|mpeg2|mjpeg [--audio mp2|pcm|none]\n"
    "         [--size WxH] [--fps N] [--frames N] [--pattern flat|sunrise|pulse]\n"
    "         [--colours RRGGBB,...] [--hold N] [--sound-seconds N]\n"
    "  mpeg1 goes into an MPEG program stream, mpeg2 into a transport stream,\n"
    "  mjpeg into an AVI.\n";

// ParseOptions checks the ranges the drawing and encoding rely on: hold and fps are divisors, the
// colour list must not be empty, and both sides are even. The video codec has no default, so
// leaving it out fails that check.
struct Options {
    std::string out, video, audio = "none", pattern = "flat";
    int width = 160, height = 120, fps = 25, frames = 25, hold = 1;
    int soundSeconds = 0;  // 0: as long as the pictures
    std::vector<uint32_t> colours{0xff0000, 0x00ff00, 0x0000ff};
};

// Channels run from 0 to 255 and stay fractional until Clamp rounds the converted values.
struct Rgb {
    double r, g, b;
};

Rgb FlatColour(const Options& o, int frame) {
    // The list starts over at its end: with hold 5 and four colours, frame 12 gives entry 2 and
    // frame 20 gives entry 0 again.
    const uint32_t c = o.colours[static_cast<size_t>(frame / o.hold) % o.colours.size()];
    return {double(c >> 16 & 255), double(c >> 8 & 255), double(c & 255)};
}

Rgb PatternPixel(const Options& o, int frame, int x, int y) {
    // Runs from 0 on the first frame to 1 on the last; the max keeps a movie of one frame from
    // dividing by zero.
    const double t = double(frame) / std::max(1, o.frames - 1);
    const double u = double(x) / o.width, v = double(y) / o.height;
    if (o.pattern == "sunrise") {
        const double sunX = 0.5, sunY = 0.95 - 0.6 * t;
        // Scaling the horizontal distance by width over height measures both directions in picture
        // heights, so the sun is round at any shape of picture.
        const double d = std::hypot((u - sunX) * o.width / o.height, v - sunY);
        const double sky = 0.15 + 0.85 * t;
        Rgb p{40 + 200 * sky * (0.4 + 0.6 * v), 30 + 120 * sky * (1 - 0.5 * v),
              90 + 120 * sky * (1 - v)};
        if (d < 0.12) p = {255, 220 - 60 * (1 - t), 120};
        // Painted after the sun, so the hills hide the part below 0.85. The sun's centre climbs
        // from 0.95 to 0.35 over the movie and comes out from behind them.
        if (v > 0.85) p = {20 + 40 * t, 25 + 50 * t, 35 + 40 * t};  // the hills
        return p;
    }
    if (o.pattern == "pulse") {
        const double d = std::hypot(u - 0.5, v - 0.5);
        // The radius swings between 0.15 and 0.35, twice in the movie, while the hue below makes
        // one turn.
        const double ring = 0.25 + 0.1 * std::sin(t * 6.283 * 2);
        // Brightness falls off smoothly on both sides of the ring: 1 on its line, about 0.37 at a
        // distance of 0.05.
        const double on = std::exp(-std::pow((d - ring) / 0.05, 2));
        const double hue = t * 6.283;
        return {12 + 220 * on * (0.5 + 0.5 * std::sin(hue)),
                16 + 220 * on * (0.5 + 0.5 * std::sin(hue + 2.1)),
                48 + 190 * on * (0.5 + 0.5 * std::sin(hue + 4.2))};
    }
    // Reached by "flat" and by any other name, since the pattern is not checked when the options
    // are parsed.
    return FlatColour(o, frame);
}

// Limits before the cast, because a value past 255 would not fit a byte. Full-range red needs
// this: its Cr is 128 + 127.5 = 255.5.
uint8_t Clamp(double v) {
    return static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, v))));
}

// BT.601 with the range the encoder expects: full for MJPEG, limited otherwise.
void DrawFrame(const Options& o, int frame, AVFrame* f, bool fullRange) {
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            const Rgb p = PatternPixel(o, frame, x, y);
            const double luma = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            // Rows are linesize bytes apart, which may be more than the width. In limited range
            // white becomes 16 + 219 = 235 and black 16.
            f->data[0][y * f->linesize[0] + x] =
                Clamp(fullRange ? luma : 16 + luma * 219.0 / 255.0);
            // The chroma planes have half the width and height, so one pixel, the top left of each
            // 2 x 2 block, supplies the colour for all four.
            if (x % 2 || y % 2) continue;
            const double cb = (p.b - luma) / 1.772, cr = (p.r - luma) / 1.402;
            const double scale = fullRange ? 1.0 : 224.0 / 255.0;
            f->data[1][y / 2 * f->linesize[1] + x / 2] = Clamp(128 + cb * scale);
            f->data[2][y / 2 * f->linesize[2] + x / 2] = Clamp(128 + cr * scale);
        }
    }
}

bool Fail(const char* what) {
    std::fprintf(stderr, "tolvarine-make-movie: %s\n", what);
    return false;
}

struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
};

// Passes one frame to the encoder and writes whatever packets are ready, which may be none or
// several, as an encoder may hold frames back. A null frame tells it that no more will come, so
// the loop then empties it.
bool Send(AVFormatContext* out, Encoder& enc, AVFrame* frame) {
    if (avcodec_send_frame(enc.context, frame) < 0) return Fail("the encoder refused a frame");
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(enc.context, packet) == 0) {
        // The encoder counts in its own units and the muxer may have chosen others when the header
        // was written. In a transport stream, at 90,000 ticks a second, picture 1 of 25 a second
        // moves from 1 to 3600.
        av_packet_rescale_ts(packet, enc.context->time_base, enc.stream->time_base);
        packet->stream_index = enc.stream->index;
        if (av_interleaved_write_frame(out, packet) < 0) {
            av_packet_free(&packet);
            return Fail("cannot write a packet");
        }
    }
    av_packet_free(&packet);
    return true;
}

// Flags and settings must be in place before the codec is opened, and the stream's parameters are
// copied afterwards because opening may add header data to them. On failure the context stays in
// enc for Write to free; the stream belongs to the container.
bool OpenEncoder(AVFormatContext* out, Encoder& enc, const AVCodec* codec,
                 void (*setUp)(AVCodecContext*, const Options&), const Options& o) {
    enc.stream = avformat_new_stream(out, nullptr);
    enc.context = avcodec_alloc_context3(codec);
    if (!enc.stream || !enc.context) return Fail("out of memory");
    setUp(enc.context, o);
    enc.context->flags |= AV_CODEC_FLAG_BITEXACT;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc.context, codec, nullptr) < 0) return Fail("cannot open an encoder");
    enc.stream->time_base = enc.context->time_base;
    return avcodec_parameters_from_context(enc.stream->codecpar, enc.context) >= 0;
}

void SetUpVideo(AVCodecContext* c, const Options& o) {
    c->width = o.width;
    c->height = o.height;
    c->time_base = AVRational{1, o.fps};
    c->framerate = AVRational{o.fps, 1};
    c->gop_size = 12;
    c->max_b_frames = o.video == "mpeg2" ? 2 : 0;
    // The full-range format for MJPEG must agree with the fullRange argument Write gives
    // DrawFrame, or the colours would be read back wrongly.
    c->pix_fmt = o.video == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // Fixed quality instead of a target bit rate; the quality is given in FFmpeg's lambda units,
    // hence the factor.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
}

void SetUpAudio(AVCodecContext* c, const Options& o) {
    c->sample_rate = 44100;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c->ch_layout, 2);
    c->bit_rate = o.audio == "mp2" ? 192000 : 0;
    c->time_base = AVRational{1, 44100};
}

bool Write(const Options& o) {
    const bool mjpeg = o.video == "mjpeg";
    const char* container = mjpeg ? "avi" : o.video == "mpeg2" ? "mpegts" : "mpeg";
    const AVCodec* videoCodec = avcodec_find_encoder(mjpeg                ? AV_CODEC_ID_MJPEG
                                                     : o.video == "mpeg2" ? AV_CODEC_ID_MPEG2VIDEO
                                                                          : AV_CODEC_ID_MPEG1VIDEO);
    const AVCodec* audioCodec = nullptr;
    if (o.audio != "none") {
        audioCodec =
            avcodec_find_encoder(o.audio == "mp2" ? AV_CODEC_ID_MP2 : AV_CODEC_ID_PCM_S16LE);
    }
    if (!videoCodec || (o.audio != "none" && !audioCodec)) return Fail("no such encoder");
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, container, o.out.c_str()) < 0)
        return Fail("no such container");
    out->flags |= AVFMT_FLAG_BITEXACT;
    Encoder video, audio;
    // Both streams must exist before the header is written, and the file must be open by then. The
    // chain stops at the first step that fails.
    bool ok = OpenEncoder(out, video, videoCodec, SetUpVideo, o) &&
              (!audioCodec || OpenEncoder(out, audio, audioCodec, SetUpAudio, o)) &&
              avio_open(&out->pb, o.out.c_str(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(out, nullptr) >= 0;
    AVFrame* picture = av_frame_alloc();
    picture->format = video.context ? video.context->pix_fmt : AV_PIX_FMT_YUV420P;
    picture->width = o.width;
    picture->height = o.height;
    ok = ok && av_frame_get_buffer(picture, 0) >= 0;
    AVFrame* sound = av_frame_alloc();
    // PCM has no frame size of its own and reports 0, so 1024 is used; MP2 demands its fixed size.
    const int soundFrame =
        audioCodec && audio.context->frame_size > 0 ? audio.context->frame_size : 1024;
    if (ok && audioCodec) {
        sound->format = AV_SAMPLE_FMT_S16;
        sound->nb_samples = soundFrame;
        sound->sample_rate = 44100;
        av_channel_layout_copy(&sound->ch_layout, &audio.context->ch_layout);
        ok = av_frame_get_buffer(sound, 0) >= 0;
    }
    // Samples written so far, which is also the timestamp of the next sound frame.
    int64_t samples = 0;
    // The sound up to `end` samples.
    auto soundUpTo = [&](int64_t end) {
        // Whole frames are sent, so the sound may pass `end`, and the next call goes on from
        // there. At 25 pictures a second the first asks for 1764 samples, and MP2 frames of 1152
        // give 2304.
        while (ok && audioCodec && samples < end) {
            // The encoder may still hold a reference to the last buffer; this gives the frame a
            // fresh one in that case, so old sound is not overwritten.
            ok = av_frame_make_writable(sound) >= 0;
            auto* s = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int i = 0; i < soundFrame; ++i) {
                // Timed from the start of the movie, not of the frame, so the wave runs on without
                // a click between frames.
                const double t = double(samples + i) / 44100;
                s[2 * i] = s[2 * i + 1] =
                    static_cast<int16_t>(std::lround(8192 * std::sin(6.283185307 * 440 * t)));
            }
            sound->pts = samples;
            samples += soundFrame;
            ok = ok && Send(out, audio, sound);
        }
    };
    for (int k = 0; ok && k < o.frames; ++k) {
        ok = av_frame_make_writable(picture) >= 0;
        DrawFrame(o, k, picture, mjpeg);
        picture->pts = k;
        picture->quality = FF_QP2LAMBDA * 2;
        ok = ok && Send(out, video, picture);
        // Rounded up, so a picture lasting 1837.5 samples at 24 a second asks for 1838.
        soundUpTo((int64_t{k + 1} * 44100 + o.fps - 1) / o.fps);  // to the end of this picture
    }
    // Does nothing when the sound already reaches that far, as with the default of 0.
    soundUpTo(int64_t{o.soundSeconds} * 44100);
    // Both encoders are drained before the trailer, which completes the file and must come last.
    ok = ok && Send(out, video, nullptr) && (!audioCodec || Send(out, audio, nullptr)) &&
         av_write_trailer(out) >= 0;
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video.context);
    avcodec_free_context(&audio.context);
    // Freeing the container does not close its file, so that is done first.
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.out = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--video") {
            o.video = value;
        } else if (key == "--audio") {
            o.audio = value;
        } else if (key == "--pattern") {
            o.pattern = value;
        } else if (key == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (key == "--fps") {
            o.fps = std::atoi(value.c_str());
        } else if (key == "--frames") {
            o.frames = std::atoi(value.c_str());
        } else if (key == "--sound-seconds") {
            o.soundSeconds = std::atoi(value.c_str());
        } else if (key == "--hold") {
            o.hold = std::atoi(value.c_str());
        } else if (key == "--colours") {
            o.colours.clear();
            // Six digits and a comma make a step of 7. The list was cleared above, so the given
            // colours replace the defaults.
            for (size_t at = 0; at < value.size(); at += 7)
                o.colours.push_back(
                    static_cast<uint32_t>(std::strtoul(value.substr(at, 6).c_str(), nullptr, 16)));
        } else {
            return false;
        }
    }
    if (argc % 2) return false;  // a key without its value
    // Text that is not a number reads as 0 through atoi, so a bad fps, frames or hold is turned
    // away here.
    return (o.video == "mpeg1" || o.video == "mpeg2" || o.video == "mjpeg") &&
           (o.audio == "none" || o.audio == "mp2" || o.audio == "pcm") && o.width > 1 &&
           o.height > 1 && o.width % 2 == 0 && o.height % 2 == 0 && o.fps > 0 && o.frames > 0 &&
           o.hold > 0 && !o.colours.empty();
}

}  // namespace

// Exits with 2 for a bad command line, 1 when writing fails and 0 on success, which the tests
// check before playing the movie.
int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    return Write(o) ? 0 : 1;
}
