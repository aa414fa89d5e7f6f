#pragma once
// Files made by the tests themselves: a temporary folder, text written into
// it, and zip archives (skins may live in one).

#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "support/desktop/temp_dir.h"

namespace testsupport {

// A fresh folder below /tmp, removed with everything in it at the end of
// the scope. `nameHint` becomes part of the folder name (it may hold "#").
class TempFolder {
public:
    explicit TempFolder(const std::string& nameHint = "skin");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes `content` to `relative`, making the folders on the way.
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::string path_;
};

// Reads a whole file; empty when it cannot be read.
using desktop::ReadFile;

// Writes a zip archive whose members are the given (name, content) pairs.
bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace testsupport
