#pragma once
// What the file benchmarks share: their clock, sizes, the way they give up,
// and the plain copy that their exports are measured against.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

inline std::int64_t SizeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

[[noreturn]] inline void Die(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
}

// Reads `length` bytes of `source` from `offset`; with `out`, writes them
// into that new file too (fsync'd, closed, then removed). The milliseconds
// up to the close.
inline double CopyBytes(const std::string& source, std::int64_t offset, std::int64_t length, const std::string& out)
{
    constexpr std::size_t kBuffer = 1 << 20;
    std::vector<char> buffer(kBuffer);
    const auto start = Clock::now();
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int fd = out.empty() ? -1 : ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || (!out.empty() && fd < 0))
        Die("cannot open " + source + " or " + out);
    std::int64_t left = length;
    while (left > 0) {
        const ssize_t n =
            ::pread(in, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kBuffer)), offset);
        if (n <= 0)
            Die("cannot read " + source);
        for (ssize_t done = 0; fd >= 0 && done < n;) {
            const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w <= 0)
                Die("cannot write " + out);
            done += w;
        }
        offset += n;
        left -= n;
    }
    if (fd >= 0 && (::fsync(fd) != 0 || ::close(fd) != 0))
        Die("cannot write " + out);
    const double ms = Ms(start, Clock::now());
    ::close(in);
    if (!out.empty())
        ::unlink(out.c_str());
    return ms;
}

}  // namespace bench
