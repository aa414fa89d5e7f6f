#pragma once
// The page's function calls made before the page can take them.

#include <cstddef>
#include <string>
#include <vector>

namespace mapview {

struct PageCall {
    std::string function;
    std::vector<std::string> arguments;
    bool operator==(const PageCall& other) const
    {
        return function == other.function && arguments == other.arguments;
    }
};

// Every position is kept in order, since the page draws the track through
// them; only the latest size counts, and the page learns it before anything
// is placed on it. A call that repeats the one before it adds nothing.
// Past `limit` calls the oldest go: a page that never loads costs nothing
// more than that.
class PageCallQueue {
public:
    static constexpr const char* kResize = "resizeWindow";
    explicit PageCallQueue(std::size_t limit = 20000) : limit_(limit) {}

    void Add(PageCall call);
    // The calls in the order to make them; the queue is left empty.
    std::vector<PageCall> Take();
    bool Empty() const { return calls_.empty() && !hasSize_; }

private:
    std::size_t limit_;
    bool hasSize_ = false;
    PageCall size_;
    std::vector<PageCall> calls_;
    std::size_t first_ = 0;  // calls_ before it were dropped
};

}  // namespace mapview
