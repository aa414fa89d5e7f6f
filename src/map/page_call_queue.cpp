/*
 * Holds waiting calls in one vector whose live part starts at first_, with the latest resize kept
 * apart, until Take moves them out and resets the queue.
 */
#include "map/page_call_queue.h"

#include <utility>

namespace mapview {

void PageCallQueue::Add(PageCall call)
{
    if (call.function == kResize) {
        size_ = std::move(call);
        hasSize_ = true;
        return;
    }
    if (calls_.size() > first_ && calls_.back() == call)
        return;
    calls_.push_back(std::move(call));
    // With a limit of 3, the fourth to seventh calls move first_ from 0 to 4; those four are then
    // erased together and three stay.
    if (calls_.size() - first_ > limit_)
        ++first_;
    // Dropped calls are let go in bulk, not one by one from the front.
    if (first_ > limit_) {
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = 0;
    }
}

std::vector<PageCall> PageCallQueue::Take()
{
    std::vector<PageCall> out;
    out.reserve(calls_.size() - first_ + 1);
    if (hasSize_)
        out.push_back(std::move(size_));
    for (std::size_t i = first_; i < calls_.size(); ++i)
        out.push_back(std::move(calls_[i]));
    calls_.clear();
    first_ = 0;
    hasSize_ = false;
    size_ = PageCall{};
    return out;
}

}  // namespace mapview
