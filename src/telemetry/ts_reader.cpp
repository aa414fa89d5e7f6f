#include "telemetry/ts_reader.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "telemetry/ts_demuxer.h"

static_assert(kTsRecordOffset + sizeof(GPSRecord) == kTsTelemetryPayloadSize,
              "the record fills the telemetry payload behind its header");

bool IsTelemetryRegistration(std::uint8_t streamType, const std::uint8_t* registration, std::size_t length)
{
    static const std::uint8_t kMark[] = {'T', 'C', 'T', 'P', 0xE1};
    return streamType == kTelemetryStreamType && registration && length >= sizeof kMark &&
           std::memcmp(registration, kMark, sizeof kMark) == 0;
}

std::int32_t ReadTsGpsRecords(TsDemuxer& demuxer, const char* path, GPSRecord* buffer, std::int32_t capacity,
                              std::int32_t* duration, std::int64_t* readErrorAt)
{
    if (readErrorAt)
        *readErrorAt = -1;
    // The two lines are the reader's whole trace; callers rely on their
    // exact text (blank, carriage return and line feed included).
    std::fprintf(stderr, "Open File: \"%s\" \r\n", path ? path : "");
    if (!path || !demuxer.Open(path)) {
        std::fputs("Init Failed!\n", stderr);
        if (path && readErrorAt)
            *readErrorAt = demuxer.ReadErrorAt();
        return 0;
    }
    const std::int64_t ms = demuxer.DurationMs();
    if (ms >= 0 && duration)
        *duration = ms > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                                  : static_cast<std::int32_t>(ms);
    if (!demuxer.Prepare()) {
        (void)demuxer.LastError();
        if (readErrorAt)
            *readErrorAt = demuxer.ReadErrorAt();
        demuxer.Close();
        return 0;
    }
    // The file may have grown since the counting call: the buffer's room
    // ends the reading, never the file.
    const std::int32_t room = capacity > 0 ? capacity : 0;
    std::int32_t count = 0;
    TsAccessUnit unit;
    while ((!buffer || count < room) && count < std::numeric_limits<std::int32_t>::max() &&
           demuxer.ReadNext(&unit)) {
        if (!unit.telemetry || unit.size != kTsTelemetryPayloadSize || !unit.payload)
            continue;
        if (buffer)
            std::memcpy(&buffer[count], unit.payload + kTsRecordOffset, sizeof(GPSRecord));
        ++count;
    }
    // Asked before Close, which may forget it.
    if (readErrorAt)
        *readErrorAt = demuxer.ReadErrorAt();
    demuxer.Close();
    return count;
}
