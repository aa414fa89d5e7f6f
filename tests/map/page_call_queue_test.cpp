// The calls a map page gets once it is ready, from those made before.

#include <gtest/gtest.h>

#include "map/page_call_queue.h"

namespace {

using mapview::PageCall;
using mapview::PageCallQueue;

PageCall Move(const char* lat, const char* lng) { return {"move_pos", {lat, lng}}; }
PageCall Size(const char* w, const char* h) { return {"resizeWindow", {w, h}}; }

struct QueueCase {
    const char* what;
    std::vector<PageCall> made;
    std::vector<PageCall> sent;
};

TEST(PageCallQueue, EveryPositionInOrderAfterTheLatestSize)
{
    // A position is dropped only when it equals the last position queued, even with a size between
    // them: in the last row the third Move("1", "2") goes although Size("4", "4") came just before
    // it. In the third row the same position comes back after Move("3", "4") and is kept.
    const QueueCase cases[] = {
        {"nothing", {}, {}},
        {"the size first though asked last",
         {Move("1", "2"), Size("445", "235")},
         {Size("445", "235"), Move("1", "2")}},
        // The track drawn on the page goes through every position.
        {"every position, in order",
         {Move("1", "2"), Move("3", "4"), Move("1", "2")},
         {Move("1", "2"), Move("3", "4"), Move("1", "2")}},
        {"only the latest size",
         {Size("1", "1"), Move("1", "2"), Size("445", "235"), Move("3", "4")},
         {Size("445", "235"), Move("1", "2"), Move("3", "4")}},
        {"a repeat of the call before adds nothing",
         {Move("1", "2"), Move("1", "2"), Size("4", "4"), Move("1", "2"), Move("3", "4")},
         {Size("4", "4"), Move("1", "2"), Move("3", "4")}},
    };
    for (const QueueCase& c : cases) {
        PageCallQueue queue;
        for (const PageCall& call : c.made)
            queue.Add(call);
        // Take hands over the calls and clears the queue, so a second Take gives nothing and no
        // call is handed out twice.
        EXPECT_EQ(queue.Take(), c.sent) << c.what;
        EXPECT_TRUE(queue.Empty()) << c.what;
        EXPECT_TRUE(queue.Take().empty()) << c.what;
    }
}

TEST(PageCallQueue, PastItsLimitTheOldestPositionsGo)
{
    // The limit of 3 counts positions only. The size is kept beside them, so four calls come back,
    // with 997 to 999 left of the 1000 positions.
    PageCallQueue queue(3);
    queue.Add(Size("445", "235"));
    for (int i = 0; i < 1000; ++i)
        queue.Add(Move(std::to_string(i).c_str(), "0"));
    const std::vector<PageCall> expected = {Size("445", "235"), Move("997", "0"), Move("998", "0"), Move("999", "0")};
    EXPECT_EQ(queue.Take(), expected);
    // Taken empty, it starts again.
    queue.Add(Move("5", "5"));
    // The size went with the first Take and is not sent again.
    EXPECT_EQ(queue.Take(), std::vector<PageCall>{Move("5", "5")});
}

}  // namespace
