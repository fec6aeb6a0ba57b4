// The module "tolvarine-video.so": FFmpeg reading movies for the engine.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <deque>

#include "video/VideoBackend.h"

namespace tolv {
namespace {

constexpr int kIoBuffer = 32768;
// The containers movies come in. Others (playlists, concatenations, image
// sequences) would open files or addresses the movie names.
constexpr const char* kDemuxers = "avi,mpeg,mpegvideo,mpegts,asf,mov";
// Sample frames a second of the stereo sound handed out; kMostLeadIn is counted in these, so it is
// ten seconds.
constexpr int kRate = 44100;
constexpr AVRational kMicroseconds{1, 1000000};
// Sound that starts later than the pictures is led in by silence, up to this.
constexpr int64_t kMostLeadIn = 10 * kRate;
// A picture shown at most this long after the one before it (ms): a lying
// timestamp cannot hold a movie on the screen for hours.
constexpr int64_t kLongestStill = 10000;

// FFmpeg wants an error code at the end of the data rather than 0, so an empty read becomes
// AVERROR_EOF and a failed one EIO.
int ReadInput(void* opaque, uint8_t* to, int size) {
    const int n = static_cast<MovieInput*>(opaque)->Read(to, size);
    if (n < 0) return AVERROR(EIO);
    return n == 0 ? AVERROR_EOF : n;
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<MovieInput*>(opaque);
    // The force flag may be mixed into whence and has to go before the comparisons. AVSEEK_SIZE
    // asks for the length and must not move the position.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return input->Size();
    int64_t to = offset;
    if (whence == SEEK_CUR) {
        to += input->Position();
    } else if (whence == SEEK_END) {
        // Offsets from the end are usually negative: -128 in an input of 1000 bytes gives 872.
        to += input->Size();
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    return input->Seek(to) ? to : AVERROR(EINVAL);
}

// Nothing a movie names is ever opened: no other file and no address.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Checked on the container's figures before a decoder is opened and again on each decoded frame,
// since the size can change along the way.
bool SideAllowed(int side) {
    return side > 0 && side <= kMaxMovieSide;
}

// Owns its frame but has no destructor, so entries must leave the queue through DropPicture.
struct Picture {
    AVFrame* frame;
    int64_t time;  // ms from the start
    size_t bytes;  // what its planes hold
};

// A decoder that the caller drives: after Open, each Advance reads one packet and queues the
// pictures and sound it yields. The caller takes them with TakePicture and TakeSound. Frames may
// still be queued once Advance has returned false.
class FfmpegMovie : public MovieDecoder {
  public:
    // Also runs after a failed Open, so members may still be null, which these calls accept. The
    // format closes before the I/O context it reads through, and input_ outlives both because
    // members are destroyed after this body.
    ~FfmpegMovie() override {
        ClearPictures();
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        avformat_close_input(&format_);
        // FFmpeg may have replaced the buffer given to it, so the current one is freed, not the
        // one Open allocated.
        if (io_) av_freep(&io_->buffer);
        avio_context_free(&io_);
    }

    bool Open(std::unique_ptr<MovieInput> input, std::string& why) {
        // Kept as a member because the I/O context holds just a raw pointer to it.
        input_ = std::move(input);
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
        if (buffer)
            io_ = avio_alloc_context(buffer, kIoBuffer, 0, input_.get(), ReadInput, nullptr,
                                     SeekInput);
        format_ = avformat_alloc_context();
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!io_ || !format_ || !frame_ || !packet_) {
            // The buffer belongs to the I/O context only once that exists; until then it is freed
            // here.
            if (!io_) av_free(buffer);
            why = "out of memory";
            return false;
        }
        format_->pb = io_;
        // Tells FFmpeg that the I/O context is ours, so closing the format leaves it to the
        // destructor.
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_->io_open = RefuseOpen;
        // What the bytes are, told before anything else reads them.
        const AVInputFormat* kind = nullptr;
        int r = av_probe_input_buffer2(io_, &kind, "", nullptr, 0, 0);
        // A demuxer's name can itself be a list, such as mov's with mp4 in it, so the two lists
        // are matched instead of compared. The probe rewinds, and opening starts at the first byte
        // again.
        if (r >= 0 && av_match_list(kind->name, kDemuxers, ',') <= 0) {
            why = std::string("a ") + kind->name + " file, not a movie";
            return false;
        }
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", kDemuxers, 0);
        // On failure this call frees the format and sets the pointer to null, so the destructor
        // has nothing left to close. The options are freed either way.
        if (r >= 0) r = avformat_open_input(&format_, nullptr, kind, &options);
        av_dict_free(&options);
        if (r >= 0) r = avformat_find_stream_info(format_, nullptr);
        if (r < 0) {
            why = ErrorText(r);
            return false;
        }
        // Video goes first: OpenSound uses its stream index to find matching sound and may move
        // its time origin earlier.
        return OpenVideo(why) && OpenSound();
    }

    int Width() const override { return video_->width; }
    int Height() const override { return video_->height; }
    bool HasSound() const override { return audio_ != nullptr; }

    bool Advance() override {
        if (ended_) return false;
        if (av_read_frame(format_, packet_) < 0) {
            // The end, or bytes that cannot be read further: what was
            // decoded is shown, and the decoders give what they hold back.
            ended_ = true;
            // A null packet makes a decoder give back the frames it was holding. The resampler
            // comes last because the sound decoder's final frames still pass through it.
            Decode(video_, nullptr);
            if (audio_) Decode(audio_, nullptr);
            if (resampler_) Resample(nullptr, 0);  // what it holds back
            return false;
        }
        if (packet_->stream_index == videoIndex_) {
            Decode(video_, packet_);
        } else if (audio_ && packet_->stream_index == audioIndex_) {
            Decode(audio_, packet_);
        }
        // Packets of other streams are dropped here too; each must be released before the next
        // read.
        av_packet_unref(packet_);
        return true;
    }

    size_t Pictures() const override { return pictures_.size(); }
    int64_t PictureTime(size_t index) const override { return pictures_[index].time; }

    size_t PictureBytes() const override { return pictureBytes_; }

    // The queue must not be empty. The byte count falls with the queue, so PictureBytes matches
    // what is held.
    void DropPicture() override {
        pictureBytes_ -= pictures_.front().bytes;
        av_frame_free(&pictures_.front().frame);
        pictures_.pop_front();
    }

    void TakePicture(uint8_t* top, int stride, int width, int height) override {
        AVFrame* f = pictures_.front().frame;
        // Keeps the scaler while sizes and format stay the same and makes a new one when they
        // change.
        scaler_ = sws_getCachedContext(
            scaler_, f->width, f->height, static_cast<AVPixelFormat>(f->format), width, height,
            AV_PIX_FMT_BGR24, SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr,
            nullptr);
        if (scaler_) {
            uint8_t* rows[4] = {top, nullptr, nullptr, nullptr};
            int strides[4] = {stride, 0, 0, 0};
            sws_scale(scaler_, f->data, f->linesize, 0, f->height, rows, strides);
        }
        // Dropped even when no scaler could be made: the target then stays as it was and playback
        // moves on.
        DropPicture();
    }

    // Appends interleaved stereo floats, two for each sample frame, and empties the queue.
    void TakeSound(std::vector<float>& out) override {
        out.insert(out.end(), sound_.begin(), sound_.end());
        sound_.clear();
    }

    bool Rewind() override {
        ClearPictures();
        sound_.clear();
        const int64_t start = format_->start_time == AV_NOPTS_VALUE ? 0 : format_->start_time;
        // The start is also the upper limit, so the seek may not land after it. Files that cannot
        // seek by time go back to byte 0.
        if (avformat_seek_file(format_, -1, INT64_MIN, start, start, 0) < 0 &&
            av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0) {
            return false;
        }
        // Draining at the end leaves a decoder refusing packets; flushing makes it accept them
        // again.
        avcodec_flush_buffers(video_);
        if (audio_) {
            avcodec_flush_buffers(audio_);
            // A new resampler drops samples held from the last pass. If none can be made, the
            // movie goes on silent.
            if (!MakeResampler()) avcodec_free_context(&audio_);
        }
        ended_ = false;
        // Makes the lead-in silence come again on the next pass, as picture times also restart.
        soundStarted_ = false;
        lastTime_ = -1;
        restartMs_ = 0;
        return true;
    }

  private:
    AVCodecContext* OpenCodec(int index, const AVCodec* codec) {
        AVStream* stream = format_->streams[index];
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!c) return nullptr;
        if (avcodec_parameters_to_context(c, stream->codecpar) < 0) {
            avcodec_free_context(&c);
            return nullptr;
        }
        // The same frames on every machine, whatever its processor offers.
        c->flags |= AV_CODEC_FLAG_BITEXACT;
        c->idct_algo = FF_IDCT_SIMPLE;
        c->thread_count = 1;
        c->pkt_timebase = stream->time_base;
        // Freeing sets the pointer to null, so a codec that fails to open comes back as null like
        // the other failures.
        if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
        return c;
    }

