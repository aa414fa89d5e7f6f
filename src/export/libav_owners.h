#pragma once
// libavformat's and libavcodec's handles in owners that release them with
// the library's own calls, and the log level the writers share. For the
// writers that link FFmpeg (clips, repairs); header only.

#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace exporting::av {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// The muxer owns its file until the trailer is written; the context is
// freed after its file is closed.
struct OutputCloser {
    void operator()(AVFormatContext* c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Decoder = std::unique_ptr<AVCodecContext, CodecFree>;

struct ParametersFree {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
using Parameters = std::unique_ptr<AVCodecParameters, ParametersFree>;

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// The muxer warns on standard error for every file written ("codec frame
// size is not set" for copied AAC), which tells the user nothing. libav*'s
// log is process-wide, and a callback of our own would also take the
// messages of libVLC's decoders on the viewer's other threads, so only the
// level is lowered: once, at the first write, to errors, and never raised
// where it is lower already (the telemetry reader silences it). Our failure
// sentences come from return codes, not from the log.
inline void QuietLibavWarnings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });
}

}  // namespace exporting::av
