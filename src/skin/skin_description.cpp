/*
 * Turns the XML of a skin description into table entries of a wxSkinDescription, without touching
 * a window. LoadSkinDescription opens the location as an archive or else as a plain file, records
 * the base prefix and hands the stream to ReadSkinDocument, which passes the sections under the
 * root to readers chosen by element name. Those readers fill a definition and store it under its
 * name. Entries add up over several loads: widgets and frames keep the first definition of a name,
 * placements and the header take the last.
 */
#include "skin/skin_description.h"

#include <memory>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/xml/xml.h>

namespace skin {

namespace {

// The fallback stands in only for a missing attribute; one that is present but empty comes back
// empty.
wxString Attr(const wxXmlNode* node, const char* name, const char* fallback = "")
{
    return node->GetAttribute(name, fallback);
}

// Only element children count; text, comments and processing instructions
// between them are skipped.
template <typename F>
void ForEachElement(const wxXmlNode* parent, F&& visit)
{
    for (const wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE)
            visit(child);
}

struct GroupInfo {
    const char* element;
    int32_t kind;
    // Attributes feeding the normal, pressed, over and disabled slots; null
    // for a slot the group leaves empty.
    const char* slots[4];
};

// Controls with other states reuse the same four slots: a checkbox keeps its "checked" picture in
// pressed, a gauge its foreground in normal and its background in pressed.
const GroupInfo kGroups[] = {
    {"Buttons", kButton, {"normal", "pressed", "over", "disabled"}},
    {"Checkboxes", kCheckBox, {"normal", "checked", "over", "disabled"}},
    {"Radiobuttons", kRadioButton, {"normal", "checked", "over", "disabled"}},
    {"Gauges", kGauge, {"foreground", "background", nullptr, "disabled"}},
    {"Sliders", kSlider, {"background", "slider", "over", "disabled"}},
    {"Panels", kPanel, {"background", nullptr, nullptr, "disabled"}},
};

void ReadGroup(wxSkinDescription& into, const GroupInfo& group, const wxXmlNode* element)
{
    ForEachElement(element, [&](const wxXmlNode* child) {
        wxString label = child->GetName();
        // All groups share one table, so each default needs its own key: "default" under "Buttons"
        // is stored as "defaultBUTTON", the key DefaultLookKey builds for the lookup.
        if (label == "default")
            label += KindName(group.kind);
        // The first definition of a label wins, even when the second comes from another group or a
        // later description.
        if (into.widgets.count(label)) {
            wxLogError("Group %s: Label \"%s\" allready in use", element->GetName(), label);
            return;
        }
        wxSkinWidgetDef def;
        def.kind = group.kind;
        def.shown = GroupShown(Attr(child, "shown", "true"));
        // Default looks supply pictures for many controls, so they take no position or size and
        // the four values stay at -1.
        if (!label.StartsWith("default")) {
            const Pair pos = ParsePair(Attr(child, "pos"));
            const Pair size = ParsePair(Attr(child, "size"));
            def.x = pos.first;
            def.y = pos.second;
            def.width = size.first;
            def.height = size.second;
        }
        // Same order as the slots of GroupInfo; the loop pairs the two arrays by index.
        wxString* slots[] = {&def.normal, &def.pressed, &def.over, &def.disabled};
        for (int i = 0; i < 4; ++i)
            if (group.slots[i])
                *slots[i] = Attr(child, group.slots[i]);
        into.widgets[label] = def;
    });
}

void ReadPlacements(wxSkinDescription& into, const wxXmlNode* element)
{
    ForEachElement(element, [&](const wxXmlNode* child) {
        wxSkinPlacement placement;
        placement.shown = PlacementShown(Attr(child, "shown", "true"));
        const Pair pos = ParsePair(Attr(child, "pos"));
        const Pair size = ParsePair(Attr(child, "size"));
        placement.x = pos.first;
        placement.y = pos.second;
        placement.width = size.first;
        placement.height = size.second;
        // A repeated name replaces the earlier placement without a message, unlike in the widget
        // groups and frames.
        into.placements[child->GetName()] = placement;
    });
}

void ReadTransparency(wxSkinDescription& into, const wxXmlNode* element)
{
    // All three channels are assigned together, so the initial 255, 0, 255 lasts only while no
    // description has a "Transparency" element.
    into.red = ParseUnsigned(Attr(element, "red"));
    into.green = ParseUnsigned(Attr(element, "green"));
    into.blue = ParseUnsigned(Attr(element, "blue"));
}

wxSkinFontDef ReadFont(const wxXmlNode* node)
{
    wxSkinFontDef font;
    // Set by the mere presence of the element; MakeFont then uses this definition instead of the
    // system font, whatever attributes are given.
    font.set = true;
    font.face = Attr(node, "name");
    font.pointSize = ParseInt(Attr(node, "size"));
    const wxString weight = Attr(node, "weight");
    font.weight = weight == "bold"    ? wxSkinFontDef::WEIGHT_BOLD
                  : weight == "light" ? wxSkinFontDef::WEIGHT_LIGHT
                                      : wxSkinFontDef::WEIGHT_NORMAL;
    font.underline = IsExactly(Attr(node, "underline", "false"), "true");
    font.italic = IsExactly(Attr(node, "italic", "false"), "true");
    return font;
}

void ReadBox(wxSkinBoxDef& box, const wxXmlNode* node, bool withRelation)
{
    const Rect measure = ParseRect(Attr(node, "measure"));
    box.x = measure.x;
    box.y = measure.y;
    box.width = measure.width;
    box.height = measure.height;
    box.normal = Attr(node, "normal");
    box.over = Attr(node, "over");
    box.pressed = Attr(node, "pressed");
    // Simple frames pass false: their "relate_to" is not read and the relation stays at absolute.
    if (withRelation)
        box.relation = ParseRelation(Attr(node, "relate_to", "absolute"), box.relation);
}

// The children both frame kinds share; false for a child this reader leaves
// to its caller.
template <typename Def>
bool ReadCommonFrameChild(Def& def, const wxXmlNode* child, bool withRelation)
{
    // Works for both definition types because they use the same member names for the title and the
    // three boxes.
    const wxString& name = child->GetName();
    if (name == "titleposition")
        def.titlePlacement = ParseTitlePlacement(Attr(child, "placement"));
    else if (name == "titlefont")
        def.titleFont = ReadFont(child);
    else if (name == "closebox")
        ReadBox(def.closeBox, child, withRelation);
    else if (name == "minimizebox")
        ReadBox(def.minimizeBox, child, withRelation);
    else if (name == "maximizebox")
        ReadBox(def.maximizeBox, child, withRelation);
    else
        return false;
    return true;
}

void ReadFrame(wxSkinDescription& into, const wxXmlNode* element)
{
    const wxString name = Attr(element, "name");
    // Only this table is checked. A simple frame may carry the same name, and the registry then
    // prefers the simple frame.
    if (into.frames.count(name)) {
        wxLogError("Frame named \"%s\" allready in use", name);
        return;
    }
    wxSkinFrameDef def;
    def.movable = IsExactly(Attr(element, "movable", "no"), "yes");
    def.guibuilder = Attr(element, "guibuilder");
    // Maps the element name of each border piece to the member that takes its "skin" attribute, so
    // a new piece needs only a new row.
    const struct {
        const char* element;
        wxString wxSkinFrameDef::*piece;
    } pieces[] = {
        {"top_left", &wxSkinFrameDef::topLeft},       {"top", &wxSkinFrameDef::top},
        {"top_right", &wxSkinFrameDef::topRight},     {"left", &wxSkinFrameDef::left},
        {"body", &wxSkinFrameDef::body},              {"right", &wxSkinFrameDef::right},
        {"bottom_left", &wxSkinFrameDef::bottomLeft}, {"bottom", &wxSkinFrameDef::bottom},
        {"bottom_right", &wxSkinFrameDef::bottomRight},
    };
    ForEachElement(element, [&](const wxXmlNode* child) {
        if (ReadCommonFrameChild(def, child, true))
            return;
        const wxString& childName = child->GetName();
        if (childName == "titlebar") {
            // The fallback must stay equal to kDefaultTitleBarHeight, so that a "titlebar" without
            // "height" gives the same frame as no "titlebar" at all.
            def.titleBarHeight = ParseInt(Attr(child, "height", "10"));
            return;
        }
        for (const auto& piece : pieces)
            if (childName == piece.element)
                def.*piece.piece = Attr(child, "skin");
    });
    // Stored only once all children are read, so the table never holds a half-filled frame.
    into.frames[name] = def;
}

void ReadSimpleFrame(wxSkinDescription& into, const wxXmlNode* element)
{
    const wxString name = Attr(element, "name");
    if (into.simpleFrames.count(name)) {
        wxLogError("Frame named \"%s\" allready in use", name);
        return;
    }
    wxSkinSimpleFrameDef def;
    def.movable = IsExactly(Attr(element, "movable", "no"), "yes");
    def.guibuilder = Attr(element, "guibuilder");
    def.skin = Attr(element, "skin");
    ForEachElement(element, [&](const wxXmlNode* child) {
        if (ReadCommonFrameChild(def, child, false))
            return;
        // Here the title bar is a free rectangle within the picture, whereas a "Frame" gives only
        // its height.
        if (child->GetName() == "titlebar")
            def.titleBar = ParseRect(Attr(child, "measure"));
        else if (child->GetName() == "client_area")
            def.clientArea = ParseRect(Attr(child, "measure"));
    });
    into.simpleFrames[name] = def;
}

}  // namespace

const char* KindName(int32_t kind)
{
    switch (kind) {
    case kButton: return "BUTTON";
    case kCheckBox: return "CHECKBOX";
    case kRadioButton: return "RADIOBUTTON";
    case kGauge: return "GAUGE";
    case kSlider: return "SLIDER";
    case kPanel: return "PANEL";
    default: return nullptr;
    }
}

// A kind without a name yields plain "default". ReadGroup never stores that key, since it extends
// such a label first, so the lookup for kStaticText finds nothing.
wxString DefaultLookKey(int32_t kind)
{
    wxString key = "default";
    if (const char* name = KindName(kind))
        key += name;
    return key;
}

namespace {

// Takes the name by value because making it absolute changes it.
wxString NativeToURL(wxFileName name)
{
    name.MakeAbsolute();
    // The file system takes the last ":" of a location as the end of its
    // protocol, so a ":" in a folder name must be escaped too.
    wxString url = wxFileSystem::FileNameToURL(name);
    // The first five characters are "file:", whose own colon must survive; "file:/tmp/a:b" becomes
    // "file:/tmp/a%3Ab". This comes after FileNameToURL, which would otherwise escape the new "%"
    // again.
    wxString path = url.Mid(5);
    path.Replace(":", "%3A");
    return url.Left(5) + path;
}

}  // namespace

wxString ToLocation(const wxString& location)
{
    // A location with "#zip:" in it normally names no native file and so passes through unchanged,
    // as does a path that does not exist.
    if (!wxFileName::FileExists(location))
        return location;
    return NativeToURL(wxFileName(location));
}

wxString FolderLocation(const wxString& folder)
{
    if (folder.empty() || !wxFileName::DirExists(folder))
        return folder;
    wxString url = NativeToURL(wxFileName::DirName(folder));
    // Keep the caller's convention: the paths appended may begin with "/".
    const bool slash = folder.EndsWith("/");
    // Strips the slashes the URL ends with but never cuts into "file:". Both "/tmp/skin" and
    // "/tmp/skin/" reach "file:/tmp/skin" here, and only the second gets its slash back.
    while (url.EndsWith("/") && url.length() > 5)
        url.RemoveLast();
    return slash ? url + "/" : url;
}

bool ReadSkinDocument(wxSkinDescription& into, wxInputStream& stream)
{
    wxXmlDocument document;
    document.Load(stream, "UTF-8");
    const wxXmlNode* root = document.IsOk() ? document.GetRoot() : nullptr;
    if (!root) {
        wxLogError("Couldn't get XML root.");
        return false;
    }

    wxSkinHeader header;
    header.name = Attr(root, "name");
    header.author = Attr(root, "author");
    header.comment = ExpandCommentBreaks(Attr(root, "comment"));
    header.screenshot = Attr(root, "screenshot");
    header.application = Attr(root, "application");
    header.customInfo = Attr(root, "customInfo");
    // Replaced as a whole by each description, so attributes missing from the newest one become
    // empty instead of keeping older text. A document without a root has returned before this and
    // changes nothing.
    into.header = header;

    // The name of the root is not checked, and sections with an unknown name are skipped.
    ForEachElement(root, [&](const wxXmlNode* section) {
        const wxString& name = section->GetName();
        if (name == "SimpleFrame")
            ReadSimpleFrame(into, section);
        else if (name == "Frame")
            ReadFrame(into, section);
        else if (name == "Widgets")
            ReadPlacements(into, section);
        else if (name == "Transparency")
            ReadTransparency(into, section);
        else
            for (const GroupInfo& group : kGroups)
                if (name == group.element)
                    ReadGroup(into, group, section);
    });
    // A rejected duplicate is logged but does not make the load fail.
    return true;
}

bool LoadSkinDescription(wxSkinDescription& into, const wxString& location)
{
    const wxString where = ToLocation(location);
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file;
    wxString prefix;
    {
        // The archive attempt is expected to fail for the folder form.
        LogSilencer quiet;
        // For an existing "/tmp/a.zip" the prefix is "file:/tmp/a.zip#zip:", and picture names are
        // appended directly to it.
        prefix = where + "#zip:";
        file.reset(fs.OpenFile(prefix + "skin.xml"));
        if (!file) {
            file.reset(fs.OpenFile(where));
            // In the folder form pictures lie beside the description: "file:/tmp/skin/skin.xml"
            // gives the prefix "file:/tmp/skin/".
            const int slash = where.Find('/', true);
            prefix = (slash == wxNOT_FOUND ? wxString() : where.Left(slash)) + "/";
        }
    }
    // One prefix serves all tables, so picture names resolve against the location loaded last.
    into.basePrefix = prefix;
    // Outside the silenced scope, or this message would be lost too.
    if (!file || !file->GetStream()) {
        wxLogError("Couldn't open the specified skin file.");
        return false;
    }
    // The stream belongs to the file object, which must live until the reading is done.
    return ReadSkinDocument(into, *file->GetStream());
}

}  // namespace skin
