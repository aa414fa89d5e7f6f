/*
 * Turns the raw texts of the map settings into checked values, and builds the script address and
 * the per-user file paths. ResolveMapsSettings starts from the defaults, picks one text for each
 * value from the two sources and hands most of them to a parser that answers none for text it does
 * not accept; the default then stays. The key is taken unchecked and is encoded later, when
 * MapsScriptAddress puts it in an address. The functions share no changing state, so they can be
 * called in any order.
 */
#include "map/maps_settings.h"

#include <cstdlib>

namespace mapview {

// Both constants are visible to other files because the header declares them extern; a const at
// namespace scope is otherwise local to its file.
const char* const kDefaultMapsServer = "https://maps.googleapis.com";
const char* const kDefaultTileServer = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

namespace {

// Plain range tests do not depend on the C locale and also hold for negative char values, which
// the standard isalpha family must not be given.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A test of characters, not of name structure. It is what keeps user names, paths, queries and
// blanks out of an origin, since '@', '/', '?' and ' ' all fail here.
bool IsHostName(const std::string& host)
{
    if (host.empty())
        return false;
    for (char c : host)
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.')
            return false;
    return true;
}

bool IsBracketedIpv6(const std::string& host)
{
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    for (std::size_t i = 1; i + 1 < host.size(); ++i)
        if (!IsHexDigit(host[i]) && host[i] != ':' && host[i] != '.')
            return false;
    return true;
}

bool IsPort(const std::string& port)
{
    // The limit of five digits comes before the sum, so the value stays at or below 99999 and
    // cannot overflow. Leading zeros pass: "00080" counts as 80.
    if (port.empty() || port.size() > 5)
        return false;
    long value = 0;
    for (char c : port) {
        if (!IsDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Returns a reference to one of its arguments, so both must outlive the result. The second is
// returned even when it is unset or empty, which is why callers test the result again.
const std::optional<std::string>& FirstSet(const std::optional<std::string>& first,
                                           const std::optional<std::string>& second)
{
    return first && !first->empty() ? first : second;
}

// Characters a tile address may hold outside its placeholders: the
// unreserved and reserved characters of an address, and '%'.
bool IsAddressCharacter(char c)
{
    if (IsAsciiLetter(c) || IsDigit(c))
        return true;
    // Made a std::string so that the loop ends before the literal's terminating zero; a zero byte
    // in an address is thus refused. Braces are absent, so a stray '}' is refused too.
    for (const char allowed : std::string("-._~:/?#[]@!$&'()*+,;=%"))
        if (c == allowed)
            return true;
    return false;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// An XDG base folder: the variable's value, else HOME's `fallback`.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* xdg = std::getenv(variable);
    // Relative values are to be ignored by the XDG rules.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallback;
}

}  // namespace

std::optional<MapProvider> ParseMapProvider(const std::string& text)
{
    const std::string name = Lower(text);
    if (name == "google")
        return MapProvider::Google;
    if (name == "osm")
        return MapProvider::OpenStreetMap;
    return std::nullopt;
}

std::optional<std::string> NormalizeTileServer(const std::string& text)
{
    const auto separator = text.find("://");
    if (separator == std::string::npos)
        return std::nullopt;
    // Starts after "://", whose own slashes would otherwise be taken for the start of the path.
    const auto pathStart = text.find('/', separator + 3);
    if (pathStart == std::string::npos)
        return std::nullopt;
    // The host may carry the sub-domain placeholder; any letter stands in
    // for it when the authority is checked.
    std::string authority = text.substr(0, pathStart);
    for (auto at = authority.find("{s}"); at != std::string::npos; at = authority.find("{s}"))
        authority.replace(at, 3, "a");
    // Checks scheme, host and port in one go. A placeholder other than {s} in the host fails here,
    // as braces are no host characters.
    const auto origin = NormalizeMapsServer(authority);
    if (!origin)
        return std::nullopt;

    const std::string rest = text.substr(pathStart);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '{') {
            const auto close = rest.find('}', i);
            if (close == std::string::npos)
                return std::nullopt;
            const std::string name = rest.substr(i + 1, close - i - 1);
            if (name != "z" && name != "x" && name != "y" && name != "s" && name != "r")
                return std::nullopt;
            // Continues at the closing brace; the loop's own step then moves past it.
            i = close;
        } else if (!IsAddressCharacter(rest[i])) {
            return std::nullopt;
        }
    }
    if (!Contains(rest, "{z}") || !Contains(rest, "{x}") || !Contains(rest, "{y}"))
        return std::nullopt;
    return Lower(text.substr(0, separator)) + text.substr(separator);
}

std::optional<std::string> NormalizeMapsServer(const std::string& server)
{
    const auto separator = server.find("://");
    if (separator == std::string::npos)
        return std::nullopt;
    const std::string scheme = Lower(server.substr(0, separator));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    std::string authority = server.substr(separator + 3);
    // Drops a single slash. With "host//" one is left over, and the host check refuses it.
    if (!authority.empty() && authority.back() == '/')
        authority.pop_back();

    std::string host = authority;
    std::string port;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon starts a port only after the closing bracket. In "[::1]:8080" the bracket is at 4
    // and the last colon at 5, so the port is "8080"; in "[::1]" the last colon is at 2 and
    // belongs to the address.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (!IsPort(port))
            return std::nullopt;
    }
    if (!IsHostName(host) && !IsBracketedIpv6(host))
        return std::nullopt;
    return scheme + "://" + authority;
}

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // Where char is signed, bytes from 0x80 up are negative and would index outside kHex.
            // As unsigned, 0xC3 gives "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

MapsSettings ResolveMapsSettings(const MapsSettingSource& environment, const MapsSettingSource& file)
{
    MapsSettings settings;
    const std::optional<std::string>& server = FirstSet(environment.server, file.server);
    if (server && !server->empty()) {
        if (const auto origin = NormalizeMapsServer(*server))
            settings.server = *origin;
    }
    const std::optional<std::string>& key = FirstSet(environment.key, file.key);
    if (key)
        settings.key = *key;
    // Needs the key settled above and must come before the provider is read: an accepted provider
    // replaces this choice, even Google without a key, while a refused one leaves it.
    settings.provider = settings.key.empty() ? MapProvider::OpenStreetMap : MapProvider::Google;
    const std::optional<std::string>& provider = FirstSet(environment.provider, file.provider);
    if (provider && !provider->empty()) {
        if (const auto chosen = ParseMapProvider(*provider))
            settings.provider = *chosen;
    }
    const std::optional<std::string>& tiles = FirstSet(environment.tileServer, file.tileServer);
    if (tiles && !tiles->empty()) {
        if (const auto accepted = NormalizeTileServer(*tiles))
            settings.tileServer = *accepted;
    }
    const std::optional<std::string>& bySpeed = FirstSet(environment.trackBySpeed, file.trackBySpeed);
    if (bySpeed && !bySpeed->empty()) {
        if (const auto on = ParseSwitch(*bySpeed))
            settings.trackBySpeed = *on;
    }
    const std::optional<std::string>& storeMB = FirstSet(environment.tileStoreMB, file.tileStoreMB);
    if (storeMB && !storeMB->empty()) {
        if (const auto mb = ParseTileStoreMB(*storeMB))
            settings.tileStoreMB = *mb;
    }
    const std::optional<std::string>& regions = FirstSet(environment.regions, file.regions);
    if (regions)
        settings.regions = SplitRegions(*regions);
    return settings;
}

std::optional<long long> ParseTileStoreMB(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    const std::string digits = text.substr(first, last - first + 1);
    // 1048576 has seven digits, so nothing valid is lost except numbers padded with zeros beyond
    // that, and the sum below cannot overflow.
    if (digits.size() > 7)
        return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 1048576)
        return std::nullopt;
    return value;
}

