// The repair: the reference's stream set-up and interleave, the walk of the
// cut media data (audio frames told apart by libavcodec's AAC decoder), and
// the copy written by libavformat's mp4 muxer with the recovered GPS records
// put back where the viewer reads them.

#include "repair/repair.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "export/clip_parts.h"
#include "export/libav_owners.h"
#include "repair/diagnose.h"
#include "repair/index_records.h"
#include "repair/mdat_walker.h"
#include "telemetry/byte_source.h"
#include "telemetry/mp4_reader.h"

namespace repair {
namespace {

using exporting::clip::NameOf;
using exporting::clip::PlaceNoReplace;
using exporting::av::Decoder;
using exporting::av::Frame;
using exporting::av::Input;
using exporting::av::Output;
using exporting::av::Packet;
using exporting::av::Parameters;
using exporting::av::QuietLibavWarnings;

// The decoders here are asked on purpose to fail (a frame cut short, a
// reference of the wrong size): their complaints are answers, not news.
constexpr int kSilenced = 80;

// The most bytes one AAC frame takes per channel (6144 bits).
constexpr std::int64_t kAacChannelBytes = 768;

// What a healthy recording of the camera tells about its streams.
struct Reference {
    // Kept from LoadReference; the repair itself reads the healthy file through the fields below
    // and does not open this path again.
    std::string path;
    // Deep copies that do not depend on the demuxer. video is set whenever LoadReference succeeds,
    // while audio may stay null, so it must be tested before use.
    Parameters video, audio;  // audio null: none, or not AAC
    // Unit of the stamps Writer computes for pictures. The values here and for frameRate are
    // placeholders until LoadReference overwrites both.
    AVRational videoTimeBase = {1, 12800};
    AVRational frameRate = {25, 1};
    VideoSetup setup;
    // Bounds for WalkMedia, measured on the healthy file: how long a stretch between two pictures
    // may be, and how large one picture may be.
    WalkLimits limits;
    // Largest AAC sample in the index, in bytes; stays 0 without usable sound.
    std::int64_t maxAudioFrame = 0;
    // Decides only whether a copy without GPS records is reported as having lost them.
    bool hasRecords = false;
};

// The refusal used when LoadReference fails without a reason of its own, and when the trial decode
// does not fit.
std::string ServeSentence(const std::string& reference, const std::string& cut)
{
    return NameOf(cut) + " needs a healthy recording made by the same camera at the same resolution, and " +
           NameOf(reference) + " is none.";
}

// Fills ref from a healthy file. On false, ref may be half filled and must be dropped. error is
// written only for H.265 and B-frames; for the other failures it stays as it was, and the caller
// supplies its own sentence.
bool LoadReference(const std::string& path, Reference* ref, std::string* error)
{
    ref->path = path;
    if (Diagnose(path).damage != Damage::kNone)
        return false;
    // There is no stream probing after the open: parameters, time bases and index entries are
    // taken as the demuxer has them from the file's header.
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return false;
    Input in(raw);
    AVStream* vs = nullptr;
    AVStream* as = nullptr;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* s = in->streams[i];
        // Takes the first real video stream. A cover picture is also listed as video and would
        // otherwise be mistaken for it.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !vs && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            vs = s;
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !as)
            as = s;
    }
    if (!vs)
        return false;
    // Tested before the general H.264 check so that these two cases get their own sentence.
    // B-frames cannot pass because Writer gives each picture the same pts and dts, which holds
    // only when decode order equals display order.
    if (vs->codecpar->codec_id == AV_CODEC_ID_HEVC || vs->codecpar->video_delay > 0) {
        *error = NameOf(path) + (vs->codecpar->codec_id == AV_CODEC_ID_HEVC ? " holds H.265 video" : " holds B-frames") +
                 ", which this camera does not write: the repair cannot follow it.";
        return false;
    }
    // The AVC configuration in extradata must parse, since the walk relies on the resulting setup.
    // The max keeps a negative size from turning into a huge unsigned one.
    if (vs->codecpar->codec_id != AV_CODEC_ID_H264 ||
        !ParseAvcConfig(vs->codecpar->extradata, static_cast<std::size_t>(std::max(vs->codecpar->extradata_size, 0)),
                        &ref->setup, nullptr))
        return false;
    ref->video.reset(avcodec_parameters_alloc());
    if (!ref->video || avcodec_parameters_copy(ref->video.get(), vs->codecpar) < 0)
        return false;
    ref->videoTimeBase = vs->time_base;
    // Sound counts only with its AAC configuration and a sample rate: the splitter's decoder needs
    // the first, and Writer divides time by the second. Otherwise the reference is treated as one
    // without sound.
    if (as && as->codecpar->codec_id == AV_CODEC_ID_AAC && as->codecpar->extradata_size > 0 &&
        as->codecpar->sample_rate > 0) {
        ref->audio.reset(avcodec_parameters_alloc());
        if (!ref->audio || avcodec_parameters_copy(ref->audio.get(), as->codecpar) < 0)
            return false;
    } else {
        as = nullptr;
    }

