// The platform's folder listing that the scanner reads folders with.

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "support/desktop/temp_dir.h"

namespace {

TEST(ListPlainFiles, RegularFilesAndLinksToThemOnly)
{
    char name[] = "/tmp/orvana-scan-dir-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::string folder = name;
    auto touch = [&](const std::string& file) {
        const int fd = ::open((folder + "/" + file).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    touch("plain");
    touch(".hidden");
    touch("unreadable");
    ::chmod((folder + "/unreadable").c_str(), 0);
    ASSERT_EQ(::mkdir((folder + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/.hiddendir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("plain", (folder + "/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (folder + "/to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("plain", (folder + "/.hidden-link").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);

    std::vector<std::string> names{"kept"};
    ASSERT_TRUE(platform::ListPlainFiles(folder, &names));
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "plain", "to-file", "unreadable"}));

    std::vector<std::string> none;
    EXPECT_FALSE(platform::ListPlainFiles(folder + "/missing", &none));
    EXPECT_FALSE(platform::ListPlainFiles(folder + "/plain", &none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(platform::ListPlainFiles(folder, nullptr));

    desktop::RemoveTree(folder);
}

}  // namespace
