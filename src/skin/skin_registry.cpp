/*
 * Binds skin definitions to live windows. LoadSkin fills the description tables and RegisterWindow
 * adds windows by name, in either order; ApplySkins then looks up each window's name and passes
 * the definition to the code for its table. Pictures are read at that moment from the base prefix
 * plus the reference, so a later load shows only after applying again. Frames go through two
 * function pointers that must be set beforehand.
 */
#include "skin/skin_registry.h"

#include <memory>

#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "skin/skin_picture.h"
#include "skin/skin_window.h"

wxSkinRegistry* wxSkinRegistry::ms_instance = nullptr;
wxSkinRegistry::SimpleFrameApplier wxSkinRegistry::ms_simpleFrameApplier = nullptr;
wxSkinRegistry::FrameApplier wxSkinRegistry::ms_frameApplier = nullptr;

wxSkinRegistry* wxSkinRegistry::Get()
{
    if (!ms_instance)
        ms_instance = new wxSkinRegistry;
    return ms_instance;
}

// Drops the definitions and the window table but not the windows themselves; the next Get starts
// with an empty registry.
void wxSkinRegistry::Destroy()
{
    delete ms_instance;
    ms_instance = nullptr;
}

namespace {

// An empty reference names no picture (the base prefix alone).
wxImage LoadReference(const wxSkinRegistry& registry, const wxString& base, const wxString& reference)
{
    return reference.empty() ? wxImage() : registry.LoadPicture(base + reference);
}

// The virtual file system keeps one zip handler for the whole process, even
// when the registry is destroyed and created again.
void AddZipHandlerOnce()
{
    // A static flag, not a member, because the handler outlives the registry; a member would add a
    // second handler after Destroy and Get.
    static bool added = false;
    if (!added) {
        wxFileSystem::AddHandler(new wxZipFSHandler);
        added = true;
    }
}

}  // namespace

wxSkinRegistry::wxSkinRegistry()
{
    {
        // Handlers registered before log a complaint for each duplicate.
        skin::LogSilencer quiet;
        wxInitAllImageHandlers();
    }
    AddZipHandlerOnce();
}

bool wxSkinRegistry::LoadSkin(const wxString& location)
{
    return skin::LoadSkinDescription(m_description, location);
}

bool wxSkinRegistry::RegisterWindow(const wxString& name, wxWindow* window)
{
    // The pointer is not owned and no method here removes it, so a window must stay alive as long
    // as skins may be applied.
    return m_windows.emplace(name, window).second;
}

wxWindow* wxSkinRegistry::FindWindow(const wxString& name) const
{
    const auto found = m_windows.find(name);
    return found == m_windows.end() ? nullptr : found->second;
}

wxColour wxSkinRegistry::GetTransparencyColour() const
{
    // Only the low byte of each channel counts: 255 stays 255, while 256 becomes 0.
    return wxColour(static_cast<unsigned char>(m_description.red & 0xFF),
                    static_cast<unsigned char>(m_description.green & 0xFF),
                    static_cast<unsigned char>(m_description.blue & 0xFF));
}

wxImage wxSkinRegistry::LoadPicture(const wxString& location) const
{
    wxImage image = skin::DecodePicture(location);
    // The mask uses the transparency colour known now, so the description must be loaded before
    // its pictures. A picture that failed to decode passes through as a null image.
    if (m_maskPictures)
        skin::MaskPicture(image, GetTransparencyColour());
    return image.IsOk() ? image : wxImage();
}

wxFont wxSkinRegistry::MakeFont(const wxSkinFontDef& def)
{
    if (!def.set)
        return wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
    const wxFontWeight weight = def.weight == wxSkinFontDef::WEIGHT_BOLD    ? wxFONTWEIGHT_BOLD
                                : def.weight == wxSkinFontDef::WEIGHT_LIGHT ? wxFONTWEIGHT_LIGHT
                                                                            : wxFONTWEIGHT_NORMAL;
    return wxFont(def.pointSize, wxFONTFAMILY_DEFAULT, def.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL, weight,
                  def.underline, def.face);
}