    // The interleave: every sample of both tracks by its place in the file.
    struct Placed {
        // Byte offset and byte length of one sample in the reference file.
        std::int64_t pos, size;
        bool video;
    };
    // Both tracks go into one list and are sorted by offset, which shows how many sound bytes lie
    // between neighbouring pictures.
    std::vector<Placed> placed;
    const int videoCount = avformat_index_get_entries_count(vs);
    std::int64_t firstTs = 0, lastTs = 0;
    for (int i = 0; i < videoCount; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(vs, i);
        placed.push_back({e->pos, e->size, true});
        if (i == 0)
            firstTs = e->timestamp;
        lastTs = e->timestamp;
    }
    if (as)
        for (int i = 0, n = avformat_index_get_entries_count(as); i < n; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(as, i);
            placed.push_back({e->pos, e->size, false});
            ref->maxAudioFrame = std::max<std::int64_t>(ref->maxAudioFrame, e->size);
        }
    // One picture gives no time span, so no frame rate could be derived from the index.
    if (videoCount < 2)
        return false;
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.pos < b.pos; });
    // run sums the sound bytes since the last picture. Example: picture, 300, 350, picture gives a
    // run of 650. The sound before the first picture is counted when that picture arrives.
    std::int64_t run = 0, maxRun = 0, maxVideo = 0;
    for (const Placed& p : placed) {
        if (p.video) {
            maxRun = std::max(maxRun, run);
            run = 0;
            maxVideo = std::max(maxVideo, p.size);
        } else {
            run += p.size;
        }
    }
    // Sound after the last picture has no picture to close its run, so it is compared here.
    maxRun = std::max(maxRun, run);
    // A frame's worth of slack: the cut recording's sound is not the same.
    ref->limits.maxGap = as ? maxRun + std::max(ref->maxAudioFrame, kAacChannelBytes) : 0;
    // Four times the largest picture, but at least 1 MiB. A largest picture of 200000 bytes gives
    // 800000, so 1048576 applies; one of 300000 gives 1200000.
    ref->limits.maxSampleSize = std::max<std::int64_t>(4 * maxVideo, 1 << 20);

    // The demuxer's average is preferred; the index is used only when that is missing.
    AVRational rate = vs->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        const std::int64_t span = lastTs - firstTs;
        if (span <= 0)
            return false;
        // Intervals divided by seconds: 251 pictures spanning 128000 ticks of 1/12800 are 250
        // intervals in 10 s, so 25/1. Using videoCount itself would count one interval too many.
        av_reduce(&rate.num, &rate.den, static_cast<std::int64_t>(videoCount - 1) * vs->time_base.den,
                  span * vs->time_base.num, 1 << 20);
    }
    // The rate later divides in the duration and in each picture's stamp, so it must be positive;
    // rates outside 1 to 240 are refused as well.
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 240 || av_q2d(rate) < 1)
        return false;
    ref->frameRate = rate;
    ref->hasRecords = ReadFramRecords(path.c_str(), nullptr, 0) > 0;
    return true;
}

// Where each AAC frame of the cut file ends. The quick way: the bytes
// between two pictures decoded as one packet, where the decoder tells each
// frame's start by how much of the packet was left (pkt_size), and must
// take the bytes whole. The sure way, where that fails: the smallest prefix
// the decoder takes as one whole frame, frame by frame (a frame cut short
// runs out of bits, so "decodes" only grows with the prefix).
class AacSplitter {
public:
    // Must succeed before Divide is called. `window` is the longest stretch expected between two
    // pictures; the decoder is set up from the reference's parameters, because the cut file has
    // none to offer.
    bool Open(const AVCodecParameters* audio, std::int64_t window)
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        if (!codec)
            return false;
        decoder_.reset(avcodec_alloc_context3(codec));
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!decoder_ || !packet_ || !frame_ || avcodec_parameters_to_context(decoder_.get(), audio) < 0)
            return false;
        // The offset is added to each message's level, and higher levels matter less: a fatal
        // message (8) becomes 88, past even trace (56). It is set before avcodec_open2 so that
        // opening is quiet too.
        decoder_->log_level_offset = kSilenced;
        if (avcodec_open2(decoder_.get(), codec, nullptr) < 0)
            return false;
        // Decode compares each frame with these two, so sound of another layout or rate counts as
        // a failure.
        channels_ = audio->ch_layout.nb_channels;
        sampleRate_ = audio->sample_rate;
        // Upper bound for one frame with 64 bytes to spare: stereo gives 768 * 2 + 64 = 1600.
        maxFrame_ = kAacChannelBytes * std::max(channels_, 1) + 64;
        // At least two frames fit even when the reference had only small gaps. This is also the
        // largest stretch Divide accepts, because scratch_ is sized from it.
        window_ = std::max(window, 2 * maxFrame_);
        scratch_.resize(static_cast<std::size_t>(window_) + AV_INPUT_BUFFER_PADDING_SIZE);
        return true;
    }

    // The walk's splitter (FrameSplitter) over the `size` bytes at `data`.
    bool Divide(const std::uint8_t* data, std::int64_t size, bool toEnd, std::vector<std::int64_t>* frames)
    {
        frames->clear();
        // A stretch beyond window_ would overrun scratch_ in Decode.
        if (size <= 0 || size > window_)
            return false;
        bool failed = false;
        const std::vector<int> left = Decode(data, size, &failed);
        // The first frame must start at the first byte, so what was left at it is the whole
        // stretch. Example: left = {900, 600, 320} for 900 bytes gives frames of 300 and 280, and
        // the last takes the remaining 320.
        bool ok = !left.empty() && left[0] == size;
        for (std::size_t i = 0; ok && i + 1 < left.size(); ++i) {
            const std::int64_t n = left[i] - left[i + 1];
            // A difference of zero or beyond one frame's maximum means the reported starts cannot
            // be trusted, so the quick way ends here.
            ok = n > 0 && n <= maxFrame_;
            if (ok)
                frames->push_back(n);
        }
        // The last frame has no successor to mark its end. Only when the decoder took everything
        // without failing do the remaining bytes all belong to it.
        if (ok && !failed)
            frames->push_back(left.back());
        // At the end of the media data a broken tail is expected, so the frames found so far are
        // kept and success means at least one. Elsewhere the frames must cover the stretch
        // exactly.
        if (toEnd) {
            // Cut inside a frame: the whole one before it the sure way.
            if (ok && failed) {
                // Start of the last frame that decoded. With left = {900, 600, 320} and a failure
                // after it, that is 580: the 320 bytes hold this frame and then the cut piece, and
                // Single finds where the frame ends.
                const std::int64_t at = size - left.back();
                const std::int64_t last = Single(data + at, std::min(left.back(), static_cast<int>(maxFrame_)));
                if (last > 0)
                    frames->push_back(last);
            }
            return !frames->empty();
        }
        if (ok && !failed)
            return true;
        return Surely(data, size, frames);
    }

