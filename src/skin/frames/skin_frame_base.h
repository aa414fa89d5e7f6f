#pragma once
// What both skinned top-level frames share: the title bar and its buttons,
// moving by the title bar (or anywhere, when movable), resizing by the
// right and bottom borders, the title-bar menu and the shaping of the window
// to its picture.

#include <cstdint>

#include <wx/frame.h>
#include <wx/image.h>

class wxMenu;
class wxSizer;
class wxSkinButton;

class wxSkinFrameBase : public wxFrame {
public:
    wxSkinFrameBase();
    wxSkinFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                    const wxString& name = wxFrameNameStr);
    ~wxSkinFrameBase() override;

    // Always shaped; never decorated by the window manager, whose caption
    // would sit outside the shape where it cannot be cut away.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
                const wxString& name = wxFrameNameStr);

    // The frame draws its title itself.
    void SetTitle(const wxString& title) override;

    // During a drag, just before the frame moves; may change `pos`.
    virtual void OnFrameMoving(wxPoint& pos, wxPoint& dragOffset);
    // After the resize drag, the minimize action or the maximize button.
    virtual void OnFrameResized();
    virtual void OnCloseBox();
    virtual void OnMinimizeBox();
    virtual void OnMaximizeChanged(bool maximized);
    // For a window that lives as long as the program: a close request from
    // outside (the window manager's close, Alt+F4) does what the frame's own
    // close box does instead of destroying the window; only a close that
    // cannot be refused (the program ending) goes through.
    void CloseLikeCloseBox();

    // Wraps `sizer` between the frame's border spacers, takes it over and
    // lays out; false (nothing changes, the caller keeps `sizer`) when the
    // frame lacks what it needs for that.
    virtual bool SetClientSizer(wxSizer* sizer);
    virtual void UpdateBorders();

    // An invalid picture removes the button; otherwise the button is placed
    // at (x, y) with the picture's size.
    void SetCloseBox(int x, int y, const wxImage& picture);
    void SetMinimizeBox(int x, int y, const wxImage& picture);
    void SetMaximizeBox(int x, int y, const wxImage& picture);
    void SetCloseBoxOver(const wxImage& picture);
    void SetCloseBoxPressed(const wxImage& picture);
    void SetMinimizeBoxOver(const wxImage& picture);
    void SetMinimizeBoxPressed(const wxImage& picture);
    void SetMaximizeBoxOver(const wxImage& picture);
    void SetMaximizeBoxPressed(const wxImage& picture);
    wxSkinButton* GetCloseBox() const { return m_closeBox; }
    wxSkinButton* GetMinimizeBox() const { return m_minimizeBox; }
    wxSkinButton* GetMaximizeBox() const { return m_maximizeBox; }

    void SetTitleBar(const wxRect& rect) { m_titleBar = rect; }
    const wxRect& GetTitleBar() const { return m_titleBar; }
    void SetTitlePlacement(int32_t placement) { m_titlePlacement = placement; }
    int32_t GetTitlePlacement() const { return m_titlePlacement; }
    void SetMovable(bool movable) { m_movable = movable; }
    bool IsMovable() const { return m_movable; }
    bool IsResizable() const { return m_resizable; }
    int32_t GetResizeMode() const { return m_resizeMode; }

    // Shapes the frame to the picture's opaque pixels (the whole rectangle
    // for a picture without mask). An alpha channel without mask becomes a
    // mask first, in `image` itself.
    bool SetShapeFromImage(wxImage& image);

    // The title-bar menu: the frame's own minimize, maximize (or restore)
    // and close commands.
    wxMenu* CreateTitleBarMenu();

protected:
    bool m_resizable = false;
    int32_t m_resizeMode = 0;
    // The zone whose cursor the frame shows: the cursor changes only when
    // the pointer crosses into another zone, not at every motion.
    int32_t m_cursorZone = 0;
    int32_t m_titlePlacement;
    wxRect m_titleBar;
    wxSkinButton* m_closeBox = nullptr;
    wxSkinButton* m_minimizeBox = nullptr;
    wxSkinButton* m_maximizeBox = nullptr;
    bool m_movable = false;
    wxPoint m_dragOffset;

private:
    void SetBox(wxSkinButton*& box, wxWindowID id, int x, int y, const wxImage& picture);
    void EndDrag();

    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnCloseCommand(wxCommandEvent& event);
    void OnMinimizeCommand(wxCommandEvent& event);
    void OnMaximizeCommand(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxSkinFrameBase);
    wxDECLARE_EVENT_TABLE();
};
