// The platform's folder listing that the scanner reads folders with, and
// the probe that tells what lies at a recording's path without blocking.

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "platform/platform.h"
#include "support/desktop/temp_dir.h"

namespace {

// Builds one folder holding each kind of entry under visible and hidden names, then checks the
// listing as a whole, so both a name left out and a name too many fail.
TEST(ListPlainFiles, RegularFilesAndLinksToThemOnly)
{
    // mkdtemp writes the final name over the six X's in place, so this must be a writable array
    // and not a string literal.
    char name[] = "/tmp/orvana-scan-dir-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::string folder = name;
    // Creates an empty file. A failed ASSERT leaves just this lambda, so the test itself carries
    // on.
    auto touch = [&](const std::string& file) {
        const int fd = ::open((folder + "/" + file).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    touch("plain");
    touch(".hidden");
    // With mode 0 an ordinary user cannot open this file, yet it is expected in the list: listing
    // goes by an entry's type, not by whether it can be read.
    touch("unreadable");
    ::chmod((folder + "/unreadable").c_str(), 0);
    ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/.hiddendir").c_str(), 0755), 0);
    // Relative targets resolve against the folder the link lies in, so "plain" means the file made
    // above wherever the test is run from.
    ASSERT_EQ(::symlink("plain", (folder + "/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (folder + "/to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("plain", (folder + "/.hidden-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);

    // The entry put in beforehand must survive, which shows that names are appended and the vector
    // is not cleared.
    std::vector<std::string> names{"kept"};
    ASSERT_TRUE(platform::ListPlainFiles(folder, &names));
    // A folder is read in no fixed order, so the new names are sorted for the compare. The sort
    // starts after "kept", which has to remain in front.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "plain", "to-file", "unreadable"}));

    // A missing folder, a file in place of a folder and a null list are each refused, and the
    // refused calls add nothing to the vector.
    std::vector<std::string> none;
    EXPECT_FALSE(platform::ListPlainFiles(folder + "/missing", &none));
    EXPECT_FALSE(platform::ListPlainFiles(folder + "/plain", &none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(platform::ListPlainFiles(folder, nullptr));

    desktop::RemoveTree(folder);
}

// Every kind of file a card or a copied folder may hold under a
// recording's name. A FIFO without a writer, a device that reads forever
// and a socket are told by their type: the probe returns at once (the
// test's time-out fails a probe that waits), and only a regular file is
// ever opened.
TEST(ProbeFile, EveryKindOfFile)
{
    desktop::TempDir dir("orvana-probe-");
    const std::string folder = dir.Path() + "/";
    // Writes a file with exactly these bytes. The returned count is compared too, because the
    // sizes expected below rest on a complete write.
    auto write = [&](const std::string& name, const std::string& bytes) {
        const int fd = ::open((folder + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    write("clip.MP4", "twelve bytes");
    write("empty.ts", "");
    write("locked.ts", "x");
    ::chmod((folder + "locked.ts").c_str(), 0);
    // The special files carry recording extensions as well, so the name alone cannot tell them
    // apart from a clip.
    ASSERT_EQ(::mkfifo((folder + "fifo.MP4").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((folder + "folder.ts").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder + "zero.ts").c_str()), 0);
    ASSERT_EQ(::symlink("fifo.MP4", (folder + "to-fifo.ts").c_str()), 0);
    ASSERT_EQ(::symlink("clip.MP4", (folder + "to-clip.mp4").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (folder + "dangling.ts").c_str()), 0);
    // Binding a Unix socket to a path creates the socket's file there; nothing needs to listen or
    // connect for the probe to meet it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder + "socket.ts";
    // Strictly less, so that the terminating null still fits and snprintf cannot shorten the path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    using platform::FileKind;
    struct Row {
        const char* name;
        FileKind kind;
        std::int64_t size;
    };
    // Root reads a file whatever its mode.
    const FileKind locked = ::geteuid() == 0 ? FileKind::Regular : FileKind::Unreadable;
    // The size is compared just for regular files: "twelve bytes" gives 12, directly and through
    // the link. The -1 in the other rows is a filler, and the 1 of locked.ts counts only when root
    // runs the test.
    const Row rows[] = {
        {"clip.MP4", FileKind::Regular, 12},
        {"to-clip.mp4", FileKind::Regular, 12},
        {"empty.ts", FileKind::Regular, 0},
        {"locked.ts", locked, 1},
        {"fifo.MP4", FileKind::NotRegular, -1},
        {"to-fifo.ts", FileKind::NotRegular, -1},
        {"folder.ts", FileKind::NotRegular, -1},
        {"zero.ts", FileKind::NotRegular, -1},
        {"socket.ts", FileKind::NotRegular, -1},
        {"dangling.ts", FileKind::Unreadable, -1},
        {"missing.ts", FileKind::Unreadable, -1},
    };
    for (const Row& r : rows) {
        platform::FileFacts facts;
        // Starts at a size no file has, so the 0 expected for empty.ts must have been written by
        // the probe.
        facts.size = -1;
        EXPECT_EQ(platform::ProbeFile(folder + r.name, &facts), r.kind) << r.name;
        if (r.kind == FileKind::Regular) {
            EXPECT_EQ(facts.size, r.size) << r.name;
        }
        std::time_t written = 0;
        // The write time is to be had for exactly the rows expected to be regular; the dangling
        // link, the folder and the unreadable file must all fail here too.
        EXPECT_EQ(platform::FileWriteTime(folder + r.name, &written), r.kind == FileKind::Regular) << r.name;
    }
    ::close(sock);
}

}  // namespace
