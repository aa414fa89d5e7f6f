// The "fram" records of an index that may be cut anywhere: each container
// is walked only as far as the file holds it.

#include "repair/index_records.h"

#include <algorithm>
#include <cstring>

#include "telemetry/byte_source.h"
#include "telemetry/record_time.h"

namespace repair {
namespace {

struct Atom {
    char type[4];
    std::int64_t payload = 0;  // first byte after the header
    std::int64_t end = 0;      // as declared, possibly past the data
};

// The atoms in [from, end) whose headers the data [.., limit) holds; calls
// `found` for each until it answers true.
template <typename Found>
bool FindChild(ByteSource& source, std::int64_t from, std::int64_t end, std::int64_t limit, Found found)
{
    std::int64_t at = from;
    const std::int64_t stop = std::min(end, limit);
    while (stop - at >= 8) {
        std::uint8_t h[16];
        if (!source.Seek(at) || !source.ReadExact(h, 8))
            return false;
        std::uint64_t size = (std::uint64_t{h[0]} << 24) | (std::uint64_t{h[1]} << 16) | (std::uint64_t{h[2]} << 8) | h[3];
        std::int64_t header = 8;
        if (size == 1) {
            if (stop - at < 16 || !source.ReadExact(h + 8, 8))
                return false;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | h[i];
            header = 16;
        } else if (size == 0) {
            size = static_cast<std::uint64_t>(end - at);
        }
        if (size < static_cast<std::uint64_t>(header) || size > static_cast<std::uint64_t>(end - at))
            return false;
        Atom a;
        std::memcpy(a.type, h + 4, 4);
        a.payload = at + header;
        a.end = at + static_cast<std::int64_t>(size);
        if (found(a))
            return true;
        at = a.end;
    }
    return false;
}

}  // namespace

std::vector<GPSRecord> RecoverIndexRecords(ByteSource& source, const Diagnosis& diagnosis)
{
    std::vector<GPSRecord> records;
    const std::int64_t limit = diagnosis.fileSize;
    if (diagnosis.indexStart < 0 || limit - diagnosis.indexStart < 8)
        return records;
    // The index's own size, perhaps past the end of the data.
    std::int64_t moovEnd = -1, moovPayload = -1;
    FindChild(source, diagnosis.indexStart, INT64_MAX / 2, limit, [&](const Atom& a) {
        moovPayload = a.payload;
        moovEnd = a.end;
        return true;
    });
    if (moovEnd < 0)
        return records;
    Atom udta{}, fram{};
    bool haveUdta = FindChild(source, moovPayload, moovEnd, limit, [&](const Atom& a) {
        udta = a;
        return std::memcmp(a.type, "udta", 4) == 0;
    });
    if (!haveUdta)
        return records;
    if (!FindChild(source, udta.payload, udta.end, limit, [&](const Atom& a) {
            fram = a;
            return std::memcmp(a.type, "fram", 4) == 0;
        }))
        return records;
    const std::int64_t held = std::min(fram.end, limit) - fram.payload;
    const std::int64_t count = std::max<std::int64_t>(0, held / static_cast<std::int64_t>(sizeof(GPSRecord)));
    records.resize(static_cast<std::size_t>(count));
    if (count > 0 && (!source.Seek(fram.payload) || !source.ReadExact(records.data(), records.size() * sizeof(GPSRecord))))
        records.clear();
    return records;
}

std::vector<GPSRecord> RecordsWithin(const std::vector<GPSRecord>& records, std::int64_t durationMs)
{
    std::vector<GPSRecord> kept;
    if (records.empty())
        return kept;
    const std::int64_t base = RecordCalendarSeconds(records[0]);
    for (const GPSRecord& r : records) {
        const std::int64_t ms = (RecordCalendarSeconds(r) - base) * 1000;
        if (ms >= 0 && ms <= durationMs)
            kept.push_back(r);
    }
    return kept;
}

}  // namespace repair