// For "/a::/b" the ends found are 2, 3 and 6: "/a" is stored, the empty piece at 3 is skipped,
// "/b" is stored, and start becomes 7, past the size of 6. A path that itself holds a ':' cannot
// be given.
std::vector<std::string> SplitRegions(const std::string& text)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::string TileStorePath()
{
    return XdgFolder("XDG_CACHE_HOME", "/.cache") + "/orvana/tiles.mbtiles";
}

// Blanks are not trimmed, unlike in ParseTileStoreMB: " on" gives none.
std::optional<bool> ParseSwitch(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const char* on : {"true", "yes", "on", "1"})
        if (lower == on)
            return true;
    for (const char* off : {"false", "no", "off", "0"})
        if (lower == off)
            return false;
    return std::nullopt;
}

std::string MapsScriptAddress(const MapsSettings& settings)
{
    // The stored server is normally already an origin; whatever was put in
    // by hand still cannot leave the attribute it is written into.
    const std::string server = NormalizeMapsServer(settings.server).value_or(kDefaultMapsServer);
    // Encoding keeps the key inside its parameter: "a&b" becomes "a%26b". The result contains the
    // key, so it must be kept out of logs as well.
    return server + "/maps/api/js?key=" + PercentEncode(settings.key) + "&sensor=false";
}

std::string DefaultSettingsPath()
{
    return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/orvana/orvana.conf";
}

}  // namespace mapview
