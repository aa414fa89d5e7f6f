#pragma once
// Which map the map page shows, where it loads from, and with which key.
//
// Two pages: the Google Maps page (needs a key) and the OpenStreetMap page
// (Leaflet and a tile server, no key). Sources, first one set wins: the
// environment (ORVANA_MAPS_SERVER, ORVANA_MAPS_KEY, ORVANA_MAPS_PROVIDER,
// ORVANA_MAPS_TILE_SERVER, ORVANA_MAPS_TILE_STORE_MB, ORVANA_MAPS_REGIONS),
// the user's settings file (keys Maps/Server, Maps/Key, Maps/Provider,
// Maps/TileServer, Maps/TileStoreMB, Maps/Regions), the defaults. The key is a
// secret: nothing here logs or shows it.

#include <optional>
#include <string>
#include <vector>

namespace mapview {

extern const char* const kDefaultMapsServer;
// The OpenStreetMap standard tile layer.
extern const char* const kDefaultTileServer;

enum class MapProvider { Google, OpenStreetMap };

struct MapsSettingSource {
    std::optional<std::string> server = std::nullopt;
    std::optional<std::string> key = std::nullopt;
    std::optional<std::string> provider = std::nullopt;
    std::optional<std::string> tileServer = std::nullopt;
    std::optional<std::string> trackBySpeed = std::nullopt;
    std::optional<std::string> tileStoreMB = std::nullopt;
    std::optional<std::string> regions = std::nullopt;
};

// The tile store's size limit unless set, in MiB.
constexpr long long kDefaultTileStoreMB = 500;

struct MapsSettings {
    // An http or https origin without a trailing slash.
    std::string server = kDefaultMapsServer;
    std::string key;
    MapProvider provider = MapProvider::OpenStreetMap;
    // A tile address template with {z}, {x} and {y}.
    std::string tileServer = kDefaultTileServer;
    // Whether the drive's track on the map is coloured by speed.
    bool trackBySpeed = true;
    // The tile store's limit in MiB; 0 keeps no store.
    long long tileStoreMB = kDefaultTileStoreMB;
    // Region files (MBTiles) the map's tiles come from first, in order.
    std::vector<std::string> regions;
};

// A store size in MiB: decimal digits only (blanks around them allowed),
// 0 to 1048576 (1 TiB); none for anything else.
std::optional<long long> ParseTileStoreMB(const std::string& text);

// Region paths separated by ':', empty ones left out.
std::vector<std::string> SplitRegions(const std::string& text);

// The tile store's file: $XDG_CACHE_HOME/orvana/tiles.mbtiles, or
// ~/.cache/orvana/tiles.mbtiles.
std::string TileStorePath();

// The server as an origin ("scheme://host[:port]", scheme http or https in
// any letter case, host a name, an IPv4 address or a bracketed IPv6 address,
// port 1 to 65535; one trailing slash is dropped), lower-cased scheme; none
// for anything else (paths, queries, user names, other schemes, blanks).
std::optional<std::string> NormalizeMapsServer(const std::string& server);

// "google" or "osm" (any letter case); none for anything else.
std::optional<MapProvider> ParseMapProvider(const std::string& text);

// A tile address template: an http or https address (scheme, then an
// authority as NormalizeMapsServer accepts it, then a path) that holds
// {z}, {x} and {y}; {s} (a sub-domain, also in the host) and {r} are the
// only other placeholders. No blanks, quotes, angle brackets, backslashes
// or other characters that have no place in an address. Returned as given
// but for a lower-cased scheme; none for anything else.
std::optional<std::string> NormalizeTileServer(const std::string& text);

// "true", "yes", "on", "1" and "false", "no", "off", "0" (any letter case);
// none for anything else.
std::optional<bool> ParseSwitch(const std::string& text);

// Percent-encodes every byte but the unreserved ones (letters, digits, - . _ ~).
std::string PercentEncode(const std::string& text);

// The first source that sets a value (an empty value counts as not set) wins.
// A server, provider or tile server that is not accepted gives the default,
// not the next source: a typo should not quietly pick up an older setting.
// The default provider is Google when a key is set, OpenStreetMap otherwise.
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