private:
    // Decodes `n` bytes as one packet: the frames' pkt_size (what was left
    // of the packet at each) until the first failure.
    std::vector<int> Decode(const std::uint8_t* data, std::int64_t n, bool* failed)
    {
        std::vector<int> left;
        *failed = false;
        // Drops what the previous attempt left in the decoder; attempts follow each other on
        // unrelated or shortened bytes, and each must be judged alone.
        avcodec_flush_buffers(decoder_.get());
        // The copy lets the prefix be followed by zeros, which libavcodec requires since it may
        // read past the end. In the source buffer the frame's own next bytes would follow instead.
        std::memcpy(scratch_.data(), data, static_cast<std::size_t>(n));
        std::memset(scratch_.data() + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        // The packet only points into scratch_ and owns no buffer, so this just resets its fields.
        av_packet_unref(packet_.get());
        packet_->data = scratch_.data();
        packet_->size = static_cast<int>(n);
        if (avcodec_send_packet(decoder_.get(), packet_.get()) < 0) {
            *failed = true;
            return left;
        }
        // One packet may yield several frames, so frames are taken until the decoder asks for more
        // input.
        for (;;) {
            const int r = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                break;
            // Frames of another layout or rate are another camera's sound.
            if (r < 0 || frame_->nb_samples != 1024 || frame_->sample_rate != sampleRate_ ||
                frame_->ch_layout.nb_channels != channels_) {
                *failed = true;
                break;
            }
            left.push_back(frame_->pkt_size);
            av_frame_unref(frame_.get());
        }
        return left;
    }

    // The sure way over the `size` bytes at `data`: whole frames exactly.
    bool Surely(const std::uint8_t* data, std::int64_t size, std::vector<std::int64_t>* frames)
    {
        // Discards what the quick way may have pushed before it gave up.
        frames->clear();
        for (std::int64_t at = 0; at < size;) {
            // The window for each frame is capped at maxFrame_, which bounds the search however
            // long the stretch is.
            const std::int64_t frame = Single(data + at, std::min(size - at, maxFrame_));
            if (frame <= 0)
                return false;
            frames->push_back(frame);
            at += frame;
        }
        return true;
    }

    // The smallest prefix of the `n` bytes at `data` that decodes as one
    // whole frame; 0 when none does.
    std::int64_t Single(const std::uint8_t* data, std::int64_t n)
    {
        bool failed = false;
        // Decode resets `failed` on each call, so after the search it describes the last attempt
        // only.
        const auto frames = [&](std::int64_t k) { return Decode(data, k, &failed).size(); };
        std::int64_t lo = 1, hi = n;
        // The search needs an upper end that decodes. If even the longest prefix yields no frame,
        // no shorter one will.
        if (frames(hi) < 1)
            return 0;
        // Invariant: a prefix of hi bytes decodes, and those shorter than lo do not. For a
        // 300-byte frame in 1600 bytes the tries are 800, 400, 200 (too short), 300 and 250,
        // closing in on 300 in about eleven decodes.
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (frames(mid) >= 1)
                hi = mid;
            else
                lo = mid + 1;
        }
        // Exactly one frame, and nothing left over that the decoder refused.
        return frames(lo) == 1 && !failed ? lo : 0;
    }

    Decoder decoder_;
    Packet packet_;
    Frame frame_;
    std::int64_t maxFrame_ = 0, window_ = 0;
    int channels_ = 0, sampleRate_ = 0;
    std::vector<std::uint8_t> scratch_;
};

