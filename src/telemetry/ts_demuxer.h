#pragma once
// The MPEG-2 transport stream demuxer that the telemetry reader runs on. The
// reader knows only these six operations, so the demuxer underneath
// (src/telemetry/ts/demuxer_av.*) can change freely.

#include <atomic>
#include <cstddef>
#include <cstdint>

// One access unit as the demuxer delivers it. The payload belongs to the
// demuxer and stays valid until the next ReadNext or Close.
struct TsAccessUnit {
    int stream = -1;         // the demuxer's index of the elementary stream
    bool telemetry = false;  // the unit belongs to the GPS telemetry stream
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
    std::int64_t ptsMs = -1;  // -1 when the unit carries no presentation time
};

class TsDemuxer {
public:
    virtual ~TsDemuxer() = default;

    // Opens a recording and reads its stream information; false when the
    // file is not a usable transport stream. Closes what was open before.
    virtual bool Open(const char* path) = 0;
    // The recording's duration in milliseconds, -1 when it cannot be told.
    virtual std::int64_t DurationMs() const = 0;
    // Sets up sequential reading from the start of the recording.
    virtual bool Prepare() = 0;
    // The next access unit in file order; false at the end or on an error.
    virtual bool ReadNext(TsAccessUnit* unit) = 0;
    virtual void Close() = 0;
    // A code for the last failure, for diagnostics only.
    virtual int LastError() const = 0;
    // The offset of the first byte of the file a read failed at since the
    // last Open began; -1 when none did. A failed Open or a ReadNext that
    // answers false after such a failure is no end of the recording.
    virtual std::int64_t ReadErrorAt() const { return -1; }
    // A flag another thread may set to stop a pass: ReadNext then soon
    // answers false, as at the end. A demuxer that cannot stop early keeps
    // to the end.
    virtual void SetCancel(const std::atomic<bool>* cancel) { (void)cancel; }
};

// The telemetry stream's mark in the program map: stream_type 0x06 (private
// data in PES packets) and, in its ES_info loop, a registration descriptor
// whose format identifier "TCTP" is followed by the byte 0xE1.
constexpr std::uint8_t kTelemetryStreamType = 0x06;
constexpr std::uint8_t kRegistrationDescriptorTag = 0x05;

// `registration` and `length`: the descriptor's bytes after its tag and
// length fields. Further bytes after 0xE1 do not matter.
bool IsTelemetryRegistration(std::uint8_t streamType, const std::uint8_t* registration, std::size_t length);
