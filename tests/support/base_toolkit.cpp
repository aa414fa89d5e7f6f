/*
 * Starts the toolkit's base library for a test program and collects logged errors in one static
 * list; the log target is removed before the library shuts down.
 */
#include "support/base_toolkit.h"

#include <wx/init.h>
#include <wx/log.h>

namespace testsupport {

namespace {

class CollectingLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        // Graver levels have smaller numbers, so fatal errors are kept too.
        if (level <= wxLOG_Error)
            BaseToolkit::Errors().push_back(msg.utf8_string());
    }
};

}  // namespace

void BaseToolkit::SetUp()
{
    ASSERT_TRUE(wxInitialize());
    delete wxLog::SetActiveTarget(new CollectingLog);
}

void BaseToolkit::TearDown()
{
    delete wxLog::SetActiveTarget(nullptr);
    wxUninitialize();
}

std::vector<std::string>& BaseToolkit::Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

}  // namespace testsupport
