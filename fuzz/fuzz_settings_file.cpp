// The user's settings file over arbitrary bytes, read from memory as the
// loader reads the file, then resolved without an environment. No crash, no
// message and no toolkit assertion (the key is a secret and a broken file
// shows nothing), and
// whatever the file says, the server and the tile server are accepted
// addresses that normalizing leaves as they are, and the maps script
// address cannot leave the attribute it is written into.

#include <cstdint>
#include <cstdlib>

#include <wx/log.h>
#include <wx/mstream.h>

#include "fuzz_check.h"
#include "fuzz_toolkit.h"
#include "map_checks.h"
#include "map/maps_settings_reader.h"

using fuzzing::Check;

namespace {

// Counts what reaches the log target, and drops it.
class CountingLog : public wxLog {
public:
    int records = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++records; }
};

CountingLog* counting = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::StartQuietToolkit();
    fuzzing::FailOnToolkitAsserts();
    counting = new CountingLog;
    delete wxLog::SetActiveTarget(counting);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wxMemoryInputStream stream(data, size);
    const mapview::MapsSettingSource file = mapview::ReadMapsSettingSource(stream);
    wxLog::FlushActive();
    Check(counting->records == 0);

    fuzzing::CheckResolved(file, mapview::ResolveMapsSettings({}, file));
    return 0;
}
