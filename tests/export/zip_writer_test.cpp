// Zip archives read back by unzip and by python's zipfile: stored and
// deflated entries, UTF-8 names, the ZIP64 form, and every refusal.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "support/run_command.h"
#include "export/zip_writer.h"
#include "support/desktop/temp_dir.h"

namespace {

using exporting::ZipWriter;
using testsupport::RunCommand;
using testsupport::ShellQuoted;

// One archive entry: its name inside the archive, the file its bytes come from, and whether it is
// to be deflated or stored. ExpectReadable checks the finished archive against the same list.
struct Member {
    std::string name;
    std::string source;
    bool deflate;
};

// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Returns the path so that a file can be made in the middle of a member list. An mtime of 0 means
// "leave the time of writing", so the epoch itself cannot be asked for.
std::string Write(const std::string& path, const std::string& bytes, std::time_t mtime = 0)
{
    // The stream is closed at the end of this statement. Were it still open, a later flush would
    // overwrite the time set below.
    std::ofstream(path, std::ios::binary) << bytes;
    if (mtime) {
        const utimbuf times{mtime, mtime};
        ::utime(path.c_str(), &times);
    }
    return path;
}

// Text that deflates well, and bytes that do not.
std::string Text(std::size_t size)
{
    std::string out;
    for (int line = 0; out.size() < size; ++line)
        out += "2024-05-01T08:30:" + std::to_string(line % 60) + "Z,10.775000,106.693333\n";
    // The loop overshoots by part of a line; this cuts the text to the exact size.
    out.resize(size);
    return out;
}

// A xorshift generator with a fixed seed gives the same bytes on each run, so a failure can be
// repeated. The seed must not be zero, since zero would stay zero.
std::string Noise(std::size_t size)
{
    std::string out(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

// A folder of sources of every kind that matters.
class ZipWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.Path().empty());
        const std::string src = folder_.Path() + "/src";
        ::mkdir(src.c_str(), 0755);
        // Later tests use members_[1] as the text that deflates and members_[2] as the noise, and
        // one keeps just the first two, so the order matters. The times are a second apart, odd
        // and even, while the classic zip time field counts in steps of two seconds. That field
        // also starts at 1980, and old.txt is dated 365 days after the epoch, at the start of
        // 1971.
        members_ = {
            {"Evidence/drive_moov_last.mp4", std::string(ORVANA_FIXTURES_DIR) + "/drive_moov_last.mp4", false},
            {"Evidence/track.gpx", Write(src + "/track.gpx", Text(300000), 1714552201), true},
            {"Evidence/noise.bin", Write(src + "/noise.bin", Noise(200003), 1714552202), true},
            {"Evidence/empty_stored", Write(src + "/empty1", "", 1714552203), false},
            {"Evidence/empty_deflated", Write(src + "/empty2", "", 1714552204), true},
            {"Evidence/Straße_Ünfall_事故.txt", Write(src + "/utf8.txt", "Grüße\n", 1714552205), true},
            {"Evidence/stills/0001.PNG", Write(src + "/still.png", Noise(70000), 1714552206), false},
            {"old.txt", Write(src + "/old.txt", "1970\n", 86400 * 365), true},
        };
    }

    std::string Archive(const std::string& name) const { return folder_.Path() + "/" + name; }

    // Stops at the first refusal without calling Close or Discard, so the half-written archive is
    // left to the caller or to the writer's destructor.
    bool WriteAll(ZipWriter* zip, const std::string& path) const
    {
        if (!zip->Open(path))
            return false;
        for (const Member& m : members_)
            if (!zip->AddFile(m.name, m.source, m.deflate))
                return false;
        return zip->Close();
    }

    // unzip -t, unzip -l, python's zipfile and the bytes unzip extracts.
    void ExpectReadable(const std::string& archive) const
    {
        // Receives the output of each command in turn; with 2>&1 it holds the error text too,
        // which then appears in the failure message.
        std::string out;
        EXPECT_EQ(RunCommand("unzip -t " + ShellQuoted(archive) + " 2>&1", &out), 0) << out;
        EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
        EXPECT_EQ(RunCommand("unzip -l " + ShellQuoted(archive) + " 2>&1", &out), 0) << out;
        // A member is looked for by its name as raw bytes, so the UTF-8 one must come through the
        // listing unescaped.
        for (const Member& m : members_)
            EXPECT_NE(out.find(m.name), std::string::npos) << m.name << " not listed:\n" << out;

        std::string args;
        // Builds one argument per member in the form name=source:method, for instance
        // "old.txt=/tmp/x/src/old.txt:deflated". The method asked for is handed over because unzip
        // extracts the same bytes either way.
        for (const Member& m : members_)
            args += " " + ShellQuoted(m.name + "=" + m.source + (m.deflate ? ":deflated" : ":stored"));
        EXPECT_EQ(RunCommand("python3 " + ShellQuoted(std::string(ORVANA_SOURCE_DIR) + "/tests/export/zip_check.py") +
                                 " " + ShellQuoted(archive) + args + " 2>&1",
                             &out),
                  0)
            << out;

        // Extracts into a folder of its own, so that no earlier file can stand in for one that
        // unzip did not write.
        desktop::TempDir into("orvana-unzip-");
        ASSERT_EQ(RunCommand("unzip -q " + ShellQuoted(archive) + " -d " + ShellQuoted(into.Path()) + " 2>&1", &out),
                  0)
            << out;
        for (const Member& m : members_) {
            const std::string extracted = into.Path() + "/" + m.name;
            // Checked apart from the bytes because two members are empty, and equal bytes alone
            // would say little about them.
            ASSERT_TRUE(Exists(extracted)) << m.name;
            // EXPECT_TRUE on the comparison, and not EXPECT_EQ, keeps hundreds of kilobytes of
            // binary out of a failure message.
            EXPECT_TRUE(desktop::ReadFile(extracted) == desktop::ReadFile(m.source)) << m.name;
        }
    }

