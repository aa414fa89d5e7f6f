#pragma once
// The nine-piece skinned frame: corners at their own size, edges and body
// stretched, composed afresh for every client size.

#include <cstdint>

#include "skin/frames/skin_frame_base.h"

class wxSkinFrame : public wxSkinFrameBase {
public:
    wxSkinFrame();
    // An invalid picture gives a 1 x 1 black frame until the skin arrives.
    wxSkinFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~wxSkinFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxImage& picture = wxImage(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);

    // None of the piece setters composes or repaints. The top piece's width
    // becomes the title bar's width; the others lose an alpha channel to a
    // mask.
    void SetTopImage(const wxImage& picture);
    void SetTopLeftImage(const wxImage& picture);
    void SetTopRightImage(const wxImage& picture);
    void SetBottomImage(const wxImage& picture);
    void SetBottomLeftImage(const wxImage& picture);
    void SetBottomRightImage(const wxImage& picture);
    void SetLeftImage(const wxImage& picture);
    void SetRightImage(const wxImage& picture);
    void SetBodyImage(const wxImage& picture);

    // Relation codes of the title-bar buttons (1: follows the right end of
    // the top strip).
    void SetBoxRelations(int32_t close, int32_t minimize, int32_t maximize);

    void ShowTitle(bool show = true);
    bool IsTitleShown() const { return m_showTitle; }

    // Composes the picture for a w x h client area and sets the size hints;
    // false (nothing changes) while a border piece is missing.
    bool Compose(int width, int height);
    const wxImage& GetComposedImage() const { return m_composed; }

    bool SetClientSizer(wxSizer* sizer) override;
    // Replaces the bottom border spacer by `sizer` (at least the bottom
    // piece's height) and takes it over; false when the frame has no sizer
    // (the caller keeps `sizer`).
    bool SetBottomSizer(wxSizer* sizer);
    void UpdateBorders() override;

    // What a size event does: compose for the client size, reshape, repaint
    // and lay out.
    void Recompose();

    virtual void PaintFrame();

private:
    bool HasBorderPieces() const;
    void MoveRelatedBox(wxSkinButton* box, int32_t relation, int32_t& skinX, int topMid);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxImage m_composed;
    // m_composed as the paint draws it; made at the first paint after a
    // composition.
    wxBitmap m_composedBitmap;
    // What the last composition by a size event was for: the client size
    // and the pieces (each setter counts).
    wxSize m_composedSize = wxDefaultSize;
    unsigned m_piecesVersion = 0, m_composedVersion = 0;
    wxImage m_top, m_topLeft, m_topRight, m_bottom, m_bottomLeft, m_bottomRight, m_left, m_right, m_body;
    int32_t m_closeSkinX = -1;
    int32_t m_closeRelation = 0;
    int32_t m_minimizeSkinX = -1;
    int32_t m_minimizeRelation = 0;
    int32_t m_maximizeSkinX = -1;
    int32_t m_maximizeRelation = 0;
    bool m_showTitle = true;

    wxDECLARE_DYNAMIC_CLASS(wxSkinFrame);
    wxDECLARE_EVENT_TABLE();
};
