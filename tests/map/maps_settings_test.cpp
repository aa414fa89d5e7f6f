// Where the maps script comes from: the rules, and reading the sources.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "map/maps_settings.h"
#include "map/maps_settings_reader.h"

namespace {

using mapview::kDefaultMapsServer;
using mapview::MapsSettingSource;
using mapview::NormalizeMapsServer;
using mapview::ResolveMapsSettings;

// One address and the form it must come back in.
struct ServerCase {
    const char* in;
    const char* out;  // null: not accepted
};

TEST(MapsSettings, AcceptsOnlyHttpAndHttpsOrigins)
{
    const ServerCase cases[] = {
        {"https://maps.googleapis.com", "https://maps.googleapis.com"},
        {"http://maps.google.com", "http://maps.google.com"},
        {"https://maps.googleapis.com/", "https://maps.googleapis.com"},
        {"HTTPS://Maps.Example.org", "https://Maps.Example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:65535/", "http://localhost:65535"},
        {"http://[::1]:3000", "http://[::1]:3000"},
        {"http://[::1]", "http://[::1]"},
        {"", nullptr},
        {"maps.googleapis.com", nullptr},
        {"ftp://maps.example.org", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"data://text/html,x", nullptr},
        {"https://", nullptr},
        {"https:///", nullptr},
        {"https://maps.example.org/maps", nullptr},
        {"https://maps.example.org//", nullptr},
        {"https://maps.example.org?x=1", nullptr},
        {"https://maps.example.org#x", nullptr},
        {"https://user:pw@maps.example.org", nullptr},
        {"https://maps.example.org:0", nullptr},
        {"https://maps.example.org:65536", nullptr},
        {"https://maps.example.org:", nullptr},
        {"https://maps.example.org:80a", nullptr},
        {" https://maps.example.org", nullptr},
        {"https://maps.example.org ", nullptr},
        {"https://ma\"ps.example.org", nullptr},
        {"https://maps.example.org\"></script><script>", nullptr},
        {"http://[::1", nullptr},
        {"http://[zz]", nullptr},
    };
    for (const ServerCase& row : cases) {
        const std::optional<std::string> result = NormalizeMapsServer(row.in);
        if (row.out) {
            // Stops the test here, since the next line reads the value and an empty optional has
            // none.
            ASSERT_TRUE(result.has_value()) << row.in;
            EXPECT_EQ(*result, row.out) << row.in;
        } else {
            EXPECT_FALSE(result.has_value()) << row.in << " -> " << result.value_or("");
        }
    }
}

TEST(MapsSettings, PercentEncodesAllButTheUnreservedBytes)
{
    // Letters, digits and "-", "_", "." and "~" pass unchanged.
    EXPECT_EQ(mapview::PercentEncode("AIza-Sy_0123456789.abc~XYZ"), "AIza-Sy_0123456789.abc~XYZ");
    // The percent sign is encoded too, so encoding twice would turn "%20" into "%2520". Callers
    // must pass the raw text once.
    EXPECT_EQ(mapview::PercentEncode("a b&c=d#e?f/g+h%"), "a%20b%26c%3Dd%23e%3Ff%2Fg%2Bh%25");
    EXPECT_EQ(mapview::PercentEncode("\"<>'"), "%22%3C%3E%27");
    // Works on bytes, not characters: one accented letter of two UTF-8 bytes gives two codes. A
    // newline gives "%0A", with the leading zero.
    EXPECT_EQ(mapview::PercentEncode("\xC3\xA9\n"), "%C3%A9%0A");
    EXPECT_EQ(mapview::PercentEncode(""), "");
}

// Two sources and the server and key that must come out of them.
struct PrecedenceCase {
    const char* label;
    MapsSettingSource environment;
    MapsSettingSource file;
    std::string server;
    std::string key;
};

TEST(MapsSettings, EnvironmentOverFileOverDefault)
{
    const std::string defaultServer = kDefaultMapsServer;
    // The braces fill a source's first members, server and then key, so the order of those members
    // matters here. An empty pair leaves both unset. Server and key are resolved apart from each
    // other: an environment with only a key still takes the file's server. A server that is set
    // but not accepted ends the search and gives the default, even when the file has a good one.
    const PrecedenceCase cases[] = {
        {"nothing set", {}, {}, defaultServer, ""},
        {"file only", {}, {"http://file.example:81", "file-key"}, "http://file.example:81", "file-key"},
        {"environment only", {"https://env.example", "env-key"}, {}, "https://env.example", "env-key"},
        {"environment wins", {"https://env.example", "env-key"}, {"http://file.example", "file-key"},
         "https://env.example", "env-key"},
        {"each value on its own", {std::nullopt, "env-key"}, {"http://file.example", "file-key"},
         "http://file.example", "env-key"},
        {"empty environment value is not set", {"", ""}, {"http://file.example", "file-key"}, "http://file.example",
         "file-key"},
        {"bad environment server gives the default", {"ftp://env.example", std::nullopt},
         {"http://file.example", std::nullopt}, defaultServer, ""},
        {"bad file server gives the default", {}, {"maps.example.org", "k"}, defaultServer, "k"},
        {"trailing slash dropped", {"http://127.0.0.1:9000/", std::nullopt}, {}, "http://127.0.0.1:9000", ""},
        {"key kept raw", {std::nullopt, "a b&c"}, {}, defaultServer, "a b&c"},
    };
    for (const PrecedenceCase& row : cases) {
        SCOPED_TRACE(row.label);
        const mapview::MapsSettings settings = ResolveMapsSettings(row.environment, row.file);
        EXPECT_EQ(settings.server, row.server);
        EXPECT_EQ(settings.key, row.key);
    }
}

// Two sources and the provider that must be chosen from them.
struct ProviderCase {
    const char* label;
    MapsSettingSource environment;
    MapsSettingSource file;
    mapview::MapProvider provider;
};

TEST(MapsSettings, TheProviderFollowsTheKeyUnlessItIsChosen)
{
    using mapview::MapProvider;
    // The member is set by name, because a braced list would have to give the server before the
    // key.
    MapsSettingSource keyOnly;
    keyOnly.key = "k";
    // Optional parameters let a row tell a value that is absent (nullopt) from one that is set but
    // empty; both must count as not set.
    const auto with = [](std::optional<std::string> key, std::optional<std::string> provider) {
        MapsSettingSource source;
        source.key = std::move(key);
        source.provider = std::move(provider);
        return source;
    };
    // An accepted provider decides, whatever the key. Without one the key does: a key that is not
    // empty means Google, none means OpenStreetMap. A bad value in the environment hides the
    // file's, so " osm" beside a file that says "google" falls to the key rule, and with no key
    // that gives OpenStreetMap. The leading space alone makes it bad, as the text is not trimmed.
    const ProviderCase cases[] = {
        {"nothing set: no key, OpenStreetMap", {}, {}, MapProvider::OpenStreetMap},
        {"a key and no provider: Google", keyOnly, {}, MapProvider::Google},
        {"a key in the file: Google", {}, keyOnly, MapProvider::Google},
        {"an empty key counts as none", with("", std::nullopt), {}, MapProvider::OpenStreetMap},
        {"osm chosen beside a key", with("k", "osm"), {}, MapProvider::OpenStreetMap},
        {"google chosen without a key", with(std::nullopt, "google"), {}, MapProvider::Google},
        {"letter case does not matter", with(std::nullopt, "GooGle"), {}, MapProvider::Google},
        {"the environment wins over the file", with(std::nullopt, "osm"), with("k", "google"),
         MapProvider::OpenStreetMap},
        {"the file's provider", {}, with(std::nullopt, "google"), MapProvider::Google},
        {"an empty environment value is not set", with(std::nullopt, ""), with(std::nullopt, "google"),
         MapProvider::Google},
        {"a bad value falls back to the key's default", with("k", "bing"), {}, MapProvider::Google},
        {"a bad value without a key", with(std::nullopt, "openstreetmap"), {}, MapProvider::OpenStreetMap},
        {"a bad environment value does not pick up the file's", with(std::nullopt, " osm"),
         with(std::nullopt, "google"), MapProvider::OpenStreetMap},
    };
    for (const ProviderCase& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ResolveMapsSettings(row.environment, row.file).provider, row.provider);
    }
}

