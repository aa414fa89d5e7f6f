/*
 * Turns a skin definition into calls on a live frame. Each of the two appliers casts the window to
 * its own frame type, hides it, loads the pictures through the registry, hands over pictures,
 * buttons, title bar and font, then refreshes the borders and runs the layout text the definition
 * names. Pictures go in before the borders are updated, and the layout comes last because it may
 * put a new client sizer into the frame. The registry reaches both appliers through function
 * pointers.
 */
#include "skin/frames/skin_frame_apply.h"

#include <memory>

#include <wx/filesys.h>
#include <wx/settings.h>
#include <wx/sstream.h>
#include <wx/stream.h>

#include "layout/frame_layout.h"
#include "skin/frames/skin_frame.h"
#include "skin/frames/skin_simple_frame.h"
#include "skin/skin_registry.h"

namespace skin {

namespace {

// An empty reference gives an invalid image, which the box setters take as "remove this button".
// Prefix and reference are joined as they are, with no separator added: "skins/" and "top.png"
// give "skins/top.png".
wxImage Picture(const wxSkinRegistry& registry, const wxString& reference)
{
    return reference.empty() ? wxImage() : registry.LoadPicture(registry.GetBasePrefix() + reference);
}

// Hidden while its skin changes, shown again afterwards.
class HiddenWhileApplying {
public:
    // The visibility is read before Hide() changes it, so a frame that was hidden all along stays
    // hidden afterwards.
    explicit HiddenWhileApplying(wxWindow* window) : window_(window), wasShown_(window->IsShown())
    {
        if (wasShown_)
            window_->Hide();
    }
    // Runs on each way out of the scope, early returns included.
    ~HiddenWhileApplying()
    {
        if (wasShown_)
            window_->Show();
    }
    // A copy would show the window a second time, possibly while the first guard still wants it
    // hidden.
    HiddenWhileApplying(const HiddenWhileApplying&) = delete;
    HiddenWhileApplying& operator=(const HiddenWhileApplying&) = delete;

private:
    wxWindow* window_;
    bool wasShown_;
};

using BoxSetter = void (wxSkinFrameBase::*)(int, int, const wxImage&);
using BoxPictureSetter = void (wxSkinFrameBase::*)(const wxImage&);

// The normal picture must go first: it creates or removes the button, and the over and pressed
// setters do nothing while there is no button.
void ApplyBox(const wxSkinRegistry& registry, wxSkinFrameBase& frame, const wxSkinBoxDef& box, BoxSetter set,
              BoxPictureSetter setOver, BoxPictureSetter setPressed)
{
    (frame.*set)(box.x, box.y, Picture(registry, box.normal));
    (frame.*setOver)(Picture(registry, box.over));
    (frame.*setPressed)(Picture(registry, box.pressed));
}

void ApplyBoxes(const wxSkinRegistry& registry, wxSkinFrameBase& frame, const wxSkinBoxDef& close,
                const wxSkinBoxDef& minimize, const wxSkinBoxDef& maximize)
{
    ApplyBox(registry, frame, close, &wxSkinFrameBase::SetCloseBox, &wxSkinFrameBase::SetCloseBoxOver,
             &wxSkinFrameBase::SetCloseBoxPressed);
    ApplyBox(registry, frame, minimize, &wxSkinFrameBase::SetMinimizeBox, &wxSkinFrameBase::SetMinimizeBoxOver,
             &wxSkinFrameBase::SetMinimizeBoxPressed);
    ApplyBox(registry, frame, maximize, &wxSkinFrameBase::SetMaximizeBox, &wxSkinFrameBase::SetMaximizeBoxOver,
             &wxSkinFrameBase::SetMaximizeBoxPressed);
}

// The text the layout reference names, read whole; skipped silently when it
// cannot be opened.
void ApplyLayoutReference(const wxSkinRegistry& registry, wxSkinFrameBase& frame, const wxString& reference)
{
    if (reference.empty())
        return;
    wxFileSystem fs;
    // OpenFile() hands over ownership of the file, and gives null when the reference cannot be
    // opened.
    std::unique_ptr<wxFSFile> file(fs.OpenFile(registry.GetBasePrefix() + reference));
    if (!file || !file->GetStream())
        return;
    wxString text;
    wxStringOutputStream out(&text, wxConvUTF8);
    // Copies the stream to its end, decoding the bytes as UTF-8 into `text`.
    out.Write(*file->GetStream());
    // The registered windows the text names are placed, not created.
    layout::ApplyFrameLayout(&frame, text, registry.GetWindows(),
                             [&frame](wxSizer* sizer) { return frame.SetClientSizer(sizer); });
}

wxRect ToRect(const skin::Rect& rect)
{
    return wxRect(rect.x, rect.y, rect.width, rect.height);
}

// An invalid picture counts as 0, so a missing piece adds nothing to the frame size; wxImage
// asserts when asked for the size of an invalid picture.
int Width(const wxImage& picture)
{
    return picture.IsOk() ? picture.GetWidth() : 0;
}

int Height(const wxImage& picture)
{
    return picture.IsOk() ? picture.GetHeight() : 0;
}

}  // namespace

bool ApplySimpleFrameDef(wxSkinRegistry& registry, wxWindow* window, const wxSkinSimpleFrameDef& def)
{
    // A null window fails the cast as well, so it also ends in false.
    auto* frame = dynamic_cast<wxSkinSimpleFrame*>(window);
    if (!frame)
        return false;
    {
        // The inner scope makes the frame visible again before the IsShown() test below; without
        // it that test would always see a hidden frame.
        HiddenWhileApplying hidden(frame);
        const wxImage picture = Picture(registry, def.skin);
        frame->SetSourceImage(picture);
        frame->SetCurrentImage(picture);
        // A picture that failed leaves size and outline as they were (the
        // window system has no window of size 0).
        if (picture.IsOk()) {
            frame->SetClientSize(picture.GetSize());
            // The size equals the picture's own, but the call is still needed: ScaleTo() also
            // shapes the window to the new picture.
            frame->ScaleTo(picture.GetWidth(), picture.GetHeight());
        }
        frame->SetMovable(def.movable);
        frame->SetClientArea(ToRect(def.clientArea));
        ApplyBoxes(registry, *frame, def.closeBox, def.minimizeBox, def.maximizeBox);
        frame->SetTitleBar(ToRect(def.titleBar));
        frame->SetTitlePlacement(def.titlePlacement);
        frame->SetFont(wxSkinRegistry::MakeFont(def.titleFont));
        // Resizes the spacers of a sizer already in the frame, using the picture and client area
        // set above. It matters when no layout follows to replace that sizer.
        frame->UpdateBorders();
        ApplyLayoutReference(registry, *frame, def.guibuilder);
    }
    // Restoring a hidden frame would show it (GTK deiconifies by mapping).
    if (frame->IsShown())
        frame->Restore();
    // True says that the window was of the right kind, not that the pictures or the layout could
    // be loaded.
    return true;
}

bool ApplyFrameDef(wxSkinRegistry& registry, wxWindow* window, const wxSkinFrameDef& def)
{
    auto* frame = dynamic_cast<wxSkinFrame*>(window);
    if (!frame)
        return false;
    // Lasts until the function returns, so the composing and the layout below happen out of sight.
    HiddenWhileApplying hidden(frame);
    const wxImage top = Picture(registry, def.top);
    const wxImage topLeft = Picture(registry, def.topLeft);
    const wxImage topRight = Picture(registry, def.topRight);
    const wxImage bottom = Picture(registry, def.bottom);
    const wxImage left = Picture(registry, def.left);
    frame->SetTopImage(top);
    frame->SetTopLeftImage(topLeft);
    frame->SetTopRightImage(topRight);
    frame->SetBottomImage(bottom);
    frame->SetBottomLeftImage(Picture(registry, def.bottomLeft));
    frame->SetBottomRightImage(Picture(registry, def.bottomRight));
    frame->SetLeftImage(left);
    frame->SetRightImage(Picture(registry, def.right));
    frame->SetBodyImage(Picture(registry, def.body));
    // The natural size, with each stretched edge at its own length: corners 20 and 30 wide around
    // a 200 wide top give 250.
    const int width = Width(top) + Width(topLeft) + Width(topRight);
    const int height = Height(topLeft) + Height(bottom) + Height(left);

    frame->SetMovable(def.movable);
    ApplyBoxes(registry, *frame, def.closeBox, def.minimizeBox, def.maximizeBox);
    frame->SetBoxRelations(def.closeBox.relation, def.minimizeBox.relation, def.maximizeBox.relation);
    frame->SetTitleBar(wxRect(0, 0, 0, def.titleBarHeight));
    frame->SetTitlePlacement(def.titlePlacement);
    frame->SetFont(wxSkinRegistry::MakeFont(def.titleFont));
    // Keeps the position. The size event composes the picture, but comes
    // only when the size changes, and late for a hidden window: compose now.
    if (width > 0 && height > 0)
        frame->SetSize(-1, -1, width, height, 0);
    frame->Recompose();
    frame->UpdateBorders();
    ApplyLayoutReference(registry, *frame, def.guibuilder);
    return true;
}

// Safe to repeat, as it hands over the same two pointers each time; the constructors of the base
// frame call it for every frame made.
void InstallFrameApplier()
{
    wxSkinRegistry::SetFrameAppliers(&ApplySimpleFrameDef, &ApplyFrameDef);
}

}  // namespace skin
