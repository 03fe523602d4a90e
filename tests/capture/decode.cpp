// Reading a captured file back; see decode.h.
#include "tests/capture/decode.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace capture_test {

namespace {

// Decodes a media file's best video stream and, where there is one, its best audio stream, handing
// pictures to a callback while the sound gathers in the result. DecodeFile sends the packets of
// those two streams to their decoders and drains a decoder after each packet, since all the frames
// pass through one shared AVFrame. Both decoders are flushed at the end of the file. Psnr stands
// apart and compares two pictures in the layout the callback receives.
struct Stream {
  int index = -1;
  AVCodecContext* codec = nullptr;
};

bool OpenStream(AVFormatContext* format, AVMediaType type, Stream* out) {
  const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  if (index < 0) return false;
  const AVCodec* decoder = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  if (!decoder) return false;
  out->codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(out->codec, format->streams[index]->codecpar);
  if (avcodec_open2(out->codec, decoder, nullptr) < 0) return false;
  // Set only once the decoder is open: until then the index stays -1, which matches no packet.
  out->index = index;
  return true;
}

}  // namespace

Decoded DecodeFile(const std::string& path, const std::function<void(int, const DecodedFrame&)>& eachFrame) {
  Decoded d;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    d.error = "cannot open " + path;
    return d;
  }
  avformat_find_stream_info(format, nullptr);
  Stream video, audio;
  if (!OpenStream(format, AVMEDIA_TYPE_VIDEO, &video)) {
    d.error = "no video stream in " + path;
    avformat_close_input(&format);
    return d;
  }
  // Sound is optional: with no audio stream, audio.codec stays null and the checks below pass over
  // it.
  OpenStream(format, AVMEDIA_TYPE_AUDIO, &audio);
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  std::vector<std::uint8_t> rgb;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto takeVideo = [&](AVFrame* f) {
    d.width = f->width;
    d.height = f->height;
    // Made at the first frame, when the size and pixel format are known; input and output sizes
    // are equal, so only the format changes.
    if (!scaler)
      scaler = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                              AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                              nullptr);
    rgb.resize(static_cast<std::size_t>(f->width) * 4 * f->height);
    std::uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {f->width * 4};
    sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
    DecodedFrame view{f->width, f->height, f->width * 4, rgb.data()};
    // The index is the count before this frame, so the first is 0. The pixels lie in rgb, which
    // the next frame overwrites.
    if (eachFrame) eachFrame(d.frames, view);
    ++d.frames;
  };
  auto takeAudio = [&](AVFrame* f) {
    if (!resampler) {
      AVChannelLayout stereo;
      av_channel_layout_default(&stereo, 2);
      swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, f->sample_rate, &f->ch_layout,
                          static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
      swr_init(resampler);
      d.audioRate = f->sample_rate;
    }
    const std::size_t at = d.audio.size();
    // Two values per sample: 1024 samples add 2048. The rate does not change, so nb_samples is the
    // room asked for, and the resize below trims it to what was made.
    d.audio.resize(at + 2 * static_cast<std::size_t>(f->nb_samples));
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(d.audio.data() + at)};
    const int made = swr_convert(resampler, out, f->nb_samples, const_cast<const std::uint8_t**>(f->extended_data),
                                 f->nb_samples);
    d.audio.resize(at + 2 * static_cast<std::size_t>(made > 0 ? made : 0));
  };
  auto drain = [&](Stream& s, bool isVideo) {
    // One packet may yield no frame or several; a negative result means more input is needed, the
    // stream has ended or decoding failed.
    while (avcodec_receive_frame(s.codec, frame) >= 0) {
      if (isVideo)
        takeVideo(frame);
      else
        takeAudio(frame);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video.index) {
      avcodec_send_packet(video.codec, packet);
      drain(video, true);
    } else if (packet->stream_index == audio.index && audio.codec) {
      avcodec_send_packet(audio.codec, packet);
      drain(audio, false);
    }
    av_packet_unref(packet);
  }
  // A null packet makes the decoder release the frames it still holds back, which would otherwise
  // be lost.
  avcodec_send_packet(video.codec, nullptr);
  drain(video, true);
  if (audio.codec) {
    avcodec_send_packet(audio.codec, nullptr);
    drain(audio, false);
  }
  d.ok = true;
  av_frame_free(&frame);
  av_packet_free(&packet);
  sws_freeContext(scaler);
  swr_free(&resampler);
  avcodec_free_context(&video.codec);
  avcodec_free_context(&audio.codec);
  avformat_close_input(&format);
  return d;
}

double Psnr(const std::uint8_t* a, int pitchA, const std::uint8_t* b, int pitchB, int width, int height) {
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double e = static_cast<double>(a[y * pitchA + 4 * x + c]) - b[y * pitchB + 4 * x + c];
        sum += e * e;
      }
  // Equal pictures would divide by zero below.
  if (sum == 0) return 99;
  const double mse = sum / (3.0 * width * height);
  // If every channel differs by 1, mse is 1 and the result about 48.1 dB.
  return 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace capture_test
