#pragma once
// Where the map page loads the maps script from, and with which key.
//
// Sources, first one set wins: the environment (ORVANA_MAPS_SERVER,
// ORVANA_MAPS_KEY), the user's settings file (keys Maps/Server and Maps/Key),
// the default (the maps service's HTTPS server, no key). The key is a secret:
// nothing here logs or shows it.

#include <optional>
#include <string>

namespace mapview {

extern const char* const kDefaultMapsServer;

struct MapsSettingSource {
    std::optional<std::string> server;
    std::optional<std::string> key;
};

struct MapsSettings {
    // An http or https origin without a trailing slash.
    std::string server = kDefaultMapsServer;
    std::string key;
};

// The server as an origin ("scheme://host[:port]", scheme http or https in
// any letter case, host a name, an IPv4 address or a bracketed IPv6 address,
// port 1 to 65535; one trailing slash is dropped), lower-cased scheme; none
// for anything else (paths, queries, user names, other schemes, blanks).
std::optional<std::string> NormalizeMapsServer(const std::string& server);

// Percent-encodes every byte but the unreserved ones (letters, digits, - . _ ~).
std::string PercentEncode(const std::string& text);

// The first source that sets a value (an empty value counts as not set) wins.
// A server that is not an accepted origin gives the default server, not the
// next source: a typo should not quietly pick up an older setting.
MapsSettings ResolveMapsSettings(const MapsSettingSource& environment, const MapsSettingSource& file);

// The maps script address the page loads: server, "/maps/api/js?key=", the
// encoded key, "&sensor=false".
std::string MapsScriptAddress(const MapsSettings& settings);

// The user's settings file: $XDG_CONFIG_HOME/orvana/orvana.conf, or
// ~/.config/orvana/orvana.conf.
std::string DefaultSettingsPath();

// Reads the environment and the settings file at `path` (a missing or
// unreadable file counts as empty, silently) and resolves them.
MapsSettings LoadMapsSettings(const std::string& path = DefaultSettingsPath());

}  // namespace mapview
