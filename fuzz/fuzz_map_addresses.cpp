// The maps settings' values and the pages built from them, over arbitrary
// text: the normalizers, the provider's name, the key's encoding, the
// script strings, and both pages with the values resolved and with them put
// in by hand. Accepted values hold only what their rules allow and are left
// as they are when normalized again; outside text in a page stays in its
// string or attribute, so the page has the elements, lines and quotes of
// the page built from the defaults.
//
// Input: one byte of flags (bit 0: the values come from the environment,
// not the file), int32 zoom, two doubles for the centre, then the server,
// the key, the provider, the tile server and the program folder, each
// ended by a 0 byte (a missing one is not set). Short inputs are padded
// with zeros.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "map_checks.h"
#include "map/maps_settings.h"
#include "map/page_builder.h"
#include "map/script_builder.h"
#include "map/script_text.h"

using fuzzing::Check;
using fuzzing::IsDigit;
using fuzzing::IsLetter;
using fuzzing::IsOriginText;
using fuzzing::IsTemplateText;

namespace {

constexpr std::size_t kHeaderSize = 21;
constexpr std::size_t kFieldCount = 5;

bool IsUnreserved(char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
bool IsHex(char c) { return IsUpperHex(c) || (c >= 'a' && c <= 'f'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Quotes that end or start a string: not after an odd run of backslashes.
std::size_t CountUnescaped(const std::string& text, char quote)
{
    std::size_t count = 0;
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == quote && backslashes % 2 == 0)
            ++count;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return count;
}

// The same text but for the letter case of the scheme before "://".
bool SameButScheme(const std::string& given, const std::string& out)
{
    const auto separator = given.find("://");
    return separator != std::string::npos && given.size() == out.size() &&
           Lower(given.substr(0, separator)) == out.substr(0, separator) &&
           given.compare(separator, std::string::npos, out, separator, std::string::npos) == 0;
}

void CheckPercentEncode(const std::string& text)
{
    const std::string out = mapview::PercentEncode(text);
    std::string back;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '%') {
            Check(i + 2 < out.size() && IsUpperHex(out[i + 1]) && IsUpperHex(out[i + 2]));
            const char byte = static_cast<char>(HexValue(out[i + 1]) * 16 + HexValue(out[i + 2]));
            // Only what has to be encoded is.
            Check(!IsUnreserved(byte));
            back += byte;
            i += 2;
        } else {
            Check(IsUnreserved(out[i]));
            back += out[i];
        }
    }
    Check(back == text);
}

void CheckServer(const std::string& text)
{
    const auto out = mapview::NormalizeMapsServer(text);
    if (!out)
        return;
    Check(mapview::NormalizeMapsServer(*out) == out);
    Check(IsOriginText(*out));
    // As given but for the scheme's case and one trailing slash.
    Check(SameButScheme(text, *out) || SameButScheme(text, *out + "/"));
    // An accepted origin with a path of placeholders is an accepted template.
    const std::string tiles = *out + "/{z}/{x}/{y}.png";
    Check(mapview::NormalizeTileServer(tiles) == tiles);
}

void CheckTileServer(const std::string& text)
{
    const auto out = mapview::NormalizeTileServer(text);
    if (!out)
        return;
    Check(mapview::NormalizeTileServer(*out) == out);
    Check(SameButScheme(text, *out));
    Check(IsTemplateText(*out));
}

void CheckProvider(const std::string& text)
{
    const auto provider = mapview::ParseMapProvider(text);
    const std::string name = Lower(text);
    if (name == "google")
        Check(provider == mapview::MapProvider::Google);
    else if (name == "osm")
        Check(provider == mapview::MapProvider::OpenStreetMap);
    else
        Check(!provider);
}

// The inside of a script string as the engine reads it back; none if it
// holds what must not stand there raw or an escape the escaper never writes.
std::optional<std::string> DecodeScriptString(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '<' || c == '\'' || c == '"')
            return std::nullopt;
        if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
            return std::nullopt;
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case '\'': out += '\''; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
                return std::nullopt;
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            break;
        case 'u':
            if (text.compare(i, 5, "u2028") == 0)
                out += "\xE2\x80\xA8";
            else if (text.compare(i, 5, "u2029") == 0)
                out += "\xE2\x80\xA9";
            else
                return std::nullopt;
            i += 4;
            break;
        default: return std::nullopt;
        }
    }
    return out;
}

// The single-quoted literal that follows `start` in the page (found once),
// ended by ";\n", read back.
std::optional<std::string> PageLiteral(const std::string& page, const std::string& start)
{
    if (Count(page, start) != 1)
        return std::nullopt;
    const std::size_t from = page.find(start) + start.size();
    std::size_t at = from;
    while (at < page.size() && page[at] != '\'')
        at += page[at] == '\\' ? 2 : 1;
    if (at >= page.size() || page.compare(at + 1, 2, ";\n") != 0)
        return std::nullopt;
    return DecodeScriptString(page.substr(from, at - from));
}

