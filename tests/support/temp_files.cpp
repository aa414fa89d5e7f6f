/*
 * Gives a test a folder of its own under /tmp, fills it with files and removes the whole tree when
 * the TempFolder goes; WriteZip packs named contents into an archive.
 */
#include "support/temp_files.h"

#include <cstdlib>
#include <fstream>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace testsupport {

TempFolder::TempFolder(const std::string& nameHint)
{
    std::string pattern = "/tmp/orvana-" + nameHint + "-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        path_ = buffer.data();
}

TempFolder::~TempFolder()
{
    desktop::RemoveTree(path_);
}

void TempFolder::Write(const std::string& relative, const std::string& content) const
{
    const std::string full = File(relative);
    // An ofstream creates no folders, so missing parents are made first.
    wxFileName::Mkdir(wxFileName(wxString::FromUTF8(full)).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream out(full, std::ios::binary);
    out << content;
}

bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    wxFFileOutputStream file(wxString::FromUTF8(path));
    if (!file.IsOk())
        return false;
    wxZipOutputStream zip(file);
    for (const auto& [name, content] : members) {
        if (!zip.PutNextEntry(wxString::FromUTF8(name)))
            return false;
        zip.Write(content.data(), content.size());
    }
    // The zip closes first because it still writes its directory of members into the file.
    return zip.Close() && file.Close();
}

}  // namespace testsupport