    bool OpenVideo(std::string& why) {
        const AVCodec* codec = nullptr;
        videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoIndex_ < 0) {
            why = videoIndex_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video"
                                                           : "no video stream";
            return false;
        }
        const AVCodecParameters* p = format_->streams[videoIndex_]->codecpar;
        // Refused before the codec opens, so no decoder is set up for an oversized picture.
        if (!SideAllowed(p->width) || !SideAllowed(p->height)) {
            why = "a picture of " + std::to_string(p->width) + " x " + std::to_string(p->height);
            return false;
        }
        video_ = OpenCodec(videoIndex_, codec);
        if (!video_) {
            why = "its video cannot be decoded";
            return false;
        }
        originUs_ = StartUs(videoIndex_);
        const AVRational rate =
            av_guess_frame_rate(format_, format_->streams[videoIndex_], nullptr);
        // 25 frames a second give 40 ms, and 30000/1001 gives 33. With no known rate the default
        // stays.
        if (rate.num > 0 && rate.den > 0)
            frameMs_ = std::clamp<int64_t>(int64_t{1000} * rate.den / rate.num, 1, 1000);
        return true;
    }

    // Sound is optional: a movie whose sound cannot be decoded plays silent.
    bool OpenSound() {
        const AVCodec* codec = nullptr;
        audioIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, &codec, 0);
        if (audioIndex_ < 0) return true;
        audio_ = OpenCodec(audioIndex_, codec);
        if (!audio_) return true;
        if (!MakeResampler()) {
            // A null context makes HasSound false and lets Advance skip the sound packets.
            avcodec_free_context(&audio_);
            return true;
        }
        // Both streams count from the earlier start, which keeps their offset: pictures starting
        // half a second after the sound begin at 500 ms.
        originUs_ = std::min(originUs_, StartUs(audioIndex_));
        return true;
    }

    // A resampler from sound of this form to the mixer's.
    bool MakeResampler(const AVChannelLayout& from, int format, int rate) {
        swr_free(&resampler_);
        AVChannelLayout in{};
        if (from.order == AV_CHANNEL_ORDER_UNSPEC) {
            // Some files give only a channel count; the usual layout for that count is assumed, so
            // 2 becomes stereo.
            av_channel_layout_default(&in, from.nb_channels);
        } else if (av_channel_layout_copy(&in, &from) < 0) {
            return false;
        }
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        const bool made =
            rate > 0 && in.nb_channels > 0 &&
            swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, kRate, &in,
                                static_cast<AVSampleFormat>(format), rate, 0, nullptr) >= 0 &&
            swr_init(resampler_) >= 0;
        av_channel_layout_uninit(&in);
        if (!made) {
            swr_free(&resampler_);
            return false;
        }
        // Recorded only on success. After a failure resampler_ is null, which makes QueueSound try
        // again with the next frame.
        soundFormat_ = format;
        soundRate_ = rate;
        soundChannels_ = from.nb_channels;
        return true;
    }

    bool MakeResampler() {
        return MakeResampler(audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate);
    }

    int64_t StartUs(int index) const {
        const AVStream* s = format_->streams[index];
        if (s->start_time == AV_NOPTS_VALUE) return 0;
        return av_rescale_q(s->start_time, s->time_base, kMicroseconds);
    }

    void Decode(AVCodecContext* c, const AVPacket* packet) {
        if (avcodec_send_packet(c, packet) < 0) return;  // a broken packet is passed over
        // One packet may yield no frame, one or several, so this runs until the decoder has no
        // more to give.
        while (avcodec_receive_frame(c, frame_) == 0) {
            if (c == video_) {
                QueuePicture();
            } else {
                QueueSound();
            }
            // Harmless after QueuePicture has moved the contents out; it releases sound frames and
            // refused pictures.
            av_frame_unref(frame_);
        }
    }

    void QueuePicture() {
        if (!SideAllowed(frame_->width) || !SideAllowed(frame_->height)) return;
        const AVStream* s = format_->streams[videoIndex_];
        // A picture without a time follows the one before it by a frame.
        const int64_t next = lastTime_ < 0 ? 0 : lastTime_ + frameMs_;
        int64_t time = next;
        if (frame_->best_effort_timestamp != AV_NOPTS_VALUE) {
            const int64_t us =
                av_rescale_q(frame_->best_effort_timestamp, s->time_base, kMicroseconds);
            time = (us - originUs_) / 1000 + restartMs_;
            // Times that jump back by more than a frame (a stream spliced
            // or its clock reset) start the clock again: the pictures go on
            // from the last one as the sound does, instead of all being late.
            if (lastTime_ >= 0 && time < lastTime_ - frameMs_) {
                // With the last picture at 5000, a frame of 40 and a stamp back at 0, next is 5040
                // and restartMs_ grows by 5040. The following stamp of 40 then becomes 5080.
                restartMs_ += next - time;
                time = next;
            }
            // Times do not run backwards: a small step back is held at the last time. After a
            // picture at 2000, a stamp of 50000 is cut to 12000.
            time = std::clamp<int64_t>(time, std::max<int64_t>(lastTime_, 0),
                                       std::max<int64_t>(lastTime_, 0) + kLongestStill);
        }
        lastTime_ = time;
        AVFrame* kept = av_frame_alloc();
        if (!kept) return;
        // Moves the reference instead of copying pixels, leaving frame_ blank for the next
        // receive.
        av_frame_move_ref(kept, frame_);
        const int size = av_image_get_buffer_size(static_cast<AVPixelFormat>(kept->format),
                                                  kept->width, kept->height, 1);
        // An error from the size call is negative and counts as 0 bytes, so the total cannot wrap.
        const size_t bytes = static_cast<size_t>(std::max(size, 0));
        pictures_.push_back(Picture{kept, time, bytes});
        pictureBytes_ += bytes;
    }

    void QueueSound() {
        // Sound whose form changes on the way gets a resampler of its own
        // (what it had may be gone); a form nothing can resample is passed over.
        if (frame_->format != soundFormat_ || frame_->sample_rate != soundRate_ ||
            frame_->ch_layout.nb_channels != soundChannels_ || !resampler_) {
            if (!MakeResampler(frame_->ch_layout, frame_->format, frame_->sample_rate)) return;
        }
        if (!soundStarted_) {
            soundStarted_ = true;
            if (frame_->pts != AV_NOPTS_VALUE) {
                const AVStream* s = format_->streams[audioIndex_];
                const int64_t us = av_rescale_q(frame_->pts, s->time_base, kMicroseconds);
                // Sound starting 0.5 s after the origin gets 22050 silent sample frames, or 44100
                // floats. Sound that starts earlier gets none.
                const int64_t leadIn =
                    std::clamp<int64_t>((us - originUs_) * kRate / 1000000, 0, kMostLeadIn);
                sound_.resize(sound_.size() + static_cast<size_t>(leadIn) * 2, 0.0f);
            }
        }
        Resample(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    }

    void Resample(const uint8_t** in, int count) {
        // An upper bound that includes samples the resampler still holds. The queue grows by it,
        // then is cut back to what was made. A null input with count 0 flushes the rest.
        const int most = swr_get_out_samples(resampler_, count);
        if (most <= 0) return;
        const size_t old = sound_.size();
        sound_.resize(old + static_cast<size_t>(most) * 2);
        // Taken after the resize, which may move the storage.
        auto* out = reinterpret_cast<uint8_t*>(sound_.data() + old);
        const int made = swr_convert(resampler_, &out, most, in, count);
        // A failed conversion returns a negative number, which removes the whole added part.
        sound_.resize(old + static_cast<size_t>(std::max(made, 0)) * 2);
    }

    void ClearPictures() {
        while (!pictures_.empty())
            DropPicture();
    }

    std::unique_ptr<MovieInput> input_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    int64_t originUs_ = 0;  // where the movie's times count from
    int64_t lastTime_ = -1;
    int64_t restartMs_ = 0;  // added to the times after a jump back
    size_t pictureBytes_ = 0;
    int64_t frameMs_ = 40;  // one frame's time
    // The form of sound the resampler takes.
    int soundFormat_ = -1, soundRate_ = 0, soundChannels_ = 0;
    bool ended_ = false;
    bool soundStarted_ = false;
    std::deque<Picture> pictures_;
    std::vector<float> sound_;
};

class Ffmpeg : public VideoBackend {
  public:
    std::unique_ptr<MovieDecoder> Open(std::unique_ptr<MovieInput> input,
                                       std::string& why) override {
        auto movie = std::make_unique<FfmpegMovie>();
        // On failure the half-opened movie is destroyed on return and why holds the reason.
        if (!movie->Open(std::move(input), why)) return nullptr;
        return movie;
    }
};

}  // namespace
}  // namespace tolv

// C linkage and default visibility keep the name plain and exported, so it can be looked up in the
// loaded module. Each call returns a new object.
extern "C" __attribute__((visibility("default"))) tolv::VideoBackend* TolvarineVideoBackend() {
    // Quiet: the engine logs why a movie cannot play.
    av_log_set_level(AV_LOG_QUIET);
    return new tolv::Ffmpeg;
}