// One address pattern and the result, which for an accepted one is the same text.
struct TileCase {
    const char* in;
    const char* out;  // null: not accepted, the default is used
};

TEST(MapsSettings, ATileServerNeedsHttpAndTheThreePlaceholders)
{
    const TileCase cases[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", "https://tile.openstreetmap.org/{z}/{x}/{y}.png"},
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", "http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png"},
        {"HTTPS://{s}.tiles.example.org/{z}/{y}/{x}{r}.png?key=a%20b&x=1",
         "https://{s}.tiles.example.org/{z}/{y}/{x}{r}.png?key=a%20b&x=1"},
        {"http://[::1]:81/{z}-{x}-{y}", "http://[::1]:81/{z}-{x}-{y}"},
        {"", nullptr},
        {"https://tile.openstreetmap.org/", nullptr},
        {"https://tile.openstreetmap.org/{z}/{x}.png", nullptr},
        {"https://tile.openstreetmap.org/{x}/{y}.png", nullptr},
        {"https://tile.openstreetmap.org/{Z}/{X}/{Y}.png", nullptr},
        {"ftp://tile.example.org/{z}/{x}/{y}.png", nullptr},
        {"file:///srv/tiles/{z}/{x}/{y}.png", nullptr},
        {"javascript:alert('{z}{x}{y}')", nullptr},
        {"//tile.example.org/{z}/{x}/{y}.png", nullptr},
        {"tile.example.org/{z}/{x}/{y}.png", nullptr},
        {"https://{z}{x}{y}", nullptr},
        {"https://user@tile.example.org/{z}/{x}/{y}.png", nullptr},
        {"https://tile.example.org:99999/{z}/{x}/{y}.png", nullptr},
        {"https://tile.example.org/{z}/{x}/{y}.png{foo}", nullptr},
        {"https://tile.example.org/{z}/{x}/{y}.png{", nullptr},
        {"https://tile.example.org/{z}/{x}/{y} .png", nullptr},
        {"https://tile.example.org/{z}/{x}/{y}.png\n", nullptr},
        {"https://tile.example.org/{z}/{x}/{y}.png\\", nullptr},
        {"https://tile.example.org/{z}/{x}/{y}.png\"</script>", nullptr},
        {"https://tile.example.org/{z}/{x}/{y}.png<", nullptr},
    };
    for (const TileCase& row : cases) {
        SCOPED_TRACE(row.in);
        const std::optional<std::string> out = mapview::NormalizeTileServer(row.in);
        if (row.out) {
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(*out, row.out);
        } else {
            EXPECT_FALSE(out.has_value()) << *out;
        }
        // The same text once more through the resolver, where a refused pattern must turn into the
        // default server instead of an empty one.
        MapsSettingSource source;
        source.tileServer = row.in;
        EXPECT_EQ(ResolveMapsSettings(source, {}).tileServer, row.out ? row.out : mapview::kDefaultTileServer);
    }
    // A bad value does not fall through to the file's.
    MapsSettingSource environment, file;
    // Well formed but for its scheme, so the scheme alone is what refuses it.
    environment.tileServer = "gopher://x/{z}/{x}/{y}";
    file.tileServer = "http://file.example/{z}/{x}/{y}.png";
    EXPECT_EQ(ResolveMapsSettings(environment, file).tileServer, mapview::kDefaultTileServer);
    // The same file value is accepted when the environment is silent, which shows that the default
    // above came from the bad environment value.
    EXPECT_EQ(ResolveMapsSettings({}, file).tileServer, "http://file.example/{z}/{x}/{y}.png");
}

