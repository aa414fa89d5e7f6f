// The user's settings file over arbitrary bytes, read from memory as the
// loader reads the file, then resolved without an environment. No crash, no
// message (the key is a secret and a broken file shows nothing), and
// whatever the file says, the server and the tile server are accepted
// addresses that normalizing leaves as they are, and the maps script
// address cannot leave the attribute it is written into.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/log.h>
#include <wx/mstream.h>

#include "fuzz_check.h"
#include "fuzz_toolkit.h"
#include "map/maps_settings.h"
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

bool FitsInAttribute(const std::string& address)
{
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return false;
    }
    return true;
}

// The value the file set, if it counts as set.
bool IsSet(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::StartQuietToolkit();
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

    const mapview::MapsSettings settings = mapview::ResolveMapsSettings({}, file);

    const auto server = mapview::NormalizeMapsServer(settings.server);
    Check(server && *server == settings.server);
    Check(mapview::NormalizeMapsServer(*server) == server);
    if (IsSet(file.server) && mapview::NormalizeMapsServer(*file.server))
        Check(settings.server == *mapview::NormalizeMapsServer(*file.server));
    else
        Check(settings.server == mapview::kDefaultMapsServer);

    const auto tiles = mapview::NormalizeTileServer(settings.tileServer);
    Check(tiles && *tiles == settings.tileServer);
    Check(mapview::NormalizeTileServer(*tiles) == tiles);

    Check(settings.key == file.key.value_or(""));
    if (!IsSet(file.provider) || !mapview::ParseMapProvider(*file.provider))
        Check((settings.provider == mapview::MapProvider::Google) == !settings.key.empty());

    const std::string address = mapview::MapsScriptAddress(settings);
    Check(FitsInAttribute(address));
    Check(address == settings.server + "/maps/api/js?key=" + mapview::PercentEncode(settings.key) + "&sensor=false");
    return 0;
}
