// The repair's walk of lost-index media data, the avcC reading and the
// diagnosis over arbitrary bytes: no crash, no read out of bounds, bounded
// work, and every piece handed out inside the data and in file order.
//
// Input: a flags byte (bits 0-1 the NAL length size 1, 2, 4, 4; bit 2 a
// separate colour plane), log2_max_frame_num - 4 (mod 13), the PPS id, the
// largest gap between pictures in units of 8 bytes, then the media data.
// Audio frames for the splitter start with 0xFF and their size.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "repair/diagnose.h"
#include "repair/index_records.h"
#include "repair/mdat_walker.h"
#include "telemetry/byte_source.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto fileSize = static_cast<std::int64_t>(size);

    // The diagnosis of the whole input as a file.
    MemoryByteSource file(data, size);
    const repair::Diagnosis d = repair::Diagnose(file);
    Check(d.fileSize == fileSize);
    Check(d.mediaStart >= 0 && d.mediaStart <= d.mediaEnd && d.mediaEnd <= fileSize);
    Check(d.indexStart >= -1 && d.indexStart < fileSize);
    Check(d.damage != repair::Damage::kNone || (d.indexStart >= 0 && d.mediaEnd > 0));
    const std::vector<GPSRecord> records = repair::RecoverIndexRecords(file, d);
    Check(static_cast<std::int64_t>(records.size()) <= fileSize / static_cast<std::int64_t>(sizeof(GPSRecord)));

    if (size < 4)
        return 0;
    repair::VideoSetup setup;
    repair::ParseAvcConfig(data + 4, size - 4, &setup, nullptr);
    static const int kLengths[] = {1, 2, 4, 4};
    setup.lengthSize = kLengths[data[0] & 3];
    setup.separateColourPlane = (data[0] & 4) != 0;
    setup.log2MaxFrameNum = 4 + data[1] % 13;
    setup.ppsId = data[2];
    setup.macroblocks = 300;
    repair::WalkLimits limits;
    limits.maxGap = 8 * static_cast<std::int64_t>(data[3]);
    limits.maxSampleSize = 1 << 16;

    const std::int64_t start = 4;
    MemoryByteSource media(data, size);
    const repair::FrameSplitter splitter = [&](const std::uint8_t* bytes, std::int64_t offset, std::int64_t size,
                                               bool toEnd, std::vector<std::int64_t>* frames) {
        Check(offset >= start && size > 0 && offset + size <= fileSize && size <= limits.maxGap);
        Check(std::memcmp(bytes, data + offset, static_cast<std::size_t>(size)) == 0);
        frames->clear();
        for (std::int64_t at = offset; at < offset + size;) {
            const auto i = static_cast<std::size_t>(at);
            if (offset + size - at < 2 || data[i] != 0xFF || data[i + 1] < 2 || data[i + 1] > offset + size - at)
                return toEnd && !frames->empty();
            frames->push_back(data[i + 1]);
            at += data[i + 1];
        }
        return true;
    };
    std::int64_t last = start;
    int video = 0;
    const repair::WalkResult r = repair::WalkMedia(media, start, fileSize, setup, limits, splitter,
                                                   [&](const repair::WalkItem& item) {
                                                       Check(item.offset >= last && item.size > 0);
                                                       Check(item.offset + item.size <= fileSize);
                                                       last = item.offset + item.size;
                                                       video += item.kind == repair::WalkItem::kVideo;
                                                       return true;
                                                   });
    Check(r.videoSamples == video && r.keySamples <= video);
    Check(r.stoppedAt >= start && r.stoppedAt <= fileSize);
    Check(r.end != repair::WalkEnd::kCancelled);
    return 0;
}
