// The capture's encoder over FFmpeg's libraries; see encoder.h. Built into
// the capture module (libdrelk-capture.so), not into libdrelk.
//
// Layer: platform (capture). Needs libavformat, libavcodec, libswscale,
// libswresample and libavutil (Debian 12 ships 5.1). Video frames are
// converted (and scaled by whole pixels, nearest neighbour) by libswscale,
// except for GIF, whose palette is made here, and the lossy formats' 4:2:0,
// which yuv.cpp makes several times faster; sound is converted to the
// encoder's sample format and rate by libswresample and cut into the
// encoder's frames through a FIFO.
#include "platform/capture/encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/capture/quantise.h"
#include "platform/capture/yuv.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace drelk::platform {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

const char* MuxerName(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::Mp4:
      return "mp4";
    case CaptureKind::Webm:
      return "webm";
    case CaptureKind::Mkv:
      return "matroska";
    case CaptureKind::Gif:
      return "gif";
    case CaptureKind::Apng:
      return "apng";
  }
  return "matroska";
}

}  // namespace

struct CaptureEncoder::Impl {
  std::string path;
  std::string workingPath;
  CaptureKind kind = CaptureKind::Mkv;
  EncoderSettings settings;
  AVFormatContext* format = nullptr;
  bool headerWritten = false;
  bool failed = false;
  std::uint64_t fileBytes = 0;

  AVCodecContext* video = nullptr;
  AVStream* videoStream = nullptr;
  SwsContext* scaler = nullptr;  // null: our own conversion to 4:2:0
  std::vector<std::uint8_t> scaledRows;  // its room for widened rows
  AVFrame* videoFrame = nullptr;  // in the encoder's format
  AVFrame* rgbFrame = nullptr;    // GIF: the scaled picture before its palette
  std::int64_t videoPts = 0;
  GifQuantiser quantiser;

  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* audioFrame = nullptr;
  std::int64_t audioPts = 0;
  int audioFrameSize = 1024;
  std::vector<std::uint8_t*> convertPlanes;
  int convertCapacity = 0;

  AVPacket* packet = nullptr;

  ~Impl() { Release(); }

  bool Fail(std::string* why, const std::string& what) {
    failed = true;
    if (why) *why = "capture: " + path + ": " + what;
    return false;
  }

  // A write that failed on the way shows in the I/O context's error.
  bool WriteFailed() const { return format && format->pb && format->pb->error < 0; }

