// The recording scanner on real folders made by each test.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "recordings/file_scanner.h"
#include "support/desktop/temp_dir.h"

namespace {

// A fresh folder below /tmp, removed with everything in it at the end.
class TempFolder : public desktop::TempDir {
public:
    TempFolder() : desktop::TempDir("orvana-scan-") {}
    // Joins a name to the folder's path without checking it, so it also serves for paths that do
    // not exist, such as first / "missing".
    std::string operator/(const std::string& name) const { return Path() + "/" + name; }

    // Makes an empty file, which is enough here because the scan is expected to list it by name
    // and type. Nested names such as "sub.mp4/inside.mp4" need their folder made first.
    void File(const std::string& name) const
    {
        const int fd = ::open((*this / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    void Folder(const std::string& name) const { ASSERT_EQ(::mkdir((*this / name).c_str(), 0755), 0) << name; }
    // The target is stored as given and resolves from the link's own folder. It need not exist,
    // which is how the dangling link is made.
    void Link(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(::symlink(target.c_str(), (*this / name).c_str()), 0) << name;
    }
};

// Collects the list the way a caller steps through it: each name handed out is the key that asks
// for the next, until null.
std::vector<std::string> AllNames(const FileScanner& scanner)
{
    std::vector<std::string> names;
    for (const char* name = scanner.GetFirstName(); name; name = scanner.GetNextName(name)) {
        names.emplace_back(name);
        // Stops at one name more than the count, so with 2 recordings a cycle gives 3 names and
        // fails the compare instead of hanging the test.
        if (names.size() > scanner.GetCount())
            break;  // a cycle would never end
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(FileScanner, ListsRecordingKindsInByteOrder)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // Made out of order on purpose, so the sorted result cannot come from the order of creation.
    for (const char* name : {"d.txt", "b.ts", "c.avi", "a.MP4", "clip9.ts", "clip10.ts", "B.mp4", "x.y.mp4",
                             "noext", "mp4", "e.Ts", "f.tsv", "g.mp4v", "h.mp", "i.", "j.TS.bak"})
        folder.File(name);
    // A folder with a recording's name must be neither listed nor entered: sub.mp4 itself and
    // inside.mp4 are both absent from the expected names.
    folder.Folder("sub.mp4");
    folder.File(".hidden.mp4");
    folder.File("sub.mp4/inside.mp4");

    FileScanner scanner;
    scanner.Scan(folder.Path());
    // Byte order: capitals before small letters, digit by digit. The kind
    // looks at the first dot, so x.y.mp4 is no recording but j.TS.bak and
    // f.tsv are transport streams and g.mp4v an MP4.
    EXPECT_EQ(AllNames(scanner),
              (Names{"B.mp4", "a.MP4", "b.ts", "clip10.ts", "clip9.ts", "e.Ts", "f.tsv", "g.mp4v", "j.TS.bak"}));
    // Of the 16 visible files 7 are turned down: d.txt, c.avi, x.y.mp4, noext, mp4, h.mp and "i.",
    // which leaves 9.
    EXPECT_EQ(scanner.GetCount(), 9u);
}

TEST(FileScanner, OtherFilesAndSubfoldersAreSkipped)
{
    TempFolder folder;
    for (const char* name : {"a.MP4", "b.ts", "c.avi", "d.txt"})
        folder.File(name);
    // The folder's name would pass as a recording, so it is the type that keeps it out.
    folder.Folder("e.mp4");
    FileScanner scanner;
    scanner.Scan(folder.Path());
    EXPECT_EQ(AllNames(scanner), (Names{"a.MP4", "b.ts"}));
}

// A link is listed under its own name when it ends at a regular file; links to a folder or to
// nothing, and the FIFO, are left out although their names fit.
TEST(FileScanner, LinksCountByWhatTheyLeadTo)
{
    TempFolder folder;
    folder.File("real.mp4");
    folder.Folder("dir");
    folder.Link("real.mp4", "link.mp4");
    folder.Link("dir", "dirlink.mp4");
    folder.Link("missing.mp4", "dangling.mp4");
    ASSERT_EQ(::mkfifo((folder / "pipe.ts").c_str(), 0644), 0);

    FileScanner scanner;
    scanner.Scan(folder.Path());
    EXPECT_EQ(AllNames(scanner), (Names{"link.mp4", "real.mp4"}));
}

TEST(FileScanner, EachScanReplacesTheList)
{
    TempFolder first;
    TempFolder second;
    first.File("a.mp4");
    first.File("b.mp4");
    second.File("z.ts");

    FileScanner scanner;
    // Before the first scan the list is empty, and asking for its first name gives null.
    EXPECT_EQ(scanner.GetFirstName(), nullptr);
    scanner.Scan(first.Path());
    EXPECT_EQ(AllNames(scanner), (Names{"a.mp4", "b.mp4"}));
    scanner.Scan(second.Path());
    EXPECT_EQ(AllNames(scanner), (Names{"z.ts"}));

    // A folder that cannot be read empties the list.
    scanner.Scan(first / "missing");
    EXPECT_EQ(scanner.GetCount(), 0u);
    EXPECT_EQ(scanner.GetFirstName(), nullptr);
    // "z.ts" was in the previous list. Looking it up now must give null both ways, so nothing of
    // the old list may linger.
    EXPECT_EQ(scanner.GetNextName("z.ts"), nullptr);
    EXPECT_EQ(scanner.GetPreviousName("z.ts"), nullptr);

    // The list is filled again first, so that the count of 0 after the next scan shows it was
    // emptied and had not merely stayed empty.
    scanner.Scan(first.Path());
    scanner.Scan(first / "a.mp4");  // a file, not a folder
    EXPECT_EQ(scanner.GetCount(), 0u);
    scanner.Scan("");
    EXPECT_EQ(scanner.GetCount(), 0u);
}

struct StepCase {
    const char* name;
    const char* next;      // null: none
    const char* previous;  // null: none
};

// Compares two names of which either may be null. ASSERT_NE comes before the string compare, so a
// missing name ends the check with its own message.
void ExpectName(const char* actual, const char* expected, const char* what, const char* name)
{
    if (expected) {
        ASSERT_NE(actual, nullptr) << what << " of " << (name ? name : "(null)");
        EXPECT_STREQ(actual, expected) << what << " of " << (name ? name : "(null)");
    } else {
        // The message is built only when the check fails, and then actual is not null and can be
        // printed.
        EXPECT_EQ(actual, nullptr) << what << " of " << (name ? name : "(null)") << " is " << actual;
    }
}

// The two plain lookups differ at the ends: GetPreviousName goes round from the first name to the
// last, while GetNextName gives null after the last.
TEST(FileScanner, NextAndPreviousAtBothEndsAndForUnknownNames)
{
    TempFolder folder;
    for (const char* name : {"b.mp4", "a.mp4", "c.ts"})
        folder.File(name);
    FileScanner scanner;
    scanner.Scan(folder.Path());
    const StepCase cases[] = {
        {"a.mp4", "b.mp4", "c.ts"},  // the first steps back to the last
        {"b.mp4", "c.ts", "a.mp4"},
        {"c.ts", nullptr, "b.mp4"},  // the last has no next
        {"A.mp4", nullptr, nullptr},  // case counts
        {"b.mp", nullptr, nullptr},   // a prefix is not the name
        {"b.mp4 ", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"0.mp4", nullptr, nullptr},  // before the first
        {"z.mp4", nullptr, nullptr},  // after the last
        {nullptr, nullptr, nullptr},
    };
    for (const StepCase& row : cases) {
        ExpectName(scanner.GetNextName(row.name), row.next, "next", row.name);
        ExpectName(scanner.GetPreviousName(row.name), row.previous, "previous", row.name);
    }
}

// The player's steps pass over names whose file is no longer a recording
// (turned into a FIFO or a folder since the scan), and wrap at both ends.
TEST(FileScanner, StepsPassOverNamesTurnedDown)
{
    TempFolder folder;
    for (const char* name : {"a.mp4", "b.mp4", "c.ts", "d.ts"})
        folder.File(name);
    FileScanner scanner;
    scanner.Scan(folder.Path());
    // One set of refused names with the results expected from both directions; null means that no
    // name is found.
    struct Row {
        const char* what;
        Names refused;
        const char* from;
        const char* next;
        const char* previous;
    };
    // In "wrapping past the end" the step from d.ts comes to a.mp4, which is refused, and settles
    // on b.mp4. The current name is tried last, so it is returned when all the others are refused.
    // An unlisted or null name starts a forward step at the first name but gives a backward step
    // nothing.
    const Row rows[] = {
        {"none refused", {}, "b.mp4", "c.ts", "a.mp4"},
        {"the next one", {"c.ts"}, "b.mp4", "d.ts", "a.mp4"},
        {"the previous one", {"a.mp4"}, "b.mp4", "c.ts", "d.ts"},
        {"wrapping past the end", {"a.mp4"}, "d.ts", "b.mp4", "c.ts"},
        {"wrapping past the start", {"d.ts"}, "a.mp4", "b.mp4", "c.ts"},
        {"all but the current one", {"a.mp4", "c.ts", "d.ts"}, "b.mp4", "b.mp4", "b.mp4"},
        {"every one", {"a.mp4", "b.mp4", "c.ts", "d.ts"}, "b.mp4", nullptr, nullptr},
        {"an unlisted name starts at the first", {"a.mp4"}, "x.mp4", "b.mp4", nullptr},
        {"no name at all", {}, nullptr, "a.mp4", nullptr},
    };
    for (const Row& r : rows) {
        // Counts the questions of both steps of a row together: 4 names asked at most once in each
        // of 2 steps makes the limit of 8.
        int asked = 0;
        auto usable = [&](const char* name) {
            ++asked;
            // The refused names are std::string, so find compares the text and not the pointers.
            return std::find(r.refused.begin(), r.refused.end(), name) == r.refused.end();
        };
        ExpectName(scanner.StepNext(r.from, usable), r.next, "next", r.what);
        ExpectName(scanner.StepPrevious(r.from, usable), r.previous, "previous", r.what);
        EXPECT_LE(asked, 8) << r.what << ": every name is asked at most once per step";
    }
    // With an empty list the result is null even though the callback would accept any name.
    FileScanner empty;
    EXPECT_EQ(empty.StepNext("a.mp4", [](const char*) { return true; }), nullptr);
    EXPECT_EQ(empty.StepPrevious("a.mp4", [](const char*) { return true; }), nullptr);
}

TEST(FileScanner, OneRecordingIsItsOwnPrevious)
{
    TempFolder folder;
    folder.File("only.mp4");
    FileScanner scanner;
    scanner.Scan(folder.Path());
    EXPECT_STREQ(scanner.GetFirstName(), "only.mp4");
    // Stepping back from the first name leads to the last, which here is the same name. Stepping
    // forward still ends in null.
    EXPECT_STREQ(scanner.GetPreviousName("only.mp4"), "only.mp4");
    EXPECT_EQ(scanner.GetNextName("only.mp4"), nullptr);
}

TEST(FileScanner, LookupsReadAtMost512CharactersOfTheName)
{
    TempFolder folder;
    folder.File("a.mp4");
    FileScanner scanner;
    scanner.Scan(folder.Path());
    // Not terminated: reading past the 512 characters is a fault the
    // address sanitizer reports.
    const std::vector<char> unterminated(FileScanner::kCompareLength, 'a');
    EXPECT_EQ(scanner.GetNextName(unterminated.data()), nullptr);
    EXPECT_EQ(scanner.GetPreviousName(unterminated.data()), nullptr);
    // 605 characters that begin with a listed name. Comparing only over the length of "a.mp4"
    // would wrongly find it.
    const std::string longName = "a.mp4" + std::string(600, 'x');
    EXPECT_EQ(scanner.GetPreviousName(longName.c_str()), nullptr);
}

}  // namespace