void CheckDegrees(double value)
{
    const std::string text = mapview::FixedDegrees(value);
    std::size_t i = text[0] == '-' ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    Check(i > digits && text.size() == i + 7 && text[i] == '.');
    for (++i; i < text.size(); ++i)
        Check(IsDigit(text[i]));
    if (!std::isfinite(value)) {
        Check(text == "0.000000");
        return;
    }
    const double back = std::strtod(text.c_str(), nullptr);
    Check(std::fabs(back - value) <= 5e-7 + std::fabs(value) * 1e-15);
}

struct PageShape {
    std::size_t scriptOpen, scriptClose, commentOpen, angles, lines, returns, singleQuotes, doubleQuotes;
    bool operator==(const PageShape& other) const
    {
        return scriptOpen == other.scriptOpen && scriptClose == other.scriptClose &&
               commentOpen == other.commentOpen && angles == other.angles && lines == other.lines &&
               returns == other.returns && singleQuotes == other.singleQuotes && doubleQuotes == other.doubleQuotes;
    }
};

PageShape ShapeOf(const std::string& page)
{
    return {Count(page, "<script"),           Count(page, "</script"),  Count(page, "<!--"),
            Count(page, "<"),                 Count(page, "\n"),        Count(page, "\r"),
            CountUnescaped(page, '\''),       CountUnescaped(page, '"')};
}

PageShape defaultShapes[2];

std::string BuildPage(mapview::MapProvider provider, const mapview::MapsSettings& maps, const std::string& folder,
                      int zoom, double latitude, double longitude)
{
    const std::unique_ptr<ScriptBuilder> builder = mapview::MakePageBuilder(provider);
    builder->SetMapsSettings(maps);
    builder->SetBasePath(folder);
    builder->SetZoom(zoom);
    builder->SetCenter(latitude, longitude);
    builder->Build();
    return builder->GetPage();
}

void CheckPages(const mapview::MapsSettings& maps, const std::string& folder, int zoom, double latitude,
                double longitude)
{
    std::string icon = folder;
    for (char& c : icon)
        if (c == '\\')
            c = '/';
    icon += "/skin/car.png";

    for (const auto provider : {mapview::MapProvider::Google, mapview::MapProvider::OpenStreetMap}) {
        const std::string page = BuildPage(provider, maps, folder, zoom, latitude, longitude);
        Check(ShapeOf(page) == defaultShapes[static_cast<int>(provider)]);
        Check(PageLiteral(page, "icon_path = '") == icon);
        if (provider == mapview::MapProvider::OpenStreetMap) {
            const std::string tiles = mapview::NormalizeTileServer(maps.tileServer).value_or(mapview::kDefaultTileServer);
            Check(PageLiteral(page, "tile_server = '") == tiles);
            Check(Count(page, "<script src=\"leaflet/leaflet.js\"></script>\n") == 1);
        } else {
            const std::string server = mapview::NormalizeMapsServer(maps.server).value_or(mapview::kDefaultMapsServer);
            const std::string address = mapview::MapsScriptAddress(maps);
            Check(address == server + "/maps/api/js?key=" + mapview::PercentEncode(maps.key) + "&sensor=false");
            Check(Count(page, "<script src=\"" + address + "\"></script>\n") == 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const auto provider : {mapview::MapProvider::Google, mapview::MapProvider::OpenStreetMap})
        defaultShapes[static_cast<int>(provider)] = ShapeOf(BuildPage(provider, {}, "", 13, 0.0, 0.0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t header[kHeaderSize] = {};
    std::memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);
    const bool fromEnvironment = header[0] & 1;
    std::int32_t zoom = 0;
    double latitude = 0, longitude = 0;
    std::memcpy(&zoom, header + 1, 4);
    std::memcpy(&latitude, header + 5, 8);
    std::memcpy(&longitude, header + 13, 8);

    std::vector<std::optional<std::string>> fields(kFieldCount);
    std::size_t at = kHeaderSize;
    for (auto& field : fields) {
        if (at >= size)
            break;
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(data + at, 0, size - at));
        const std::size_t length = end ? static_cast<std::size_t>(end - (data + at)) : size - at;
        field = std::string(reinterpret_cast<const char*>(data + at), length);
        at += length + 1;
    }

    for (const auto& field : fields) {
        if (!field)
            continue;
        CheckPercentEncode(*field);
        CheckServer(*field);
        CheckTileServer(*field);
        CheckProvider(*field);
        Check(DecodeScriptString(mapview::EscapeForScriptString(*field)) == *field);
    }
    CheckDegrees(latitude);
    CheckDegrees(longitude);

    mapview::MapsSettingSource source;
    source.server = fields[0];
    source.key = fields[1];
    source.provider = fields[2];
    source.tileServer = fields[3];
    const std::string folder = fields[4].value_or("");
    const mapview::MapsSettings resolved = fromEnvironment ? mapview::ResolveMapsSettings(source, {})
                                                           : mapview::ResolveMapsSettings({}, source);
    fuzzing::CheckResolved(source, resolved);
    CheckPages(resolved, folder, zoom, latitude, longitude);

    // Values put in by hand, not resolved: the page still keeps them in.
    mapview::MapsSettings raw;
    raw.server = source.server.value_or("");
    raw.key = source.key.value_or("");
    raw.tileServer = source.tileServer.value_or("");
    CheckPages(raw, folder, zoom, latitude, longitude);
    return 0;
}
