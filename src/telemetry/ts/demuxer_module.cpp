// The entry of the demuxer module (demuxer_module.h).

#include "telemetry/ts/demuxer_module.h"

namespace {

std::unique_ptr<TsDemuxer> Create(const ts::TsDemuxerOptions& options)
{
    return ts::CreateTsDemuxer(options);
}

const ts::DemuxerModule kModule{Create, ts::TsDemuxerFullPasses};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ts::DemuxerModule* orvana_ts_demuxer_module()
{
    return &kModule;
}
