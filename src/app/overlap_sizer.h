#pragma once
// A vertical box sizer whose negative spacers move the rows after them up,
// so that controls of different rows share one visual line (the toolkit's
// box sizer counts negative sizes in its minimum but lays them out as 0).

#include <wx/sizer.h>

class OverlapSizer : public wxBoxSizer {
public:
    OverlapSizer() : wxBoxSizer(wxVERTICAL) {}

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;
};
