// The transport-stream reader and its demuxer over arbitrary bytes, given
// to them as a file (a memfd): no crash, hang, or read or write out of
// bounds; the counting and reading calls agree; a kept pass answers exactly
// as a fresh one; and the count never promises more records than the file
// has packets. Run with -close_fd_mask=2: every call writes its line to
// standard error.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_check.h"
#include "telemetry/ts/demuxer_av.h"
#include "telemetry/ts_reader.h"

using fuzzing::Check;

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("ts", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (!WriteAll(fd, data, size)) {
        ::close(fd);
        return 0;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    // Settle time 0: the counting pass is kept and the reading call replays it.
    const auto kept = ts::CreateTsDemuxer(ts::TsDemuxerOptions{0});
    std::int32_t countDuration = -1;
    const std::int32_t count = ReadTsGpsRecords(*kept, path, nullptr, 0, &countDuration);
    Check(count >= 0 && static_cast<std::size_t>(count) <= size / 188);

    std::vector<GPSRecord> replayed(static_cast<std::size_t>(count) + 1);
    std::memset(replayed.data(), 0xA5, replayed.size() * sizeof(GPSRecord));
    std::int32_t readDuration = -1;
    Check(ReadTsGpsRecords(*kept, path, replayed.data(), count, &readDuration) == count);
    Check(readDuration == countDuration);
    const std::vector<std::uint8_t> canary(sizeof(GPSRecord), 0xA5);
    Check(std::memcmp(&replayed[static_cast<std::size_t>(count)], canary.data(), canary.size()) == 0);

    // The default settle time keeps nothing of a file written just now: a
    // second full pass must find the very same records.
    const auto fresh = ts::CreateTsDemuxer();
    std::vector<GPSRecord> demuxed(static_cast<std::size_t>(count));
    std::int32_t freshDuration = -1;
    Check(ReadTsGpsRecords(*fresh, path, demuxed.data(), count, &freshDuration) == count);
    Check(freshDuration == countDuration);
    Check(count == 0 || std::memcmp(replayed.data(), demuxed.data(), demuxed.size() * sizeof(GPSRecord)) == 0);

    // Less room than records: only that many.
    if (count > 1)
        Check(ReadTsGpsRecords(*kept, path, demuxed.data(), count - 1, nullptr) == count - 1);
    ::close(fd);
    return 0;
}
