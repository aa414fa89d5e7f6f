// The viewer's demuxer: the module beside the executable, loaded on first
// use and never unloaded (demuxer_module.h).

#include "platform/platform.h"
#include "telemetry/ts/demuxer_module.h"

namespace ts {
namespace {

const DemuxerModule* Module()
{
    using Entry = const DemuxerModule* (*)();
    static const DemuxerModule* const module = [] {
        auto entry = reinterpret_cast<Entry>(
            platform::LoadModuleEntry(kDemuxerModuleFile, kDemuxerModuleEntry, "no transport-stream telemetry"));
        return entry ? entry() : nullptr;
    }();
    return module;
}

}  // namespace

std::unique_ptr<TsDemuxer> CreateTsDemuxer(const TsDemuxerOptions& options)
{
    const DemuxerModule* module = Module();
    return module ? module->create(options) : nullptr;
}

std::uint64_t TsDemuxerFullPasses()
{
    const DemuxerModule* module = Module();
    return module ? module->fullPasses() : 0;
}

}  // namespace ts