// The cut recording, open for reading.
struct CutFile {
    std::string path;
    // Used by Diagnose and the walk, while fd serves the plain reads of sample bytes. Both are
    // opened from the same path.
    FileByteSource source;
    int fd = -1;
    Diagnosis diagnosis;

    // This object owns fd, so it is handed around by reference and must outlive the reads that use
    // it.
    ~CutFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // True only when both handles are open. A damaged file still opens: the damage is found in
    // diagnosis, which callers check themselves.
    bool Open(const std::string& p)
    {
        path = p;
        if (!source.Open(p.c_str()))
            return false;
        diagnosis = Diagnose(source);
        fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0;
    }
};

// Reads all of `size` or returns false; reaching the end of the file early is a failure too. pread
// leaves the file position alone, so reads do not depend on each other's order.
bool ReadBytes(int fd, std::int64_t offset, std::uint8_t* dst, std::int64_t size)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, dst, static_cast<std::size_t>(std::min<std::int64_t>(size, 1 << 30)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A read may return less than asked for, so the remainder is requested from where it
        // stopped.
        dst += n;
        offset += n;
        size -= n;
    }
    return true;
}

// The walk of the cut media data with the reference's set-up; the splitter
// only when the reference has sound.
WalkResult Walk(CutFile& cut, const Reference& ref, AacSplitter* splitter,
                const std::function<bool(const WalkItem&)>& sink, int maxVideo = -1)
{
    // Stays empty without a splitter, which tells the walk that nothing can divide the bytes
    // between pictures.
    FrameSplitter split;
    if (splitter)
        split = [splitter](const std::uint8_t* data, std::int64_t, std::int64_t size, bool toEnd,
                           std::vector<std::int64_t>* frames) { return splitter->Divide(data, size, toEnd, frames); };
    return WalkMedia(cut.source, cut.diagnosis.mediaStart, cut.diagnosis.mediaEnd, ref.setup, ref.limits, split, sink,
                     maxVideo);
}

// kNoFrames is kept apart from kOther so that the user is told the recording is beyond recovery,
// not that the reference is the wrong one.
enum class Fit {
    kServes,    // the first pictures decode whole at the reference's size
    kNoFrames,  // no whole picture to try: nothing to recover either way
    kOther,     // another camera, size or set-up
};

// The cut file's first pictures decoded with the reference's set-up: they
// must come out whole and at the reference's size.
Fit DecodesAtSize(CutFile& cut, const Reference& ref)
{
    // A splitter of its own, since this trial comes before the real walk and runs once per
    // candidate reference.
    AacSplitter splitter;
    const bool sound = ref.audio && splitter.Open(ref.audio.get(), ref.limits.maxGap);
    std::vector<WalkItem> video;
    Walk(cut, ref, sound ? &splitter : nullptr,
         [&](const WalkItem& item) {
             if (item.kind == WalkItem::kVideo)
                 video.push_back(item);
             return true;
         },
         1);
    // Nothing was decoded, so this says nothing against the reference.
    if (video.empty())
        return Fit::kNoFrames;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return Fit::kOther;
    Decoder decoder(avcodec_alloc_context3(codec));
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!decoder || !packet || !frame || avcodec_parameters_to_context(decoder.get(), ref.video.get()) < 0)
        return Fit::kOther;
    decoder->log_level_offset = kSilenced;
    // Makes the decoder report damage it would otherwise conceal. With a wrong set-up a picture
    // could still come out, only garbled, and the reference would seem to fit.
    decoder->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER;
    // Without frame threads, a packet's pictures and errors are not delayed behind later packets.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return Fit::kOther;
    int frames = 0;
    // Takes all pictures ready so far. True means the decoder wants more input or has ended; false
    // means a picture was broken or of another size.
    const auto drain = [&]() {
        for (;;) {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0 || frame->decode_error_flags != 0 || frame->width != ref.video->width ||
                frame->height != ref.video->height)
                return false;
            ++frames;
            av_frame_unref(frame.get());
        }
    };
    for (const WalkItem& item : video) {
        // Each picture gets a fresh buffer with libav's padding, filled straight from the cut
        // file.
        if (av_new_packet(packet.get(), static_cast<int>(item.size)) < 0 ||
            !ReadBytes(cut.fd, item.offset, packet->data, item.size))
            return Fit::kOther;
        const int sent = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0 || !drain())
            return Fit::kOther;
    }
    // The null packet flushes pictures the decoder still holds back. Without the count, a decoder
    // that accepted everything but showed nothing would pass as a fit.
    return avcodec_send_packet(decoder.get(), nullptr) >= 0 && drain() && frames > 0 ? Fit::kServes : Fit::kOther;
}

