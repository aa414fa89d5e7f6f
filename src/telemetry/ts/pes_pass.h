#pragma once
// The PES packets of one PID, gathered from the transport packets of the
// whole file in file order. Packets of other PIDs are only stepped over:
// their payloads are neither copied nor parsed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "telemetry/positioned_source.h"
#include "telemetry/ts/packets.h"

namespace ts {

struct TsPes {
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
    std::int64_t pts = -1;  // 90 kHz; -1 when the PES has none
};

class TsPesPass {
public:
    bool Start(const PositionedSource* source, const TsLayout& layout, std::int64_t end, int pid);
    // The next whole PES of the PID; its payload stays valid until the next
    // call. False at the end of the file or on a read error (Failed()). A PES that is
    // cut short, loses a packet or has a broken header is left out.
    bool Next(TsPes* pes);
    bool Failed() const { return reader_.Failed(); }
    std::int64_t ReadErrorAt() const { return reader_.ReadErrorAt(); }
    void SetCancel(const std::atomic<bool>* cancel) { reader_.SetCancel(cancel); }

private:
    bool Bounded() const { return expected_ > 0; }
    void Begin(const std::uint8_t* data, int length);
    void Append(const std::uint8_t* data, int length);
    void Drop();
    // Moves the gathered PES aside and parses its header.
    bool Finish(TsPes* pes);

    TsPacketReader reader_;
    int pid_ = -1;
    int lastCc_ = -1;
    std::uint64_t resyncs_ = 0;
    bool gathering_ = false;
    std::size_t expected_ = 0;        // whole size from the PES header; 0 while unknown or open-ended
    std::vector<std::uint8_t> pes_;   // being gathered, header included
    std::vector<std::uint8_t> done_;  // delivered last
};

}  // namespace ts