  void Release() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    scaler = nullptr;
    swr_free(&resampler);
    if (fifo) av_audio_fifo_free(fifo);
    fifo = nullptr;
    av_frame_free(&videoFrame);
    av_frame_free(&rgbFrame);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    if (!convertPlanes.empty() && convertPlanes[0]) av_freep(&convertPlanes[0]);
    convertPlanes.clear();
    convertCapacity = 0;
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
      format = nullptr;
    }
  }

  // Sends one frame (null: the end) and writes every packet it gives.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* why) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return Fail(why, std::string("encoding: ") + AvError(result));
    for (;;) {
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
      if (result < 0) return Fail(why, std::string("encoding: ") + AvError(result));
      if (codec == video && packet->duration == 0) packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      result = av_interleaved_write_frame(format, packet);
      av_packet_unref(packet);
      if (result < 0 || WriteFailed())
        return Fail(why, std::string("writing: ") + AvError(result < 0 ? result : format->pb->error));
    }
    return true;
  }

  bool OpenVideo(std::string* why) {
    const EncoderSettings& s = settings;
    const char* name = "ffv1";
    AVPixelFormat pixels = AV_PIX_FMT_BGR0;
    switch (s.kind) {
      case CaptureKind::Mp4:
        name = "libx264";
        pixels = AV_PIX_FMT_YUV420P;
        break;
      case CaptureKind::Webm:
        name = "libvpx-vp9";
        pixels = AV_PIX_FMT_YUV420P;
        break;
      case CaptureKind::Mkv:
        name = "ffv1";
        pixels = AV_PIX_FMT_BGR0;
        break;
      case CaptureKind::Gif:
        name = "gif";
        pixels = AV_PIX_FMT_PAL8;
        break;
      case CaptureKind::Apng:
        name = "apng";
        pixels = AV_PIX_FMT_RGB24;
        break;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) return Fail(why, std::string("this FFmpeg has no ") + name + " encoder");
    video = avcodec_alloc_context3(codec);
    if (!video) return Fail(why, "out of memory");
    const int width = s.width * s.scale;
    const int height = s.height * s.scale;
    video->width = width;
    video->height = height;
    video->pix_fmt = pixels;
    video->time_base = AVRational{1, s.fps};
    video->framerate = AVRational{s.fps, 1};
    video->sample_aspect_ratio = AVRational{1, 1};
    if (pixels == AV_PIX_FMT_YUV420P) {
      // Both conversions are BT.601 in the limited range: said so in
      // the stream, so that players do not guess BT.709 for a large frame.
      video->colorspace = AVCOL_SPC_SMPTE170M;
      video->color_primaries = AVCOL_PRI_SMPTE170M;
      video->color_trc = AVCOL_TRC_SMPTE170M;
      video->color_range = AVCOL_RANGE_MPEG;
    }
    if (s.kind == CaptureKind::Mp4) {
      // CRF 51 (q 1) to 9 (q 100); 75 gives 19, visually lossless for a
      // game's flat colours. ultrafast keeps the capture well ahead of the
      // session's own time on one core; its files are about two and a half
      // times veryfast's, still small for a game's flat pictures.
      const int crf = 51 - (s.quality * 42 + 50) / 100;
      av_opt_set(video->priv_data, "preset", "ultrafast", 0);
      av_opt_set_int(video->priv_data, "crf", crf, 0);
      video->gop_size = s.fps * 4;
    } else if (s.kind == CaptureKind::Webm) {
      // CRF 62 (q 1) to 8 (q 100), 22 at 75, in constant-quality mode (no
      // bit rate).
      const int crf = 63 - (s.quality * 55 + 50) / 100;
      video->bit_rate = 0;
      av_opt_set_int(video->priv_data, "crf", crf, 0);
      av_opt_set(video->priv_data, "deadline", "realtime", 0);
      av_opt_set_int(video->priv_data, "cpu-used", 8, 0);
      av_opt_set_int(video->priv_data, "row-mt", 1, 0);
      video->gop_size = s.fps * 4;
    } else if (s.kind == CaptureKind::Mkv) {
      av_opt_set_int(video->priv_data, "slicecrc", 1, 0);
      video->level = 3;
    }
    // As many threads as the processors this process may use (one where it
    // is kept to one core): FFV1 codes its slices and VP9 its rows side by
    // side, and x264 counts them itself.
    video->thread_count = 0;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(video, codec, nullptr);
    if (result < 0) return Fail(why, std::string("the ") + name + " encoder refused: " + AvError(result));
    videoStream = avformat_new_stream(format, nullptr);
    if (!videoStream) return Fail(why, "out of memory");
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
    result = avcodec_parameters_from_context(videoStream->codecpar, video);
    if (result < 0) return Fail(why, AvError(result));

    videoFrame = av_frame_alloc();
    if (!videoFrame) return Fail(why, "out of memory");
    videoFrame->format = pixels;
    videoFrame->width = width;
    videoFrame->height = height;
    if (av_frame_get_buffer(videoFrame, 0) < 0) return Fail(why, "out of memory");
    AVPixelFormat target = pixels;
    if (s.kind == CaptureKind::Gif) {
      // The palette is made from the scaled picture in x8r8g8b8.
      rgbFrame = av_frame_alloc();
      if (!rgbFrame) return Fail(why, "out of memory");
      rgbFrame->format = AV_PIX_FMT_BGR0;
      rgbFrame->width = width;
      rgbFrame->height = height;
      if (av_frame_get_buffer(rgbFrame, 0) < 0) return Fail(why, "out of memory");
      target = AV_PIX_FMT_BGR0;
    }
    // The lossy formats' 4:2:0 is our own conversion (yuv.h), scaled too.
    if (target == AV_PIX_FMT_YUV420P) return true;
    const AVPixelFormat source = s.bitsPerPixel == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0;
    // Whole-pixel scaling, nearest neighbour: a game's pixels stay sharp.
    // The exact conversions (FFV1's, GIF's and APNG's RGB) keep every bit.
    const int flags = SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
    scaler = sws_getContext(s.width, s.height, source, width, height, target, flags, nullptr, nullptr, nullptr);
    if (!scaler) return Fail(why, "no conversion of the frames to the encoder's format");
    return true;
  }

  bool OpenAudio(std::string* why) {
    const EncoderSettings& s = settings;
    const char* name = "flac";
    AVSampleFormat samples = AV_SAMPLE_FMT_S16;
    int rate = s.audioRate;
    long bitRate = 0;
    switch (s.kind) {
      case CaptureKind::Mp4:
        name = "aac";
        samples = AV_SAMPLE_FMT_FLTP;
        bitRate = 160000;
        break;
      case CaptureKind::Webm:
        // Opus plays at 48 kHz only (of the rates a mixer is likely to use).
        name = "libopus";
        samples = AV_SAMPLE_FMT_S16;
        rate = 48000;
        bitRate = 128000;
        break;
      default:
        break;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) return Fail(why, std::string("this FFmpeg has no ") + name + " encoder");
    audio = avcodec_alloc_context3(codec);
    if (!audio) return Fail(why, "out of memory");
    audio->sample_fmt = samples;
    audio->sample_rate = rate;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->time_base = AVRational{1, rate};
    if (bitRate) audio->bit_rate = bitRate;
    // The native AAC encoder's default search is its slowest part by far;
    // the fast coder is as good at this rate for a game's sounds. Of the
    // rest, the trial of mid/side stereo band by band costs more than the
    // coding itself: without it the bounce session's track encodes in half
    // the time, as faithful to the mixer's samples (the same 42 dB), in a
    // track half as large again (42 KB for its 2.8 s, a sixth of the file).
    if (s.kind == CaptureKind::Mp4) {
      av_opt_set(audio->priv_data, "aac_coder", "fast", 0);
      av_opt_set_int(audio->priv_data, "aac_ms", 0, 0);
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(audio, codec, nullptr);
    if (result < 0) return Fail(why, std::string("the ") + name + " encoder refused: " + AvError(result));
    audioStream = avformat_new_stream(format, nullptr);
    if (!audioStream) return Fail(why, "out of memory");
    audioStream->time_base = audio->time_base;
    result = avcodec_parameters_from_context(audioStream->codecpar, audio);
    if (result < 0) return Fail(why, AvError(result));
    audioFrameSize = audio->frame_size > 0 ? audio->frame_size : 1024;

    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    result = swr_alloc_set_opts2(&resampler, &audio->ch_layout, samples, rate, &stereo, AV_SAMPLE_FMT_S16,
                                 s.audioRate, 0, nullptr);
    av_channel_layout_uninit(&stereo);
    if (result < 0 || swr_init(resampler) < 0) return Fail(why, "no conversion of the sound to the encoder's");
    fifo = av_audio_fifo_alloc(samples, 2, audioFrameSize * 4);
    audioFrame = av_frame_alloc();
    if (!fifo || !audioFrame) return Fail(why, "out of memory");
    return true;
  }

  // Encodes whole encoder frames from the FIFO; at the end (`last`) the rest,
  // padded with silence where the encoder takes only whole frames.
  bool DrainFifo(bool last, std::string* why) {
    const bool small = audio->codec->capabilities &
                       (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (av_audio_fifo_size(fifo) >= audioFrameSize || (last && av_audio_fifo_size(fifo) > 0)) {
      const int have = std::min(av_audio_fifo_size(fifo), audioFrameSize);
      const int count = have < audioFrameSize && !small ? audioFrameSize : have;
      av_frame_unref(audioFrame);
      audioFrame->format = audio->sample_fmt;
      audioFrame->sample_rate = audio->sample_rate;
      audioFrame->nb_samples = count;
      if (av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout) < 0 ||
          av_frame_get_buffer(audioFrame, 0) < 0)
        return Fail(why, "out of memory");
      if (count > have)
        av_samples_set_silence(audioFrame->data, 0, count, 2, audio->sample_fmt);
      if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(audioFrame->data), have) != have)
        return Fail(why, "the sound's buffer gave less than it held");
      audioFrame->pts = audioPts;
      audioPts += count;
      if (!Encode(audio, audioStream, audioFrame, why)) return false;
    }
    return true;
  }

  // Converts source frames (null: flush the resampler) into the FIFO.
  bool Convert(const std::int16_t* samples, int frames, std::string* why) {
    const int room = swr_get_out_samples(resampler, frames);
    if (room < 0) return Fail(why, "sound conversion failed");
    if (room > convertCapacity) {
      if (!convertPlanes.empty() && convertPlanes[0]) av_freep(&convertPlanes[0]);
      convertPlanes.assign(2, nullptr);
      int lineSize = 0;
      if (av_samples_alloc(convertPlanes.data(), &lineSize, 2, room, audio->sample_fmt, 0) < 0)
        return Fail(why, "out of memory");
      convertCapacity = room;
    }
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
    const int made = swr_convert(resampler, convertPlanes.data(), convertCapacity, samples ? in : nullptr, frames);
    if (made < 0) return Fail(why, "sound conversion failed");
    if (made > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(convertPlanes.data()), made) != made)
      return Fail(why, "out of memory");
    return true;
  }
};