// Zero is a valid size, so the mark for a refused text has to be -1.
struct StoreSizeCase {
    const char* in;
    long long out;  // -1: not accepted, the default is used
};

TEST(MapsSettings, AStoreSizeIsWholeMebibytesUpToOneTebibyte)
{
    // The limit is 1024 * 1024 = 1048576 MiB, and one more is refused. Spaces around the number
    // are dropped, but not one inside it. Leading zeros do not mean octal: "0009" is 9. A sign, a
    // unit, a fraction or a hexadecimal prefix refuses the text. The number of twenty digits is
    // beyond 64 bits and must be refused, not wrapped round into the range.
    const StoreSizeCase cases[] = {
        {"500", 500}, {"0", 0}, {" 64 ", 64}, {"1048576", 1048576}, {"0009", 9},
        {"1048577", -1}, {"99999999999999999999", -1}, {"-1", -1}, {"+5", -1}, {"5MB", -1},
        {"1.5", -1}, {"0x10", -1}, {"5 6", -1}, {"", -1}, {"  ", -1},
    };
    for (const StoreSizeCase& row : cases) {
        SCOPED_TRACE(row.in);
        const auto out = mapview::ParseTileStoreMB(row.in);
        EXPECT_EQ(out.value_or(-1), row.out);
        MapsSettingSource source;
        source.tileStoreMB = row.in;
        // The comparison includes 0: a size of zero has to reach the settings as zero and must not
        // be replaced by the default.
        EXPECT_EQ(ResolveMapsSettings(source, {}).tileStoreMB, row.out >= 0 ? row.out : mapview::kDefaultTileStoreMB);
    }
    // A bad value does not fall through to the file's.
    MapsSettingSource environment, file;
    environment.tileStoreMB = "lots";
    file.tileStoreMB = "20";
    // "lots" is set, if unusable, so the file's 20 is not asked for.
    EXPECT_EQ(ResolveMapsSettings(environment, file).tileStoreMB, mapview::kDefaultTileStoreMB);
    EXPECT_EQ(ResolveMapsSettings({}, file).tileStoreMB, 20);
}

