#pragma once
// What the map targets expect of accepted addresses and of resolved
// settings, whichever way the values came in.

#include <cstring>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "map/maps_settings.h"

namespace fuzzing {

inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}
inline bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }
inline bool Contains(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// "http://" or "https://", then a host and port's characters only.
inline bool IsOriginText(const std::string& text)
{
    std::size_t start = 0;
    if (StartsWith(text, "http://"))
        start = 7;
    else if (StartsWith(text, "https://"))
        start = 8;
    else
        return false;
    if (start == text.size())
        return false;
    for (std::size_t i = start; i < text.size(); ++i)
        if (!IsLetter(text[i]) && !IsDigit(text[i]) && !Contains("-.:[]", text[i]))
            return false;
    return true;
}

// "http://" or "https://", {z}, {x} and {y}; address characters and the
// five placeholders, nothing else: no blank, double quote, angle bracket,
// backslash, control or non-ASCII byte.
inline bool IsTemplateText(const std::string& text)
{
    if (!StartsWith(text, "http://") && !StartsWith(text, "https://"))
        return false;
    if (!Contains(text, "{z}") || !Contains(text, "{x}") || !Contains(text, "{y}"))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            if (i + 2 >= text.size() || !Contains("zxysr", text[i + 1]) || text[i + 2] != '}')
                return false;
            i += 2;
        } else if (!IsLetter(c) && !IsDigit(c) && !Contains("-._~:/?#[]@!$&'()*+,;=%", c)) {
            return false;
        }
    }
    return true;
}

// Nothing that could end a quoted attribute or the element, no blank.
inline bool FitsInAttribute(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || Contains("\"'<>\\", c))
            return false;
    }
    return true;
}

inline bool IsSet(const std::optional<std::string>& value) { return value && !value->empty(); }

// `settings` resolved from `source` alone (the other source empty).
inline void CheckResolved(const mapview::MapsSettingSource& source, const mapview::MapsSettings& settings)
{
    const auto server = mapview::NormalizeMapsServer(settings.server);
    Check(server && *server == settings.server && IsOriginText(*server));
    Check(mapview::NormalizeMapsServer(*server) == server);
    if (IsSet(source.server) && mapview::NormalizeMapsServer(*source.server))
        Check(settings.server == *mapview::NormalizeMapsServer(*source.server));
    else
        Check(settings.server == mapview::kDefaultMapsServer);

    const auto tiles = mapview::NormalizeTileServer(settings.tileServer);
    Check(tiles && *tiles == settings.tileServer && IsTemplateText(*tiles));
    Check(mapview::NormalizeTileServer(*tiles) == tiles);
    if (IsSet(source.tileServer) && mapview::NormalizeTileServer(*source.tileServer))
        Check(settings.tileServer == *mapview::NormalizeTileServer(*source.tileServer));
    else
        Check(settings.tileServer == mapview::kDefaultTileServer);

    Check(settings.key == source.key.value_or(""));
    if (IsSet(source.provider) && mapview::ParseMapProvider(*source.provider))
        Check(settings.provider == *mapview::ParseMapProvider(*source.provider));
    else
        Check((settings.provider == mapview::MapProvider::Google) == !settings.key.empty());

    const std::string address = mapview::MapsScriptAddress(settings);
    Check(FitsInAttribute(address));
    Check(address == settings.server + "/maps/api/js?key=" + mapview::PercentEncode(settings.key) + "&sensor=false");
}

}  // namespace fuzzing