CaptureEncoder::CaptureEncoder() = default;
CaptureEncoder::~CaptureEncoder() { Abandon(); }

bool CaptureEncoder::Create(const std::string& path, CaptureKind kind, std::string* why) {
  Abandon();
  impl_ = std::make_unique<Impl>();
  Impl& e = *impl_;
  e.path = path;
  e.workingPath = path + ".part";
  e.kind = kind;
  av_log_set_level(AV_LOG_ERROR);
  int result = avformat_alloc_output_context2(&e.format, nullptr, MuxerName(kind), e.workingPath.c_str());
  if (result < 0 || !e.format) return e.Fail(why, std::string("no muxer: ") + AvError(result));
  result = avio_open(&e.format->pb, e.workingPath.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    e.failed = true;
    if (why) *why = "capture: cannot write " + e.workingPath + ": " + AvError(result);
    impl_.reset();
    return false;
  }
  e.packet = av_packet_alloc();
  if (!e.packet) {
    Abandon();
    if (why) *why = "capture: out of memory";
    return false;
  }
  return true;
}

bool CaptureEncoder::Begin(const EncoderSettings& settings, std::string* why) {
  if (!impl_ || impl_->failed) return false;
  Impl& e = *impl_;
  e.settings = settings;
  e.settings.kind = e.kind;
  if (!e.OpenVideo(why)) return false;
  if (settings.audioRate > 0 && CaptureKindHasSound(e.kind) && !e.OpenAudio(why)) return false;
  AVDictionary* options = nullptr;
  if (e.kind == CaptureKind::Apng) av_dict_set(&options, "plays", "0", 0);  // loop, as a GIF does
  if (e.kind == CaptureKind::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
  const int result = avformat_write_header(e.format, &options);
  av_dict_free(&options);
  if (result < 0 || e.WriteFailed()) return e.Fail(why, std::string("writing: ") + AvError(result));
  e.headerWritten = true;
  return true;
}

bool CaptureEncoder::PutVideo(const void* pixels, int pitch, bool same, std::string* why) {
  if (!impl_ || impl_->failed || !impl_->headerWritten) return false;
  Impl& e = *impl_;
  if (!same) {
    if (av_frame_make_writable(e.videoFrame) < 0) return e.Fail(why, "out of memory");
    const std::uint8_t* source[1] = {static_cast<const std::uint8_t*>(pixels)};
    const int stride[1] = {pitch};
    AVFrame* target = e.rgbFrame ? e.rgbFrame : e.videoFrame;
    if (e.scaler) {
      sws_scale(e.scaler, source, stride, 0, e.settings.height, target->data, target->linesize);
    } else {
      const Yuv420Planes planes{target->data[0], target->linesize[0], target->data[1],
                                target->linesize[1], target->data[2], target->linesize[2]};
      ConvertToYuv420Scaled(source[0], pitch, e.settings.width, e.settings.height, e.settings.bitsPerPixel,
                            e.settings.scale, planes, &e.scaledRows);
    }
    if (e.rgbFrame)
      e.quantiser.Quantise(e.rgbFrame->data[0], e.rgbFrame->linesize[0], e.rgbFrame->width, e.rgbFrame->height,
                           e.videoFrame->data[0], e.videoFrame->linesize[0],
                           reinterpret_cast<std::uint32_t*>(e.videoFrame->data[1]));
  }
  e.videoFrame->pts = e.videoPts++;
  return e.Encode(e.video, e.videoStream, e.videoFrame, why);
}

bool CaptureEncoder::PutAudio(const std::int16_t* samples, int frames, std::string* why) {
  if (!impl_ || impl_->failed || !impl_->headerWritten) return false;
  Impl& e = *impl_;
  if (!e.audio || frames <= 0) return true;
  return e.Convert(samples, frames, why) && e.DrainFifo(false, why);
}

bool CaptureEncoder::Finish(std::string* why) {
  if (!impl_) return false;
  Impl& e = *impl_;
  bool ok = !e.failed && e.headerWritten;
  if (ok && e.audio) ok = e.Convert(nullptr, 0, why) && e.DrainFifo(true, why) && e.Encode(e.audio, e.audioStream, nullptr, why);
  if (ok) ok = e.Encode(e.video, e.videoStream, nullptr, why);
  if (ok) {
    const int result = av_write_trailer(e.format);
    if (result < 0 || e.WriteFailed()) ok = e.Fail(why, std::string("writing: ") + AvError(result < 0 ? result : e.format->pb->error));
  }
  if (ok) {
    const int result = avio_closep(&e.format->pb);
    if (result < 0) ok = e.Fail(why, std::string("writing: ") + AvError(result));
  }
  if (ok && std::rename(e.workingPath.c_str(), e.path.c_str()) != 0)
    ok = e.Fail(why, std::string("cannot put the file under its name: ") + std::strerror(errno));
  if (!ok) {
    if (why && why->empty()) *why = "capture: " + e.path + ": nothing was encoded";
    Abandon();
    return false;
  }
  if (std::FILE* f = std::fopen(e.path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    e.fileBytes = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    std::fclose(f);
  }
  const std::uint64_t bytes = e.fileBytes;
  e.Release();
  const std::string kept = e.path;
  impl_.reset();
  impl_ = std::make_unique<Impl>();  // keeps the size for FileBytes
  impl_->fileBytes = bytes;
  impl_->path = kept;
  return true;
}

void CaptureEncoder::Abandon() {
  if (!impl_) return;
  const bool created = !impl_->workingPath.empty();
  const std::string working = impl_->workingPath;
  impl_->Release();
  if (created) std::remove(working.c_str());
  impl_.reset();
}

std::uint64_t CaptureEncoder::FileBytes() const { return impl_ ? impl_->fileBytes : 0; }

}  // namespace drelk::platform
