#pragma once
// Listing a folder's plain files without a stat call per entry: memory cards
// hold thousands of recordings and the list is read on every folder change.

#include <string>
#include <vector>

namespace platform {

// Appends to `names` the bare names of the folder's plain files, in the order
// the system delivers them: regular files and links that lead to a regular
// file (as a file manager shows them). Subfolders, hidden names (a leading
// dot), links to folders, dangling links and special files (pipes, sockets,
// devices) are left out. Only entries whose type the folder does not report
// directly (links, and file systems that report no types) cost a stat call.
// False when the folder cannot be opened; `names` is untouched then.
bool ListPlainFiles(const std::string& folder, std::vector<std::string>* names);

}  // namespace platform
