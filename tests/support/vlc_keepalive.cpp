// Linked into the test programs that run libVLC. When the last instance is
// released libVLC unloads its plug-ins, and allocations they made then show
// up in leak reports with frames of no module, which no suppression can
// name. One instance kept (reachable) for the whole process keeps the
// plug-ins loaded, so their frames carry the plug-in's path.

#include <vlc/vlc.h>

namespace {

libvlc_instance_t* const g_keepPluginsLoaded = [] {
    const char* const args[] = {"--ignore-config"};
    return libvlc_new(1, args);
}();

}  // namespace

libvlc_instance_t* KeptVlcInstance()
{
    return g_keepPluginsLoaded;
}
