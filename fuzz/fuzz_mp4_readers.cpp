// Both MP4 walkers over arbitrary bytes: no crash, no read or write out of
// bounds, results inside the file, and the two ReadFramRecords calls agree.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_check.h"
#include "telemetry/byte_source.h"
#include "telemetry/mp4_reader.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto fileSize = static_cast<std::int64_t>(size);

    MemoryByteSource locating(data, size);
    const std::int64_t at = LocateGPSText(locating);
    Check(at == -1 || (at >= 0 && at <= fileSize));

    MemoryByteSource counting(data, size);
    const std::int32_t count = ReadFramRecords(counting, nullptr, 0);
    // The count never promises more records than the file holds.
    Check(count >= -1 && static_cast<std::int64_t>(count) <= fileSize / static_cast<std::int64_t>(sizeof(GPSRecord)));
    if (count <= 0)
        return 0;

    // Exactly the room the counting call asked for, as the engine allocates.
    std::vector<GPSRecord> records(static_cast<std::size_t>(count));
    MemoryByteSource reading(data, size);
    Check(ReadFramRecords(reading, records.data(), count) == count);

    // Less room than records: only that many are read.
    MemoryByteSource shortRoom(data, size);
    Check(ReadFramRecords(shortRoom, records.data(), count - 1) == count - 1);
    return 0;
}