TEST(MapsSettings, RegionsAreSplitAtColons)
{
    using Paths = std::vector<std::string>;
    // Only the colon separates, so a space belongs to the path.
    EXPECT_EQ(mapview::SplitRegions("/a.mbtiles:/b c.mbtiles"), (Paths{"/a.mbtiles", "/b c.mbtiles"}));
    // Empty pieces are dropped at the start, in the middle and at the end, so stray colons make no
    // empty paths.
    EXPECT_EQ(mapview::SplitRegions(":/a::/b:"), (Paths{"/a", "/b"}));
    EXPECT_EQ(mapview::SplitRegions(""), Paths{});
    EXPECT_EQ(mapview::SplitRegions(":::"), Paths{});
    MapsSettingSource environment, file;
    file.regions = "/file.mbtiles";
    // The environment's list was not touched, so the file's is used.
    EXPECT_EQ(ResolveMapsSettings(environment, file).regions, Paths{"/file.mbtiles"});
    environment.regions = "/env.mbtiles";
    // The environment's list replaces the file's; the two are not joined.
    EXPECT_EQ(ResolveMapsSettings(environment, file).regions, Paths{"/env.mbtiles"});
}

TEST(MapsSettings, TheTileStoreLivesInTheCacheFolder)
{
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv(), which may make the pointers from getenv() invalid.
    // Afterwards the old pointers only tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/driver", 1);
    ::setenv("XDG_CACHE_HOME", "/var/cache/me", 1);
    // An absolute XDG_CACHE_HOME is used as it stands, and HOME plays no part.
    EXPECT_EQ(mapview::TileStorePath(), "/var/cache/me/orvana/tiles.mbtiles");
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    // A relative folder would depend on where the program was started, so it is passed over in
    // favour of .cache under HOME.
    EXPECT_EQ(mapview::TileStorePath(), "/home/driver/.cache/orvana/tiles.mbtiles");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(mapview::TileStorePath(), "/home/driver/.cache/orvana/tiles.mbtiles");
    // A variable that was not set is removed again rather than left empty, since the two can be
    // told apart.
    oldXdg ? ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(MapsSettings, TheScriptAddressCarriesTheEncodedKey)
{
    mapview::MapsSettings settings;
    // Fresh settings already hold the default server. An empty key still leaves "key=" in the
    // address.
    EXPECT_EQ(mapview::MapsScriptAddress(settings), "https://maps.googleapis.com/maps/api/js?key=&sensor=false");
    settings.server = "http://127.0.0.1:1234";
    // The key contains what looks like a second parameter. Encoded, its "&" and "=" become %26 and
    // %3D, so it stays one value and the address keeps its own "sensor=false".
    settings.key = "k&sensor=true x";
    EXPECT_EQ(mapview::MapsScriptAddress(settings),
              "http://127.0.0.1:1234/maps/api/js?key=k%26sensor%3Dtrue%20x&sensor=false");
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. Objects for the same name may be nested:
    // they are destroyed in reverse order, so each puts back what it found.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // Copied at once, because the pointer may not outlive the setenv() below. old_ stays empty
        // when the variable was not set.
        if (const char* old = std::getenv(name))
            old_ = std::string(old);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Tests whether there was a value, not whether it was a non-empty one: a variable that was
        // set to "" is set to "" again.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

// Gives each test a folder of its own and an environment without the maps variables, so that only
// what the test writes or sets can reach the settings.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X's, so this has to be an array that can be
        // changed and not a pointer to a literal.
        char folder[] = "/tmp/orvana-maps-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        // The file is named but not created; the test for a missing file depends on that.
        path_ = folder_ + "/orvana.conf";
    }
    void TearDown() override
    {
        // The file goes first, as rmdir() removes empty folders only. For a test that wrote no
        // file the call fails, which does no harm.
        std::remove(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    void Write(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before it is loaded. Opening it empties the file, so a second Write() replaces the
        // first.
        std::ofstream(path_, std::ios::binary) << text;
    }

    std::string folder_;
    std::string path_;
    // These members clear the variables before SetUp() runs and restore them when the fixture is
    // destroyed. Without them a value from the tester's own shell would override the file. A
    // variable that the reader learns to use needs its line here too.
    ScopedEnv noServer_{"ORVANA_MAPS_SERVER", nullptr};
    ScopedEnv noKey_{"ORVANA_MAPS_KEY", nullptr};
    ScopedEnv noProvider_{"ORVANA_MAPS_PROVIDER", nullptr};
    ScopedEnv noTiles_{"ORVANA_MAPS_TILE_SERVER", nullptr};
    ScopedEnv noTrackBySpeed_{"ORVANA_MAPS_TRACK_BY_SPEED", nullptr};
    ScopedEnv noTileStore_{"ORVANA_MAPS_TILE_STORE_MB", nullptr};
    ScopedEnv noRegions_{"ORVANA_MAPS_REGIONS", nullptr};
};

TEST_F(SettingsFileTest, ReadsTheMapsGroupOfTheFile)
{
    Write("[Maps]\nServer=http://127.0.0.1:8123\nKey=file-key$HOME\n");
    const mapview::MapsSettings settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.server, "http://127.0.0.1:8123");
    EXPECT_EQ(settings.key, "file-key$HOME");  // no variable expansion
}

TEST_F(SettingsFileTest, TheEnvironmentOverridesTheFile)
{
    // The file has good values for both entries, so the results can differ from it only through
    // the environment.
    Write("[Maps]\nServer=http://127.0.0.1:8123\nKey=file-key\n");
    ScopedEnv server("ORVANA_MAPS_SERVER", "https://env.example");
    ScopedEnv key("ORVANA_MAPS_KEY", "env-key");
    const mapview::MapsSettings settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.server, "https://env.example");
    EXPECT_EQ(settings.key, "env-key");
}