    desktop::TempDir folder_{"orvana-zip-"};
    std::vector<Member> members_;
};

TEST_F(ZipWriterTest, ArchiveReadByUnzipAndPython)
{
    ZipWriter zip;
    const std::string path = Archive("package.zip");
    ASSERT_TRUE(WriteAll(&zip, path));
    ExpectReadable(path);
    // The text is deflated for real: 300,000 bytes of it take far less.
    std::size_t sources = 0;
    // Adds up the source sizes, including the noise and the video, which hardly shrink or are
    // stored.
    for (const Member& m : members_)
        sources += desktop::ReadFile(m.source).size();
    // The archive has to be 250,000 bytes smaller than its sources. Only the 300,000 bytes of text
    // can give that much, and the saving must also pay for the headers and the directory.
    EXPECT_LT(desktop::ReadFile(path).size() + 250000, sources);
    // These four bytes are the signature of the ZIP64 end of central directory record.
    EXPECT_EQ(desktop::ReadFile(path).find("PK\x06\x06"), std::string::npos) << "ZIP64 end where none is needed";
}

TEST_F(ZipWriterTest, Zip64FormReadByUnzipAndPython)
{
    ZipWriter zip;
    // The members are far too small to need ZIP64, as the test above shows, so the form has to be
    // asked for; this is done before Open.
    zip.ForceZip64ForTests();
    const std::string path = Archive("zip64.zip");
    ASSERT_TRUE(WriteAll(&zip, path));
    const std::string bytes = desktop::ReadFile(path);
    EXPECT_NE(bytes.find("PK\x06\x06"), std::string::npos) << "no ZIP64 end record";
    EXPECT_NE(bytes.find("PK\x06\x07"), std::string::npos) << "no ZIP64 end locator";
    ExpectReadable(path);
}

// More entries than the 16-bit count holds: the ZIP64 end records by need.
TEST_F(ZipWriterTest, MoreThan65535Entries)
{
    // Drops the members made by SetUp, so that the entry at index i is the one named many/i.
    members_.resize(0);
    const std::string empty = Write(folder_.Path() + "/empty", "", 1714552200);
    const std::string one = Write(folder_.Path() + "/one", "x", 1714552200);
    // Two source files serve all 65,540 entries. Every thousandth entry holds the one byte 'x' and
    // the others are empty; even numbers are deflated and odd ones stored. As multiples of 1000
    // are even, the entries with a byte in them are all deflated.
    for (int i = 0; i < 65540; ++i)
        members_.push_back({"many/" + std::to_string(i), i % 1000 == 0 ? one : empty, i % 2 == 0});
    ZipWriter zip;
    const std::string path = Archive("many.zip");
    ASSERT_TRUE(WriteAll(&zip, path));
    // The classic count field ends at 65535. With 65,540 entries the ZIP64 record must appear
    // without ForceZip64ForTests.
    EXPECT_NE(desktop::ReadFile(path).find("PK\x06\x06"), std::string::npos);
    std::string out;
    EXPECT_EQ(RunCommand("unzip -tq " + ShellQuoted(path) + " 2>&1", &out, 120), 0) << out;
    // testzip reads every entry and returns the first bad name, or None. The last name, at index
    // 65539, shows that the entries past the 16-bit limit are listed in order, and many/65000 is
    // one of those with a byte to read.
    EXPECT_EQ(RunCommand("python3 -c " +
                             ShellQuoted("import sys, zipfile\n"
                                         "z = zipfile.ZipFile(sys.argv[1])\n"
                                         "assert z.testzip() is None\n"
                                         "n = z.namelist()\n"
                                         "assert len(n) == 65540 and n[65539] == 'many/65539', len(n)\n"
                                         "assert z.read('many/65000') == b'x'\n") +
                             " " + ShellQuoted(path) + " 2>&1",
                         &out, 120),
              0)
        << out;
}

