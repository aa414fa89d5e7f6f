/*
 * Collects the MP4 and transport stream names of one folder and answers which name comes after or
 * before a given one. Scan fills and sorts names_; lookups by name go through Find, a binary
 * search that works only because the sort used the same comparison. The Get methods answer the
 * neighbour itself, while the Step methods go round the list in a circle and put each candidate to
 * the caller's test. The disk is read in Scan alone, so the names are as old as the last one.
 */
#include "recordings/file_scanner.h"

#include <algorithm>
#include <cstring>

#include "platform/directory.h"
#include "telemetry/recording_kind.h"

namespace {

// Byte order (unsigned, as strncmp) over at most kCompareLength characters.
int CompareNames(const char* a, std::size_t lengthA, const char* b, std::size_t lengthB)
{
    const std::size_t limitA = std::min(lengthA, FileScanner::kCompareLength);
    const std::size_t limitB = std::min(lengthB, FileScanner::kCompareLength);
    const int prefix = std::memcmp(a, b, std::min(limitA, limitB));
    if (prefix != 0)
        return prefix;
    // The common part is equal here, so the shorter name sorts first: "a.ts" comes before "a.ts2".
    return limitA < limitB ? -1 : (limitA > limitB ? 1 : 0);
}

bool NameLess(const std::string& a, const std::string& b)
{
    return CompareNames(a.data(), a.size(), b.data(), b.size()) < 0;
}

}  // namespace

bool FileScanner::Scan(const std::string& folder)
{
    names_.clear();
    std::vector<std::string> files;
    if (!platform::ListPlainFiles(folder, &files))
        return false;
    names_.reserve(files.size());
    for (std::string& file : files) {
        const RecordingKind kind = GetRecordingKind(file.c_str());
        if (kind == KIND_MP4 || kind == KIND_TS)
            names_.push_back(std::move(file));
    }
    // Stable, so names equal over the compared length keep the folder's
    // order and "the first equal one" is well defined.
    std::stable_sort(names_.begin(), names_.end(), NameLess);
    return true;
}

const char* FileScanner::GetFirstName() const
{
    return names_.empty() ? nullptr : names_.front().c_str();
}

std::ptrdiff_t FileScanner::Find(const char* name) const
{
    if (!name)
        return -1;
    // Stops at kCompareLength, so a longer name is cut just as CompareNames cuts the stored ones.
    const std::size_t length = ::strnlen(name, kCompareLength);
    // The list is sorted by the same comparison, so the first equal name is
    // the lower bound: a logarithmic lookup per step of the player.
    const auto it = std::lower_bound(names_.begin(), names_.end(), name,
                                     [length](const std::string& stored, const char* wanted) {
                                         return CompareNames(stored.data(), stored.size(), wanted, length) < 0;
                                     });
    // The lower bound is only the first name not less than the wanted one: "b.ts" looked up among
    // "a.ts" and "c.ts" stops at "c.ts", so equality still has to be checked.
    if (it == names_.end() || CompareNames(it->data(), it->size(), name, length) != 0)
        return -1;
    return it - names_.begin();
}

const char* FileScanner::GetNextName(const char* name) const
{
    const std::ptrdiff_t index = Find(name);
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= names_.size())
        return nullptr;
    return names_[static_cast<std::size_t>(index) + 1].c_str();
}

const char* FileScanner::GetPreviousName(const char* name) const
{
    const std::ptrdiff_t index = Find(name);
    if (index < 0)
        return nullptr;
    if (index == 0)
        return names_.back().c_str();
    return names_[static_cast<std::size_t>(index) - 1].c_str();
}

const char* FileScanner::StepNext(const char* name, const Usable& usable) const
{
    if (names_.empty())
        return nullptr;
    const std::ptrdiff_t from = Find(name);
    const std::size_t count = names_.size();
    // Not listed: the first name comes first.
    std::size_t at = from < 0 ? 0 : (static_cast<std::size_t>(from) + 1) % count;
    // Starting one past `from` and trying count names puts the name itself last: with three names
    // and `from` 1 the order is 2, 0, 1.
    for (std::size_t tried = 0; tried < count; ++tried, at = (at + 1) % count) {
        if (usable(names_[at].c_str()))
            return names_[at].c_str();
    }
    return nullptr;
}

const char* FileScanner::StepPrevious(const char* name, const Usable& usable) const
{
    const std::ptrdiff_t from = Find(name);
    if (from < 0)
        return nullptr;
    const std::size_t count = names_.size();
    // Adding count first keeps the unsigned value from wrapping below zero: `from` 0 of 3 gives (0
    // + 3 - 1) % 3 = 2. count is not 0, since Find found a name.
    std::size_t at = (static_cast<std::size_t>(from) + count - 1) % count;
    for (std::size_t tried = 0; tried < count; ++tried, at = (at + count - 1) % count) {
        if (usable(names_[at].c_str()))
            return names_[at].c_str();
    }
    return nullptr;
}