TEST_F(SettingsFileTest, ReadsTheProviderAndTheTileServer)
{
    Write("[Maps]\nKey=k\nProvider=osm\nTileServer=http://127.0.0.1:8123/t/{z}/{x}/{y}.png\n");
    mapview::MapsSettings settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.provider, mapview::MapProvider::OpenStreetMap);
    // The braces of the pattern come through the file reader unchanged.
    EXPECT_EQ(settings.tileServer, "http://127.0.0.1:8123/t/{z}/{x}/{y}.png");

    // Set after the first load, with the file left alone: the second load must look at the
    // environment anew.
    ScopedEnv provider("ORVANA_MAPS_PROVIDER", "google");
    ScopedEnv tiles("ORVANA_MAPS_TILE_SERVER", "https://env.example/{z}/{x}/{y}.png");
    settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.provider, mapview::MapProvider::Google);
    EXPECT_EQ(settings.tileServer, "https://env.example/{z}/{x}/{y}.png");
}

TEST_F(SettingsFileTest, ReadsTheTileStoreSizeAndTheRegions)
{
    // The double colon leaves an empty piece, which is dropped, and "$HOME" stays as written
    // instead of being expanded.
    Write("[Maps]\nTileStoreMB=64\nRegions=/maps/home.mbtiles::/maps/$HOME.mbtiles\n");
    mapview::MapsSettings settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.tileStoreMB, 64);
    EXPECT_EQ(settings.regions, (std::vector<std::string>{"/maps/home.mbtiles", "/maps/$HOME.mbtiles"}));
    EXPECT_EQ(settings.tileServer, mapview::kDefaultTileServer);  // untouched

    // Zero is a value like any other here and must win over the file's 64.
    ScopedEnv store("ORVANA_MAPS_TILE_STORE_MB", "0");
    ScopedEnv regions("ORVANA_MAPS_REGIONS", "/env/a.mbtiles");
    settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.tileStoreMB, 0);
    EXPECT_EQ(settings.regions, std::vector<std::string>{"/env/a.mbtiles"});

    Write("[Maps]\nTileServer=http://127.0.0.1:1/{z}/{x}/{y}.png\n");
    // Hides the "0" set above, so that the new file, which has no such entry, decides. At the end
    // of the test these two objects are destroyed before the outer pair, which keeps the order of
    // restoring right.
    ScopedEnv noStore("ORVANA_MAPS_TILE_STORE_MB", nullptr);
    ScopedEnv noRegions("ORVANA_MAPS_REGIONS", nullptr);
    settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.tileStoreMB, mapview::kDefaultTileStoreMB);
    EXPECT_TRUE(settings.regions.empty());
}