TEST_F(ZipWriterTest, OpenRefusesAnExistingPath)
{
    const std::string path = Write(Archive("taken.zip"), "someone else's");
    ZipWriter zip;
    EXPECT_FALSE(zip.Open(path));
    EXPECT_FALSE(zip.Open(folder_.Path()));
    EXPECT_FALSE(zip.Open(folder_.Path() + "/no/such/folder/a.zip"));
    // None of the three opens succeeded, so the writer owns no file and Discard must not delete
    // the one already at the path. The next line checks that.
    zip.Discard();
    EXPECT_EQ(desktop::ReadFile(path), "someone else's");
}

// A source that cannot be read adds nothing and leaves the archive whole.
TEST_F(ZipWriterTest, UnreadableSourcesAndRefusedNames)
{
    // The FIFO has no writer, so opening it in the ordinary blocking way would hang the test.
    const std::string fifo = folder_.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string locked = Write(folder_.Path() + "/locked", "secret");
    ::chmod(locked.c_str(), 0);

    ZipWriter zip;
    const std::string path = Archive("partial.zip");
    // One writer goes through every refusal below and then takes good members, so that a refused
    // AddFile which left half an entry behind would spoil the final check.
    ASSERT_TRUE(zip.Open(path));
    EXPECT_FALSE(zip.AddFile("missing.mp4", folder_.Path() + "/missing.mp4", false));
    EXPECT_FALSE(zip.AddFile("fifo.mp4", fifo, false));
    EXPECT_FALSE(zip.AddFile("folder", folder_.Path(), false));
    // Permission bits do not stop root, so the case is left out there.
    if (::geteuid() != 0) {
        EXPECT_FALSE(zip.AddFile("locked", locked, true));
    }
    // The source is a good file, so only the name can be the reason for refusal: empty, absolute,
    // with ".." at the front, in the middle or at the end, or with a backslash.
    for (const char* name : {"", "/etc/passwd", "../up.txt", "a/../../b", "a/..", "back\\slash"})
        EXPECT_FALSE(zip.AddFile(name, members_[1].source, true)) << name;
    // ExpectReadable goes by members_, so the list is cut to the two entries that are really
    // added.
    members_.resize(2);
    for (const Member& m : members_)
        ASSERT_TRUE(zip.AddFile(m.name, m.source, m.deflate)) << m.name;
    ASSERT_TRUE(zip.Close());
    ExpectReadable(path);
}

TEST_F(ZipWriterTest, DiscardAndAbandonRemoveTheArchive)
{
    const std::string discarded = Archive("discarded.zip");
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.Open(discarded));
        ASSERT_TRUE(zip.AddFile(members_[1].name, members_[1].source, true));
        EXPECT_FALSE(zip.AddFile("missing", folder_.Path() + "/missing", true));
        zip.Discard();
        // Checked while the writer is still alive, which shows that Discard removed the file and
        // not the destructor.
        EXPECT_FALSE(Exists(discarded));
    }
    // Discard after a Close, as the package does when a later step fails.
    {
        ZipWriter zip;
        // Uses the same path again. Open refuses an existing path, so this also depends on the
        // first Discard having freed it.
        ASSERT_TRUE(WriteAll(&zip, discarded));
        ASSERT_TRUE(Exists(discarded));
        zip.Discard();
        EXPECT_FALSE(Exists(discarded));
    }
    const std::string abandoned = Archive("abandoned.zip");
    {
        ZipWriter zip;
        // Neither Close nor Discard follows: leaving the block destroys the writer, and that alone
        // must remove the unfinished archive.
        ASSERT_TRUE(zip.Open(abandoned));
        ASSERT_TRUE(zip.AddFile(members_[1].name, members_[1].source, true));
    }
    EXPECT_FALSE(Exists(abandoned));
}

// The share done climbs to 1 for each file; a false answer cancels, and the
// archive cannot be closed as if whole.
TEST_F(ZipWriterTest, ProgressAndCancel)
{
    ZipWriter zip;
    const std::string path = Archive("progress.zip");
    ASSERT_TRUE(zip.Open(path));
    std::vector<double> shares;
    ASSERT_TRUE(zip.AddFile("track.gpx", members_[1].source, true, [&](double done) {
        shares.push_back(done);
        return true;
    }));
    // At least three calls for 300,000 bytes, so progress is told during the file and not just at
    // its end.
    ASSERT_GE(shares.size(), 3u);
    for (std::size_t i = 1; i < shares.size(); ++i)
        EXPECT_GE(shares[i], shares[i - 1]);
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);

    int calls = 0;
    // The first call answers true and the second false. A count of exactly 2 then shows that the
    // callback is not asked again after it has cancelled.
    EXPECT_FALSE(zip.AddFile("noise.bin", members_[2].source, false, [&](double) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    // The cancel sticks to the writer: even a good source is refused afterwards, unlike after an
    // unreadable source or a refused name.
    EXPECT_FALSE(zip.AddFile("later.gpx", members_[1].source, true));
    EXPECT_FALSE(zip.Close());
    zip.Discard();
    EXPECT_FALSE(Exists(path));
}

}  // namespace
