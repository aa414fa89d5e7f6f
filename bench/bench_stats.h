#pragma once
// What the benchmarks share: the median of their runs and their --name=N
// options.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// The upper middle of an even count: runs are few and odd by default.
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline int IntOption(int argc, char** argv, const char* name, int fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return std::atoi(argv[i] + length + 1);
    return fallback;
}

}  // namespace bench