TEST_F(SettingsFileTest, AMissingOrBrokenFileGivesTheDefaults)
{
    // Nothing has been written yet, so there is no file at this path.
    mapview::MapsSettings settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.server, kDefaultMapsServer);
    EXPECT_EQ(settings.key, "");
    EXPECT_EQ(settings.provider, mapview::MapProvider::OpenStreetMap);
    EXPECT_EQ(settings.tileServer, mapview::kDefaultTileServer);

    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. The garbage stands where a group name and an entry are expected.
    Write(std::string("\x00\xFF[[[Maps\n=\n", 11));
    settings = mapview::LoadMapsSettings(path_);
    EXPECT_EQ(settings.server, kDefaultMapsServer);

    // A folder where the file should be.
    settings = mapview::LoadMapsSettings(folder_);
    EXPECT_EQ(settings.server, kDefaultMapsServer);
    // An empty path is treated like a file that cannot be read.
    settings = mapview::LoadMapsSettings("");
    EXPECT_EQ(settings.server, kDefaultMapsServer);
}

// Stands outside the test because the assert handler is a plain function pointer: its lambda can
// capture nothing and has to count in a global.
int toolkitAsserts = 0;

TEST_F(SettingsFileTest, AGroupWrittenTwiceOrANamelessEntryTripsNoToolkitAssert)
{
    // In the program a toolkit assertion is a box at start-up.
    toolkitAsserts = 0;
    const wxAssertHandler_t old = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++toolkitAsserts; });
    // Key is in the first [Maps] group and Server in the second, so both must be merged for the
    // checks to hold. The "=x" between them is the entry without a name.
    Write("[Maps]\nKey=k\n[General]\nLanguage=de\n=x\n[Maps]\nServer=http://b.example\n");
    const mapview::MapsSettings settings = mapview::LoadMapsSettings(path_);
    // Put back before the checks, so that an assertion raised later goes to the usual handler
    // again.
    wxSetAssertHandler(old);
    EXPECT_EQ(toolkitAsserts, 0);
    EXPECT_EQ(settings.key, "k");
    EXPECT_EQ(settings.server, "http://b.example");
}

// The track's speed colours: on unless a source says off in words the
// setting knows; a value it does not know gives the default.
TEST_F(SettingsFileTest, TheTrackIsColouredBySpeedUnlessSwitchedOff)
{
    // One pair of texts for the same setting and the result; null and "" are different cases in
    // both.
    struct Row {
        const char* file;         // the file's value, null: no entry
        const char* environment;  // null: not set
        bool bySpeed;
    };
    // The words for off are taken in any letter case. An empty environment value counts as not
    // set, so the file's "off" holds. An unknown one, such as "x", gives the default, which is on,
    // and does not go back to the file's "off".
    const Row rows[] = {
        {nullptr, nullptr, true}, {"false", nullptr, false}, {"Off", nullptr, false}, {"0", nullptr, false},
        {"NO", nullptr, false},   {"true", nullptr, true},   {"yes", nullptr, true},  {"maybe", nullptr, true},
        {"", nullptr, true},      {"off", "on", true},       {"on", "0", false},      {"off", "", false},
        {"off", "x", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file ? row.file : "<none>") + " / " + (row.environment ? row.environment : "<none>"));
        // A null leaves the entry out and only the group is written; "" writes "TrackBySpeed="
        // with nothing after it.
        Write(std::string("[Maps]\n") + (row.file ? std::string("TrackBySpeed=") + row.file + "\n" : ""));
        // Lives for one turn of the loop, so the value of one row is gone before the next is
        // tried.
        ScopedEnv environment("ORVANA_MAPS_TRACK_BY_SPEED", row.environment);
        EXPECT_EQ(mapview::LoadMapsSettings(path_).trackBySpeed, row.bySpeed);
    }
}