void wxSkinRegistry::ApplyDefaultLook(wxSkinWindow* window)
{
    if (!window)
        return;
    // Only the pictures of the default are used; the window keeps its place, size and visibility.
    const auto found = m_description.widgets.find(skin::DefaultLookKey(window->GetKind()));
    if (found == m_description.widgets.end()) {
        // Without a default the other three pictures are cleared, so none from an earlier look
        // remains beside the black pixel.
        window->SetDisabledImage(wxImage());
        window->SetPressedImage(wxImage());
        window->SetOverImage(wxImage());
        window->SetNormalImage(wxImage(1, 1, true));  // black
        return;
    }
    const wxSkinWidgetDef& def = found->second;
    const wxString& base = m_description.basePrefix;
    // A missing picture is not reported here; its slot simply receives a null image.
    skin::LogSilencer quiet;
    window->SetNormalImage(LoadReference(*this, base, def.normal));
    window->SetPressedImage(LoadReference(*this, base, def.pressed));
    window->SetOverImage(LoadReference(*this, base, def.over));
    window->SetDisabledImage(LoadReference(*this, base, def.disabled));
}

void wxSkinRegistry::ApplySkins()
{
    // The first table that names the window decides; a window of the wrong
    // class for that table is left alone, no other table is tried.
    for (const auto& [name, window] : m_windows)
        Apply(name, window);
}

void wxSkinRegistry::ApplySkinTo(const wxString& name)
{
    // An unregistered name is ignored.
    if (const auto it = m_windows.find(name); it != m_windows.end())
        Apply(name, it->second);
}

void wxSkinRegistry::Apply(const wxString& name, wxWindow* window)
{
    if (!window)
        return;
    // Names are looked up in a fixed order: simple frames, frames, widgets, placements. A name
    // found both as a widget and as a placement therefore never reaches the placement.
    if (const auto it = m_description.simpleFrames.find(name); it != m_description.simpleFrames.end()) {
        ApplySimpleFrame(window, it->second);
    } else if (const auto fr = m_description.frames.find(name); fr != m_description.frames.end()) {
        ApplyFrame(window, fr->second);
    } else if (const auto wd = m_description.widgets.find(name); wd != m_description.widgets.end()) {
        ApplyWidget(window, wd->second);
    } else if (const auto pl = m_description.placements.find(name); pl != m_description.placements.end()) {
        ApplyPlacement(window, pl->second);
    }
}

void wxSkinRegistry::SetFrameAppliers(SimpleFrameApplier simpleFrame, FrameApplier frame)
{
    // Both pointers are replaced together; passing null turns that kind of frame off.
    ms_simpleFrameApplier = simpleFrame;
    ms_frameApplier = frame;
}

// The frames' own code decides whether the window is a frame of the right
// kind; before any frame exists no window can be one.
bool wxSkinRegistry::ApplySimpleFrame(wxWindow* window, const wxSkinSimpleFrameDef& def)
{
    // False also when no applier is set. Apply ignores the result, so such a window just stays as
    // it was.
    return ms_simpleFrameApplier && ms_simpleFrameApplier(*this, window, def);
}

bool wxSkinRegistry::ApplyFrame(wxWindow* window, const wxSkinFrameDef& def)
{
    return ms_frameApplier && ms_frameApplier(*this, window, def);
}

void wxSkinRegistry::ApplyWidget(wxWindow* window, const wxSkinWidgetDef& def)
{
    // A plain toolkit window registered under a widget's name ends here, with its size and
    // visibility unchanged too.
    auto* skinned = dynamic_cast<wxSkinWindow*>(window);
    if (!skinned)
        return;
    const wxString& base = m_description.basePrefix;
    {
        skin::LogSilencer quiet;
        skinned->SetNormalImage(LoadReference(*this, base, def.normal));
        skinned->SetPressedImage(LoadReference(*this, base, def.pressed));
        skinned->SetOverImage(LoadReference(*this, base, def.over));
        skinned->SetDisabledImage(LoadReference(*this, base, def.disabled));
    }
    // A coordinate of -1 keeps the current position, and a width or height of -1 lets the toolkit
    // choose the size.
    skinned->SetSize(def.x, def.y, def.width, def.height, wxSIZE_AUTO);
    skinned->Show(def.shown);
}

void wxSkinRegistry::ApplyPlacement(wxWindow* window, const wxSkinPlacement& placement)
{
    // Needs no skinned class, so ordinary windows can be placed, shown or hidden by a skin.
    window->SetSize(placement.x, placement.y, placement.width, placement.height, wxSIZE_AUTO);
    window->Show(placement.shown);
}
