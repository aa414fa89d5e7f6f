/*
 * Creates a uniquely named file, writes the bytes and keeps the descriptor open until the
 * destructor closes it and removes the file. Failures do not throw, so a test must check ok()
 * before it relies on the contents.
 */
#pragma once
// A file in the test temp folder holding given bytes, removed afterwards.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes)
    {
        std::string pattern = testing::TempDir() + "orvana_telemetry_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        // mkstemp fills in the name in place and needs it terminated.
        name.push_back('\0');
        int fd = ::mkstemp(name.data());
        if (fd < 0)
            return;
        path_ = name.data();
        std::size_t done = 0;
        // write may take fewer bytes than asked, so it goes on from where it stopped.
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ok_ = done == bytes.size();
        fd_ = fd;
    }
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    // A copy would close the same descriptor and remove the same file twice.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return ok_; }
    const char* path() const { return path_.c_str(); }
    int fd() const { return fd_; }

private:
    std::string path_;
    int fd_ = -1;
    bool ok_ = false;
};
