#include "app/player_settings.h"

#include <cstdlib>
#include <optional>

#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "map/maps_settings.h"

namespace player {

namespace {

std::optional<std::string> ReadFileSetting(const std::string& path)
{
    const wxString file = wxString::FromUTF8(path);
    if (path.empty() || !wxFileName::IsFileReadable(file))
        return std::nullopt;
    // A broken or unreadable file must not bring up the toolkit's error box
    // nor its assert box (a group written twice) at start-up.
    wxLogNull quiet;
    const wxAssertHandler_t asserts = wxSetAssertHandler(nullptr);
    std::optional<std::string> unit;
    {
        wxFileInputStream stream(file);
        if (stream.IsOk()) {
            // Read from a stream, so the configuration is never written back.
            wxFileConfig config(stream);
            config.SetExpandEnvVars(false);
            wxString value;
            if (config.Read("Player/SpeedUnit", &value))
                unit = value.utf8_string();
        }
    }
    wxSetAssertHandler(asserts);
    return unit;
}

}  // namespace

SpeedUnit LoadSpeedUnit(const std::string& path)
{
    std::optional<std::string> environment;
    if (const char* value = std::getenv("ORVANA_SPEED_UNIT"))
        environment = value;
    return ResolveSpeedUnit(environment, ReadFileSetting(path));
}

SpeedUnit LoadSpeedUnit()
{
    return LoadSpeedUnit(mapview::DefaultSettingsPath());
}

}  // namespace player