// Keeps the trailing slash so a name can be appended directly: "a/b.mp4" gives "a/", and a bare
// "b.mp4" gives "./".
std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Compares device and inode rather than text, so a symbolic link or another spelling of the same
// folder is recognised. A folder that cannot be examined counts as different.
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(FolderPart(a).c_str(), &sa) == 0 && ::stat(FolderPart(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool EndsWithMp4(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    // The extension is compared in lower case, so ".MP4" matches as well.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mp4";
}

// The copy: packets in the walk's order through the mp4 muxer.
class Writer {
public:
    // Keeps a reference to ref, which must outlive the writer. The order is Start, then Write once
    // per sample, then Finish; each may be followed by the next only if it returned true.
    Writer(const Reference& ref, bool audio, const std::string& tempPath, const std::string& outName)
        : ref_(ref), audio_(audio), tempPath_(tempPath), outName_(outName)
    {
    }

    bool Start(std::string* error)
    {
        AVFormatContext* out = nullptr;
        if (avformat_alloc_output_context2(&out, nullptr, "mp4", tempPath_.c_str()) < 0 || !out)
            return Fail(error);
        out_.reset(out);
        // The order of these calls fixes the stream numbers: 0 for video and 1 for audio, which
        // Write relies on.
        if (!AddStream(ref_.video.get(), ref_.videoTimeBase) ||
            (audio_ && !AddStream(ref_.audio.get(), AVRational{1, ref_.audio->sample_rate})))
            return Fail(error);
        // Audio stamps begin at zero with the first recovered frame, so no leading samples are
        // declared as padding to be skipped.
        if (audio_)
            out_->streams[1]->codecpar->initial_padding = 0;
        // Opens the temporary file by name although the caller already holds a descriptor to it.
        // It remains the same file, so that descriptor can be used afterwards for the GPS records
        // and the fsync.
        if (avio_open(&out_->pb, tempPath_.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out_.get(), nullptr) < 0)
            return Fail(error);
        packet_.reset(av_packet_alloc());
        return packet_ || Fail(error);
    }

    // One sample's bytes from the cut file.
    bool Write(int fd, const WalkItem& item, std::string* error, const std::string& cutName)
    {
        const bool video = item.kind == WalkItem::kVideo;
        // When the sound is dropped its items are still in the list; passing over them is success,
        // not an error.
        if (!video && !audio_)
            return true;
        // The samples lie in the order the camera wrote them: read in large
        // pieces, each handed to the muxer unreferenced (it writes each
        // packet at once).
        if (item.size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
            return Fail(error);
        const std::uint8_t* data = Bytes(fd, item.offset, item.size);
        if (!data) {
            *error = cutName + " could not be read.";
            return false;
        }
        AVPacket* p = packet_.get();
        av_packet_unref(p);
        p->data = const_cast<std::uint8_t*>(data);
        p->size = static_cast<int>(item.size);
        // Stamps are counted, not read: at 25 frames per second and 1/12800 a picture lasts 512
        // ticks, so picture 3 starts at 1536. Sound advances by 1024 samples per frame.
        const AVRational tb = video ? ref_.videoTimeBase : AVRational{1, ref_.audio->sample_rate};
        const std::int64_t duration = video ? av_rescale_q(1, av_inv_q(ref_.frameRate), tb) : 1024;
        const std::int64_t index = video ? videoFrames_++ : audioFrames_++;
        p->pts = p->dts = index * duration;
        p->duration = duration;
        // Each AAC frame is marked as a point where decoding can start; pictures only where the
        // walk found a key picture.
        p->flags = item.key || !video ? AV_PKT_FLAG_KEY : 0;
        p->stream_index = video ? 0 : 1;
        // The muxer may have replaced the requested time base while writing the header, so the
        // conversion uses the stream's present one.
        av_packet_rescale_ts(p, tb, out_->streams[p->stream_index]->time_base);
        // The non-interleaving call keeps the walk's order and does not queue packets. That
        // matters for memory as well: the next Bytes call may overwrite what p->data points to.
        if (av_write_frame(out_.get(), p) < 0) {
            *error = outName_ + " could not be written (is the disk full?).";
            return false;
        }
        return true;
    }

    bool Finish(std::string* error)
    {
        // The trailer writes the index without which the file would not play. Closing flushes the
        // remaining buffer, so a full disk may show only here.
        if (av_write_trailer(out_.get()) < 0 || avio_closep(&out_->pb) < 0) {
            *error = outName_ + " could not be written (is the disk full?).";
            return false;
        }
        return true;
    }

private:
    // `size` bytes of the cut file at `offset`, from the piece read last
    // when it holds them; null when they cannot be read.
    const std::uint8_t* Bytes(int fd, std::int64_t offset, std::int64_t size)
    {
        constexpr std::int64_t kPiece = 4 << 20;
        // Example: a piece of 4194304 bytes at 1000000 serves 50000 bytes at 5100000, where 94304
        // remain. At 5190000 only 4304 remain, so a new piece is read from there.
        if (offset >= pieceAt_ && size <= pieceLength_ - (offset - pieceAt_))
            return piece_.data() + (offset - pieceAt_);
        // A sample larger than a piece is still read whole, because callers need its bytes in one
        // run.
        const std::int64_t want = std::max(size, kPiece);
        // The buffer only grows. Growing or refilling it invalidates the pointer returned earlier,
        // so a result lasts until the next call.
        if (piece_.size() < static_cast<std::size_t>(want) + AV_INPUT_BUFFER_PADDING_SIZE)
            piece_.resize(static_cast<std::size_t>(want) + AV_INPUT_BUFFER_PADDING_SIZE);
        pieceAt_ = offset;
        pieceLength_ = 0;
        while (pieceLength_ < want) {
            const ssize_t n = ::pread(fd, piece_.data() + pieceLength_, static_cast<std::size_t>(want - pieceLength_),
                                      offset + pieceLength_);
            if (n < 0 && errno == EINTR)
                continue;
            // Ends quietly at the end of the file: a short piece is fine as long as it covers the
            // sample, which the return checks.
            if (n <= 0)
                break;
            pieceLength_ += n;
        }
        // Zeros after the bytes, as libav* expects of packets.
        std::memset(piece_.data() + pieceLength_, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        return pieceLength_ >= size ? piece_.data() : nullptr;
    }

    bool AddStream(const AVCodecParameters* par, AVRational tb)
    {
        AVStream* s = avformat_new_stream(out_.get(), nullptr);
        if (!s || avcodec_parameters_copy(s->codecpar, par) < 0)
            return false;
        // Clears the tag carried over from the input so the muxer picks the one that belongs in
        // its own container.
        s->codecpar->codec_tag = 0;
        s->time_base = tb;
        return true;
    }
    bool Fail(std::string* error)
    {
        // A more exact message set earlier is kept.
        if (error->empty())
            *error = outName_ + " could not be written.";
        return false;
    }

    const Reference& ref_;
    bool audio_;
    std::string tempPath_, outName_;
    Output out_;
    Packet packet_;
    std::vector<std::uint8_t> piece_;
    std::int64_t pieceAt_ = 0, pieceLength_ = 0;
    std::int64_t videoFrames_ = 0, audioFrames_ = 0;
};

// The nearest names first: by place in the folder's sorted list, the earlier
// of two at the same distance first.
std::vector<std::string> Candidates(const std::string& cutPath)
{
    const std::string folder = FolderPart(cutPath);
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string name = cutPath.substr(cutPath.find_last_of('/') + 1);
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string n = e->d_name;
            // Leaves out the cut file itself and hidden names, which include the temporary copies
            // RepairRecording makes.
            if (n != name && !n.empty() && n[0] != '.' && EndsWithMp4(n))
                names.push_back(n);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    // The cut file is not in the list, so this is the place where it would stand. With c cut among
    // a, b, d, e it is 2, and the order becomes b, d, a, e with ranks 1, 2, 3, 4.
    const std::ptrdiff_t at = std::lower_bound(names.begin(), names.end(), name) - names.begin();
    std::vector<std::pair<std::ptrdiff_t, std::string>> ranked;
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(names.size()); ++i) {
        // Below the cut name: distance at - i (>= 1); above: i - at + 1, so
        // the earlier name wins a tie.
        const std::ptrdiff_t d = i < at ? 2 * (at - i) - 1 : 2 * (i - at + 1);
        ranked.push_back({d, folder + names[static_cast<std::size_t>(i)]});
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> out;
    for (auto& r : ranked)
        out.push_back(std::move(r.second));
    return out;
}

// The folders's recordings that might serve are tried this far at most.
constexpr std::size_t kMostCandidates = 24;

// `nothingWhole` tells that every healthy recording tried found no whole
// picture in the cut file.
std::string FindServing(CutFile& cut, Reference* found, bool* nothingWhole = nullptr)
{
    std::vector<std::string> healthy;
    for (const std::string& c : Candidates(cut.path)) {
        // The limit counts healthy recordings only; damaged ones and other files on the way do not
        // use it up.
        if (healthy.size() >= kMostCandidates)
            break;
        struct stat st;
        if (::stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Diagnose(c).damage == Damage::kNone)
            healthy.push_back(c);
    }
    int tried = 0, empty = 0;
    for (const std::string& c : healthy) {
        // A new object for each candidate, so nothing from a failed load carries over.
        Reference ref;
        std::string ignored;
        if (!LoadReference(c, &ref, &ignored))
            continue;
        ++tried;
        // The search goes on after kNoFrames, because the walk depends on the reference's set-up
        // and another candidate may still find pictures.
        const Fit fit = DecodesAtSize(cut, ref);
        if (fit == Fit::kServes) {
            if (found)
                *found = std::move(ref);
            return c;
        }
        empty += fit == Fit::kNoFrames ? 1 : 0;
    }
    // Three tried and three empty gives true; two empty and one of another camera gives false.
    // With none tried it is false as well, so the caller reports a missing reference instead.
    if (nothingWhole)
        *nothingWhole = tried > 0 && empty == tried;
    return std::string();
}

// One decimal: 83440 ms becomes "83.4".
std::string Seconds(std::int64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
    return text;
}

}  // namespace

std::string RepairOutcome::Summary(const std::string& name) const
{
    std::string s = "Repaired " + std::to_string(videoFrames) + " video frames (" + Seconds(durationMs) + " s) of " +
                    name + ".";
    // A recording whose reference has no usable sound sets neither flag, so the summary does not
    // mention sound at all. Records work the same way.
    if (audioKept)
        s += " Sound kept (" + std::to_string(audioFrames) + " frames).";
    else if (audioLost)
        s += " The sound could not be told apart from the pictures: the copy holds the video alone.";
    if (!records.empty())
        s += " " + std::to_string(records.size()) + " GPS records kept.";
    else if (recordsLost)
        s += " The GPS records are lost: this camera writes them into the index at the end of the recording, which "
             "the cut took.";
    return s;
}

std::string FindReference(const std::string& cutPath)
{
    QuietLibavWarnings();
    CutFile cut;
    // Returns an empty string for a file that cannot be read or is not cut, just as when no
    // recording in the folder fits.
    if (!cut.Open(cutPath) || !cut.diagnosis.Cut())
        return std::string();
    return FindServing(cut, nullptr);
}

std::string RepairedName(const std::string& folder, const std::string& sourceName,
                         const std::function<bool(const std::string&)>& taken)
{
    // "clip.mp4" gives "clip_repaired.mp4", then "clip_repaired_2.mp4" and so on up to 999. folder
    // is joined as it is and must bring its own slash.
    const std::size_t dot = sourceName.find_last_of('.');
    const std::string stem = dot == std::string::npos ? sourceName : sourceName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : sourceName.substr(dot);
    for (int n = 1; n <= 999; ++n) {
        const std::string path =
            folder + stem + "_repaired" + (n == 1 ? std::string() : "_" + std::to_string(n)) + extension;
        // Without a `taken` callback the first name is returned untested; an empty result means
        // all 999 were taken.
        if (!taken || !taken(path))
            return path;
    }
    return std::string();
}

bool RepairRecording(const RepairRequest& request, const exporting::ExportProgress& progress, RepairOutcome* outcome)
{
    // outcome may be null; the work then goes into this local one, and only the return value
    // reaches the caller.
    RepairOutcome local;
    RepairOutcome& out = outcome ? *outcome : local;
    out = RepairOutcome();
    QuietLibavWarnings();
    const std::string name = NameOf(request.cutPath);

    CutFile cut;
    // Taken before the cut file is walked and asked again before the copy is finished, because the
    // walk's offsets hold only for an unchanged file.
    exporting::clip::SourceWatch watch;
    if (!cut.Open(request.cutPath) || !watch.Take(request.cutPath)) {
        out.error = name + " could not be read.";
        return false;
    }
    // The remaining kinds of damage are the ones worth repairing and fall through to the checks
    // below.
    switch (cut.diagnosis.damage) {
    case Damage::kNone:
        out.error = name + " is not damaged: it plays as it is.";
        return false;
    case Damage::kNotMp4:
        out.error = name + " is no MP4 recording.";
        return false;
    case Damage::kNoMediaData:
        out.error = name + " holds no media data: there is nothing to recover.";
        return false;
    default:
        break;
    }
    if (request.outPath.empty() || ::access(request.outPath.c_str(), F_OK) == 0) {
        out.error = (request.outPath.empty() ? std::string("The copy") : NameOf(request.outPath)) + " already exists.";
        return false;
    }
    // A recording may be evidence: its folder is left as it was.
    if (SameFolder(request.cutPath, request.outPath)) {
        out.error = "The repaired copy of " + name + " must go into another folder than the recording.";
        return false;
    }

    Reference ref;
    if (!request.referencePath.empty()) {
        // Filled only when the load failed for a reason that can be named.
        std::string why;
        if (!LoadReference(request.referencePath, &ref, &why)) {
            out.error = why.empty() ? ServeSentence(request.referencePath, request.cutPath) : why;
            return false;
        }
        const Fit fit = DecodesAtSize(cut, ref);
        if (fit != Fit::kServes) {
            out.error = fit == Fit::kNoFrames ? name + " holds no whole video frame: nothing can be recovered."
                                              : ServeSentence(request.referencePath, request.cutPath);
            return false;
        }
        out.referencePath = request.referencePath;
    } else {
        bool nothingWhole = false;
        out.referencePath = FindServing(cut, &ref, &nothingWhole);
        // Tested first, since the path is empty in this case too and the message below would
        // wrongly blame the folder.
        if (nothingWhole) {
            out.error = name + " holds no whole video frame: nothing can be recovered.";
            return false;
        }
        if (out.referencePath.empty()) {
            out.error = name + " needs a healthy recording made by the same camera at the same resolution, and the "
                               "folder holds none.";
            return false;
        }
    }
    if (progress && !progress(0.0)) {
        out.error = "Cancelled.";
        return false;
    }

    // The walk: offsets only, and the sound's bytes read to tell its frames.
    AacSplitter splitter;
    // If the decoder cannot be opened the repair still goes on with the pictures alone, and
    // audioLost reports it.
    const bool sound = ref.audio && splitter.Open(ref.audio.get(), ref.limits.maxGap);
    // The walk fills the first 30 percent of the progress, the copy the rest.
    std::vector<double> weights{0.3, 0.7};
    exporting::clip::ProgressTicker ticker(progress, weights);
    // At least 1, so the division below holds even when start and end coincide.
    const double span = static_cast<double>(std::max<std::int64_t>(1, cut.diagnosis.mediaEnd - cut.diagnosis.mediaStart));
    std::vector<WalkItem> items;
    bool unsplit = false;
    const WalkResult walked = Walk(cut, ref, sound ? &splitter : nullptr, [&](const WalkItem& item) {
        // One stretch that could not be divided gives up all the sound: stamps are counted frame
        // by frame, so a hole of unknown length would pull all later sound ahead of the pictures.
        unsplit = unsplit || item.kind == WalkItem::kUnsplit;
        items.push_back(item);
        // A false from the ticker ends the walk, which then reports kCancelled.
        return ticker.Report(0, static_cast<double>(item.offset - cut.diagnosis.mediaStart) / span);
    });
    if (walked.end == WalkEnd::kCancelled || ticker.Cancelled()) {
        out.error = "Cancelled.";
        return false;
    }
    if (walked.videoSamples == 0) {
        out.error = name + " holds no whole video frame: nothing can be recovered.";
        return false;
    }
    const bool audio = sound && !unsplit &&
                       std::any_of(items.begin(), items.end(), [](const WalkItem& i) { return i.kind == WalkItem::kAudio; });
    // Lost only if the reference has sound; otherwise there was none to expect.
    out.audioLost = ref.audio && !audio;

    // 2500 pictures at 25/1 last 100000 ms. The length comes from the pictures, and the GPS
    // records are limited to it.
    const std::int64_t durationMs = av_rescale(walked.videoSamples, 1000LL * ref.frameRate.den, ref.frameRate.num);
    out.records = RecordsWithin(RecoverIndexRecords(cut.source, cut.diagnosis), durationMs);
    out.recordsLost = out.records.empty() && ref.hasRecords;

    // The copy under a temporary name beside where it goes.
    const std::string folder = FolderPart(request.outPath);
    // The temporary file lies in the target folder, so placing it at the end stays within one file
    // system. mkstemp replaces the X's in temp itself, and later steps use the resulting name.
    const std::string bare = request.outPath.substr(request.outPath.find_last_of('/') + 1);
    std::string temp = folder + "." + bare + ".part-XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    const std::string outName = NameOf(request.outPath);
    if (fd < 0) {
        out.error = outName + " could not be written.";
        return false;
    }
    // umask can only be read by setting it, so it is put back at once. mkstemp creates the file
    // for its owner alone; with a mask of 022 the copy gets the usual 0644 instead.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    std::string error;
    bool ok = true;
    {
        // The block ends the writer's life before the file is touched through fd, so the muxer is
        // done with it by then.
        Writer writer(ref, audio, temp, outName);
        // Told at once: the copy has started.
        ok = writer.Start(&error) && ticker.Report(1, 0.0, true);
        for (std::size_t i = 0; ok && i < items.size(); ++i) {
            // Writer treats whatever is not video as one sound frame, so undivided stretches must
            // be kept from it.
            if (items[i].kind == WalkItem::kUnsplit)
                continue;
            ok = writer.Write(cut.fd, items[i], &error, name);
            // A cancel leaves error empty here; the message is set after the loop, where the
            // ticker is asked again.
            if (ok && !ticker.Report(1, static_cast<double>(i + 1) / static_cast<double>(items.size())))
                ok = false;
        }
        // Checked after the last read and before the index is written, so bytes from a file that
        // changed midway do not become a finished copy.
        if (ok && !watch.Unchanged()) {
            error = name + " changed or vanished while it was being repaired.";
            ok = false;
        }
        ok = ok && writer.Finish(&error);
    }
    // Follows Finish because the records are added to the completed file, through the descriptor
    // kept open since mkstemp.
    if (ok && !out.records.empty() && !exporting::clip::AddFramAtom(fd, out.records)) {
        error = outName + " could not be written.";
        ok = false;
    }
    // Cancelling outranks another error, since a stopped step may have left a misleading message
    // or none.
    if (ticker.Cancelled()) {
        error = "Cancelled.";
        ok = false;
    }
    // The bytes are forced to disk before the file gets its final name, so a copy under that name
    // is complete.
    if (ok && ::fsync(fd) != 0) {
        error = outName + " could not be written.";
        ok = false;
    }
    // Closed on failure as well, but an error found earlier keeps its message.
    if (::close(fd) != 0 && ok) {
        error = outName + " could not be written.";
        ok = false;
    }
    // The name was free before the long walk but may be taken by now, so the placing itself must
    // refuse to replace.
    if (ok && !PlaceNoReplace(temp, request.outPath, &error))
        ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        // Starts from an empty outcome, so a failed repair does not report records or lost sound
        // found on the way; only the error and the reference used remain.
        RepairOutcome failed;
        failed.error = error.empty() ? outName + " could not be written." : error;
        failed.referencePath = out.referencePath;
        out = failed;
        return false;
    }
    // The counts are set only once the copy is in place.
    out.videoFrames = walked.videoSamples;
    out.keyFrames = walked.keySamples;
    out.durationMs = durationMs;
    out.audioKept = audio;
    if (audio)
        out.audioFrames = static_cast<int>(
            std::count_if(items.begin(), items.end(), [](const WalkItem& i) { return i.kind == WalkItem::kAudio; }));
    if (progress)
        progress(1.0);
    return true;
}

}  // namespace repair
