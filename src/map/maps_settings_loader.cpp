// Reading the settings through the toolkit's configuration file class; the
// rules that decide between the sources are in maps_settings.cpp.

#include <cstdlib>

#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "map/maps_settings.h"
#include "map/maps_settings_reader.h"

namespace mapview {

namespace {

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// The toolkit asserts on lines a hand-edited file can hold (a group written
// twice, an entry without a name), then reads on as it should: its assert
// box must not come up at start-up either.
class NoToolkitAsserts {
public:
    NoToolkitAsserts() : old_(wxSetAssertHandler(nullptr)) {}
    ~NoToolkitAsserts() { wxSetAssertHandler(old_); }
    NoToolkitAsserts(const NoToolkitAsserts&) = delete;
    NoToolkitAsserts& operator=(const NoToolkitAsserts&) = delete;

private:
    wxAssertHandler_t old_;
};

MapsSettingSource ReadFile(const std::string& path)
{
    const wxString file = wxString::FromUTF8(path);
    if (path.empty() || !wxFileName::IsFileReadable(file))
        return {};
    // A file that cannot be opened must not bring up an error box either.
    wxLogNull quiet;
    wxFileInputStream stream(file);
    if (!stream.IsOk())
        return {};
    return ReadMapsSettingSource(stream);
}

}  // namespace

MapsSettingSource ReadMapsSettingSource(wxInputStream& stream)
{
    MapsSettingSource source;
    // A broken file must not bring up the toolkit's error box at start-up.
    wxLogNull quiet;
    NoToolkitAsserts noAsserts;
    // Read from a stream, so the configuration is never written back.
    wxFileConfig config(stream);
    // Values are taken as written: no $VARIABLE expansion.
    config.SetExpandEnvVars(false);
    wxString value;
    if (config.Read("Maps/Server", &value))
        source.server = value.utf8_string();
    if (config.Read("Maps/Key", &value))
        source.key = value.utf8_string();
    if (config.Read("Maps/Provider", &value))
        source.provider = value.utf8_string();
    if (config.Read("Maps/TileServer", &value))
        source.tileServer = value.utf8_string();
    if (config.Read("Maps/TrackBySpeed", &value))
        source.trackBySpeed = value.utf8_string();
    if (config.Read("Maps/TileStoreMB", &value))
        source.tileStoreMB = value.utf8_string();
    if (config.Read("Maps/Regions", &value))
        source.regions = value.utf8_string();
    return source;
}

MapsSettings LoadMapsSettings(const std::string& path)
{
    MapsSettingSource environment;
    environment.server = Environment("ORVANA_MAPS_SERVER");
    environment.key = Environment("ORVANA_MAPS_KEY");
    environment.provider = Environment("ORVANA_MAPS_PROVIDER");
    environment.tileServer = Environment("ORVANA_MAPS_TILE_SERVER");
    environment.trackBySpeed = Environment("ORVANA_MAPS_TRACK_BY_SPEED");
    environment.tileStoreMB = Environment("ORVANA_MAPS_TILE_STORE_MB");
    environment.regions = Environment("ORVANA_MAPS_REGIONS");
    return ResolveMapsSettings(environment, ReadFile(path));
}

}  // namespace mapview
