#pragma once
// The toolkit's base library for the fuzz targets that read through it: its
// messages are formatted (that code runs too) and dropped.

#include <cstdlib>

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

namespace fuzzing {

class DroppingLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

inline void StartQuietToolkit()
{
    if (!wxInitialize())
        std::abort();
    delete wxLog::SetActiveTarget(new DroppingLog);
}

// For targets whose input must never trip the toolkit's assertions: in the
// program each one is a box in front of the user.
inline void FailOnToolkitAsserts()
{
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { std::abort(); });
}

}  // namespace fuzzing