mapview::MapsSettingSource ReadText(const std::string& text)
{
    // The stream reads straight from the string's memory, so the text must outlive it, as it does
    // within this call. The size is passed along, so the text need not end at a zero byte.
    wxMemoryInputStream stream(text.data(), text.size());
    return mapview::ReadMapsSettingSource(stream);
}

TEST(MapsSettingsStream, ReadsTheMapsEntriesAsWritten)
{
    // Three decoys surround the real group: an entry before any group, a Key in another group and
    // a Server in a subgroup of Maps. Only what stands directly in [Maps] may be read.
    const MapsSettingSource source = ReadText(
        "Server=http://top.example\n[General]\nKey=not-this\n[Maps/Old]\nServer=http://old.example\n"
        "[Maps]\nServer = \"http://[::1]:3000/\"\nKey=k$HOME%20\nProvider=\nTileServer=t\n");
    // The quotes and the spaces around "=" are gone, but the closing slash is still there:
    // accepting and trimming the address is left to the resolver.
    EXPECT_EQ(source.server, "http://[::1]:3000/");
    // Neither the variable nor the percent code is expanded, as a key may contain such characters.
    EXPECT_EQ(source.key, "k$HOME%20");
    // Set but empty: the resolver takes it as not set.
    EXPECT_EQ(source.provider, "");
    EXPECT_EQ(source.tileServer, "t");

    const MapsSettingSource none = ReadText("[Other]\nServer=http://x.example\n");
    // Entries that are not in the file stay unset, unlike the empty Provider above.
    EXPECT_FALSE(none.server || none.key || none.provider || none.tileServer);
}

// Counts the messages that reach it.
class CountingLog : public wxLog {
public:
    int records = 0;

protected:
    // Takes the whole record and passes nothing on, so a message is counted whatever its level and
    // none is shown.
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++records; }
};

TEST(MapsSettingsStream, ABrokenFileLogsNothing)
{
    // The toolkit reports these lines; none of it may show, as the line
    // can hold the key.
    auto* counting = new CountingLog;
    // SetActiveTarget() hands the former target to the caller, who must keep it to put it back.
    wxLog* const old = wxLog::SetActiveTarget(counting);
    // An unclosed group, an entry without a name, a line without "=", text after a group's bracket
    // and a key given twice.
    const MapsSettingSource source = ReadText("[Maps\n=x\njunk\n[Maps] junk\nKey=secret\nKey=again\n");
    // Messages may wait in a buffer; without the flush they would be missed by the count.
    wxLog::FlushActive();
    EXPECT_EQ(counting->records, 0);
    // A key must be found in spite of the broken lines. Which of the two wins is left open here.
    EXPECT_TRUE(source.key.has_value());
    // Putting the old target back returns the counting one, which is deleted only once it is no
    // longer active. Its count has to be read before this.
    delete wxLog::SetActiveTarget(old);
}

TEST(MapsSettingsPath, FollowsTheUsersConfigurationFolder)
{
    // Stays in force for all three blocks, while the XDG variable changes from block to block.
    ScopedEnv home("HOME", "/home/driver");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(mapview::DefaultSettingsPath(), "/home/driver/.config/orvana/orvana.conf");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf");
        // An absolute folder takes the place of .config under HOME; the orvana folder and the file
        // name are still added.
        EXPECT_EQ(mapview::DefaultSettingsPath(), "/srv/conf/orvana/orvana.conf");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/conf");
        // A relative folder is ignored, the same rule as for the tile store's cache folder.
        EXPECT_EQ(mapview::DefaultSettingsPath(), "/home/driver/.config/orvana/orvana.conf");
    }
}

}  // namespace
