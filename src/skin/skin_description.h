#pragma once
// The definitions a skin description holds, and the reader that adds one
// description to them. Needs no display: the registry (skin_registry.h) binds
// these definitions to windows.

#include <cstdint>
#include <unordered_map>

#include <wx/hashmap.h>
#include <wx/log.h>
#include <wx/string.h>

#include "skin/skin_values.h"

class wxInputStream;

// One entry of the six widget groups.
struct wxSkinWidgetDef {
    int32_t kind = 0;
    bool shown = true;
    int32_t x = -1;
    int32_t y = -1;
    int32_t width = -1;
    int32_t height = -1;
    wxString normal;
    wxString pressed;
    wxString over;
    wxString disabled;
};

// One entry of "Widgets".
struct wxSkinPlacement {
    int32_t x = -1;
    int32_t y = -1;
    int32_t width = -1;
    int32_t height = -1;
    bool shown = true;
};

// One title-bar button. Simple frames leave the relation at absolute.
struct wxSkinBoxDef {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t relation = skin::kRelateAbsolute;
    wxString normal;
    wxString over;
    wxString pressed;
};

// The title font as described; the registry makes the toolkit font from it
// (a font object needs the GUI library, which this reader does not link).
struct wxSkinFontDef {
    enum Weight { WEIGHT_NORMAL, WEIGHT_BOLD, WEIGHT_LIGHT };
    bool set = false;
    wxString face;
    int32_t pointSize = 0;
    Weight weight = WEIGHT_NORMAL;
    bool underline = false;
    bool italic = false;
};

// Title-bar height of a "Frame" without a "titlebar" element: the same as a
// "titlebar" element without "height", so leaving the element out changes
// nothing.
constexpr int32_t kDefaultTitleBarHeight = 10;

struct wxSkinFrameDef {
    wxString guibuilder;
    wxString top, topLeft, topRight, bottom, bottomLeft, bottomRight, left, right, body;
    wxSkinBoxDef closeBox, maximizeBox, minimizeBox;
    int32_t titleBarHeight = kDefaultTitleBarHeight;
    int32_t titlePlacement = skin::kTitleLeft;
    wxSkinFontDef titleFont;
    bool movable = false;
};

struct wxSkinSimpleFrameDef {
    wxString skin;
    wxString guibuilder;
    wxSkinBoxDef closeBox, maximizeBox, minimizeBox;
    skin::Rect titleBar;
    skin::Rect clientArea;
    int32_t titlePlacement = skin::kTitleLeft;
    wxSkinFontDef titleFont;
    bool movable = false;
};

struct wxSkinHeader {
    wxString name, author, comment, screenshot, application, customInfo;
};

template <typename T>
using wxSkinTable = std::unordered_map<wxString, T, wxStringHash, wxStringEqual>;

// Everything the descriptions read so far define.
struct wxSkinDescription {
    wxSkinTable<wxSkinSimpleFrameDef> simpleFrames;
    wxSkinTable<wxSkinFrameDef> frames;
    wxSkinTable<wxSkinWidgetDef> widgets;
    wxSkinTable<wxSkinPlacement> placements;
    wxString basePrefix;
    uint32_t red = 255, green = 0, blue = 255;
    wxSkinHeader header;
};

namespace skin {

// Kind codes of skinned controls and their names ("BUTTON", ...); nullptr for
// a code that has none.
enum : int32_t { kButton = 0, kCheckBox = 1, kRadioButton = 2, kGauge = 3, kSlider = 4, kPanel = 6, kStaticText = 7 };
const char* KindName(int32_t kind);

// The key of a kind's default look: "default" followed by the kind name.
wxString DefaultLookKey(int32_t kind);

// Silences the toolkit's log for a scope; the previous setting comes back on
// every path out of it.
class LogSilencer {
public:
    LogSilencer() : previous_(wxLog::EnableLogging(false)) {}
    ~LogSilencer() { wxLog::EnableLogging(previous_); }
    LogSilencer(const LogSilencer&) = delete;
    LogSilencer& operator=(const LogSilencer&) = delete;

private:
    bool previous_;
};

// Turns a location into one the virtual file system reads: an existing native
// file becomes a "file:" URL (so "#", "%" and ":" in its folders are not taken
// as location syntax); anything else is already a location.
wxString ToLocation(const wxString& location);

// The same for an existing native folder that locations are appended to
// (ending in "/" when the folder does); anything else is returned as it is.
wxString FolderLocation(const wxString& folder);

// Adds the description at `location` (archive form "<archive>#zip:skin.xml"
// first, then the location as the description file) to `into`. Sets the base
// prefix whether or not the description opens. Problems go to wxLogError.
// Needs the toolkit initialized (the virtual file system and its zip handler).
bool LoadSkinDescription(wxSkinDescription& into, const wxString& location);

// Adds one description read from `stream` (UTF-8 XML) to `into`; the base
// prefix is left alone. False when the document has no root.
bool ReadSkinDocument(wxSkinDescription& into, wxInputStream& stream);

}  // namespace skin
