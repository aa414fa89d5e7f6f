#pragma once
// Temporary folders of tests and benchmarks, and whole trees removed.

#include <string>
#include <vector>

namespace desktop {

// A fresh folder $TMPDIR/<prefix>XXXXXX (/tmp without TMPDIR); empty when
// none could be made.
std::string MakeTempDir(const std::string& prefix);
// Removes `path` and everything below it, links not followed.
void RemoveTree(const std::string& path);
// The files below `root` as "/a/b", sorted; folders are walked, not listed.
std::vector<std::string> ListTree(const std::string& root);
std::string ReadFile(const std::string& path);

// A MakeTempDir folder removed with everything in it at the end of the scope.
class TempDir {
public:
    explicit TempDir(const std::string& prefix) : path_(MakeTempDir(prefix)) {}
    ~TempDir() { RemoveTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace desktop
