#pragma once
// Finds the samples in the media data of a recording whose index is lost:
// H.264 access units stored as length-prefixed NAL units, and the audio
// frames the camera interleaves between them. The stream set-up comes from
// a healthy recording of the same camera (its avcC). No FFmpeg: the audio
// frames are told apart by a splitter the caller gives, so this part is
// fuzzed on its own. Every read is bounds-checked; nothing throws.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ByteSource;

namespace repair {

// What the slice headers are read with, from the reference's avcC.
struct VideoSetup {
    int lengthSize = 4;       // bytes of each NAL unit's length prefix
    int ppsId = 0;            // of the avcC's first picture parameter set
    int log2MaxFrameNum = 4;  // from its sequence parameter set
    bool separateColourPlane = false;
    int width = 0, height = 0;  // picture size the SPS declares (cropped)
    int macroblocks = 0;        // per picture; bounds first_mb_in_slice
    int profile = 0;
};

// Reads the avcC (AVCDecoderConfigurationRecord): false with a sentence
// when it is not one this walker can follow.
bool ParseAvcConfig(const std::uint8_t* data, std::size_t size, VideoSetup* setup, std::string* error);

// Bounds from the reference's interleave, so that damage is never walked far.
struct WalkLimits {
    // The most bytes of audio between two video samples (or before the first).
    std::int64_t maxGap = 0;
    // No video sample of this camera is larger.
    std::int64_t maxSampleSize = 64 << 20;
};

// Divides the `size` bytes at `offset` (given in `data`) into whole audio
// frames, in order. With `toEnd` false they must be whole frames exactly
// (false otherwise); with `toEnd` true they run to the end of the data, and
// the frames are those whole before it (true when there is one at least).
using FrameSplitter = std::function<bool(const std::uint8_t* data, std::int64_t offset, std::int64_t size, bool toEnd,
                                         std::vector<std::int64_t>* frames)>;

struct WalkItem {
    enum Kind {
        kVideo,    // one access unit
        kAudio,    // one audio frame
        kUnsplit,  // bytes between video samples the splitter could not divide
    };
    Kind kind = kVideo;
    std::int64_t offset = 0;
    std::int64_t size = 0;
    bool key = false;  // video: holds an IDR unit
};

enum class WalkEnd {
    kEnd,        // to the end of the data: the last sample whole
    kCut,        // a sample runs past the end of the data
    kDamage,     // something that is no sample where one must start
    kNoStart,    // no key frame where the media data starts
    kCancelled,  // the sink said stop
};

struct WalkResult {
    WalkEnd end = WalkEnd::kNoStart;
    std::int64_t stoppedAt = 0;  // the first byte not handed out
    int videoSamples = 0;
    int keySamples = 0;
};

// Walks [start, end) of `source` and hands each sample to `sink` in file
// order (false from the sink stops the walk). A video sample is handed out
// only once the next one, or the end of the data, is found after it, so
// that damage behind it does not make it into the copy. Between two
// pictures, the next one is the first place that passes the picture checks
// and before which the splitter divides the bytes into whole frames; where
// no place lets it, the first that passes the checks, with the bytes
// undivided. `splitter` may be empty (a recording without sound). At most
// `maxVideo` video samples are handed out (-1: all).
WalkResult WalkMedia(ByteSource& source, std::int64_t start, std::int64_t end, const VideoSetup& setup,
                     const WalkLimits& limits, const FrameSplitter& splitter,
                     const std::function<bool(const WalkItem&)>& sink, int maxVideo = -1);

// Exp-Golomb and fixed-width reads over RBSP bytes (emulation prevention
// already removed). A read past the end fails and keeps failing.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Bits(int n, std::uint32_t* value);
    bool Ue(std::uint32_t* value);
    bool Se(std::int32_t* value);
    bool Skip(std::size_t n);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t bit_ = 0;
};

// The RBSP of up to `limit` bytes of a NAL unit (header byte excluded):
// emulation prevention bytes (00 00 03) removed.
std::vector<std::uint8_t> Unescape(const std::uint8_t* data, std::size_t size, std::size_t limit);

}  // namespace repair
