/*
 * Makes, lists, reads and removes files and folders for the tests. Failures show as empty results
 * rather than errors: no folder made, nothing listed, no text read. RemoveTree accepts such an
 * empty path, so a TempDir whose folder could not be made cleans up without harm.
 */
#include "support/desktop/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace desktop {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // A result other than 0 stops the walk at that entry.
    return ::remove(path);
}

}  // namespace

std::string MakeTempDir(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp writes the final name over the six X's, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void RemoveTree(const std::string& path)
{
    if (path.empty() || path == "/")
        return;
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> ListTree(const std::string& root)
{
    std::vector<std::string> out;
    // Held in a std::function so that the lambda can call itself. For root "/t", the file /t/a/b
    // is listed as "/a/b".
    std::function<void(const std::string&)> walk = [&](const std::string& rel) {
        DIR* dir = ::opendir((root + rel).c_str());
        if (!dir)
            return;
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = rel + "/" + name;
            struct stat st;
            // lstat does not follow links, so a link to a folder is listed as an entry and cannot
            // lead the walk into a loop.
            if (::lstat((root + child).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                walk(child);
            else
                out.push_back(child);
        }
        ::closedir(dir);
    };
    walk("");
    // readdir gives no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace desktop
