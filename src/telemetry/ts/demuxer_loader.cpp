// The viewer's demuxer: the module beside the executable, loaded on first
// use and never unloaded (demuxer_module.h).

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "telemetry/ts/demuxer_module.h"

namespace ts {
namespace {

const DemuxerModule* Module()
{
    static const DemuxerModule* const module = []() -> const DemuxerModule* {
        const std::string path = platform::FolderOf(platform::ExecutablePath(nullptr)) + platform::kPathSeparator +
                                 kDemuxerModuleFile;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            std::fprintf(stderr, "orvana: no transport-stream telemetry: %s\n", why ? why : path.c_str());
            return nullptr;
        }
        using Entry = const DemuxerModule* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, kDemuxerModuleEntry));
        if (!entry) {
            std::fprintf(stderr, "orvana: no transport-stream telemetry: %s has no %s\n", path.c_str(),
                         kDemuxerModuleEntry);
            return nullptr;
        }
        return entry();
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
