#pragma once
// The toolkit's base library for the fuzz targets that read through it: its
// messages are formatted (that code runs too) and dropped.

#include <cstdlib>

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

}  // namespace fuzzing
