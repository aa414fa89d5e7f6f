// The store of a folder's drives: every name unread at first, arrivals of
// the current read only, the split taken again at each, and listeners told
// of every change.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drives/folder_drives.h"

namespace {

// A read recording with one fix at each of the given calendar seconds.
drives::FolderRecording Read(const std::string& name, std::vector<std::int64_t> times)
{
    drives::FolderRecording recording;
    recording.name = name;
    recording.read = true;
    for (std::size_t i = 0; i < times.size(); ++i) {
        drives::TrackPoint point;
        // Each fix lies 0.0001 degrees further north, about 11 m, so fixes one second apart look
        // like a car at some 40 km/h.
        point.latitude = 10.775 + 0.0001 * static_cast<double>(i);
        point.longitude = 106.693;
        point.time = times[i];
        point.record = static_cast<int>(i);
        recording.track.points.push_back(point);
    }
    recording.track.figures.records = recording.track.figures.fixes = static_cast<int>(times.size());
    // front and back may not be called on an empty vector, so a recording without fixes keeps the
    // default times.
    if (!times.empty()) {
        recording.track.firstFixTime = times.front();
        recording.track.lastFixTime = times.back();
    }
    return recording;
}

TEST(FolderDrivesTest, ArrivalsFillTheRecordingsAndSplitTheDrives)
{
    drives::FolderDrives store;
    int changes = 0;
    // Added before Reset, so that Reset's own call is counted: 1 after it, 4 after the three
    // arrivals, 5 after Finish.
    store.AddListener([&](const drives::FolderDrives&) { ++changes; });
    const auto generation = store.Reset("/card", {"a.mp4", "b.mp4", "c.mp4"});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.Folder(), "/card");
    ASSERT_EQ(store.Total(), 3);
    EXPECT_EQ(store.Arrived(), 0);
    EXPECT_FALSE(store.Done());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(store.HasArrived(i));
        EXPECT_FALSE(store.IsRead(i));
    }

    // a ends at 1002 and b starts at 1010, a gap of 8 s that keeps both in drive 0.
    store.Arrive(generation, 0, Read("a.mp4", {1000, 1001, 1002}));
    store.Arrive(generation, 1, Read("b.mp4", {1010, 1011}));
    // 200 s after b ended: a drive of its own.
    store.Arrive(generation, 2, Read("c.mp4", {1211, 1212}));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(store.Arrived(), 3);
    ASSERT_EQ(store.Drives().size(), 2u);
    EXPECT_EQ(store.DriveOf(0), 0);
    EXPECT_EQ(store.DriveOf(1), 0);
    EXPECT_EQ(store.DriveOf(2), 1);
    EXPECT_EQ(store.DriveOf(3), -1);
    EXPECT_EQ(store.IndexOf("c.mp4"), 2);
    EXPECT_EQ(store.IndexOf("z.mp4"), -1);
    store.Finish(generation);
    EXPECT_TRUE(store.Done());
    EXPECT_EQ(changes, 5);
}

TEST(FolderDrivesTest, WhatDoesNotBelongIsDropped)
{
    drives::FolderDrives store;
    // Both folders hold the same names, so only the generation tells a late arrival of the first
    // read from one of the second.
    const auto old = store.Reset("/one", {"a.mp4", "b.mp4"});
    const auto current = store.Reset("/two", {"a.mp4", "b.mp4"});
    ASSERT_NE(old, current);
    int changes = 0;
    store.AddListener([&](const drives::FolderDrives&) { ++changes; });
    struct Case {
        const char* what;
        std::uint64_t generation;
        int index;
        const char* name;
    };
    // Each row is wrong in one way only: the first has a valid index and name, the second the
    // current generation and a name the folder does hold, but at index 1.
    const Case dropped[] = {
        {"an older read's", old, 0, "a.mp4"},
        {"a name at another index", current, 0, "b.mp4"},
        {"an index below", current, -1, "a.mp4"},
        {"an index past the end", current, 2, "a.mp4"},
    };
    for (const Case& c : dropped) {
        store.Arrive(c.generation, c.index, Read(c.name, {5}));
        EXPECT_EQ(store.Arrived(), 0) << c.what;
    }
    // A late Finish is held to the generation too; otherwise the abandoned read would mark the new
    // one done. None of these dropped calls may reach a listener.
    store.Finish(old);
    EXPECT_FALSE(store.Done());
    EXPECT_EQ(changes, 0);
    // The same arrival twice counts once.
    store.Arrive(current, 1, Read("b.mp4", {5}));
    store.Arrive(current, 1, Read("b.mp4", {5}));
    EXPECT_EQ(store.Arrived(), 1);
    EXPECT_TRUE(store.HasArrived(1));
    EXPECT_TRUE(store.IsRead(1));
}

TEST(FolderDrivesTest, AnUnreadableRecordingArrivesUnread)
{
    drives::FolderDrives store;
    const auto generation = store.Reset("/card", {"a.mp4"});
    drives::FolderRecording broken;
    broken.name = "a.mp4";
    // The name is filled in because arrivals are matched by it. Arriving and being read are
    // separate: a broken file is settled, yet IsRead stays false.
    store.Arrive(generation, 0, broken);
    EXPECT_TRUE(store.HasArrived(0));
    EXPECT_FALSE(store.IsRead(0));
}

TEST(FolderDrivesTest, AnEmptyFolderIsDoneAndListenersCanLeave)
{
    drives::FolderDrives store;
    int first = 0, second = 0;
    const int handle = store.AddListener([&](const drives::FolderDrives&) { ++first; });
    store.AddListener([&](const drives::FolderDrives&) { ++second; });
    store.Reset("/empty", {});
    EXPECT_TRUE(store.Done());
    EXPECT_TRUE(store.Drives().empty());
    // Leaves between two changes: the first listener hears only the Reset, the second both the
    // Reset and the Clear.
    store.RemoveListener(handle);
    store.Clear();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(store.Folder(), "");
}

}  // namespace

namespace {

TEST(FolderDrivesTest, TheTrackOfTheDriveHoldingARecording)
{
    drives::FolderDrives store;
    const std::uint64_t g = store.Reset("/card", {"a.MP4", "b.MP4", "c.MP4", "d.MP4"});
    drives::DriveTrack track;
    // Nothing read: every name stands alone in one drive with no points.
    ASSERT_TRUE(drives::TrackOfDriveHolding(store, "b.MP4", &track));
    EXPECT_TRUE(track.points.empty());
    // The same track is reused, so a failed lookup must also set drive to -1, or the caller could
    // take an earlier answer for this one.
    EXPECT_FALSE(drives::TrackOfDriveHolding(store, "x.MP4", &track));
    EXPECT_EQ(track.drive, -1);

    store.Arrive(g, 0, Read("a.MP4", {1000, 1001, 1002}));
    store.Arrive(g, 1, Read("b.MP4", {1003, 1004}));
    // d starts 7996 s after b ended and so opens drive 1. The unread c has no times to place it
    // and stays with the recordings before it.
    store.Arrive(g, 3, Read("d.MP4", {9000, 9001}));  // c.MP4 not read yet
    ASSERT_TRUE(drives::TrackOfDriveHolding(store, "b.MP4", &track));
    EXPECT_EQ(track.drive, 0);
    EXPECT_EQ(track.names, (std::vector<std::string>{"a.MP4", "b.MP4", "c.MP4"}));
    // Each value is an index into names: three fixes of a, two of b, none of the unread c.
    EXPECT_EQ(track.recordingOfPoint, (std::vector<int>{0, 0, 0, 1, 1}));
    ASSERT_EQ(track.points.size(), 5u);
    EXPECT_EQ(track.points[3].time, 1003);

    ASSERT_TRUE(drives::TrackOfDriveHolding(store, "d.MP4", &track));
    EXPECT_EQ(track.drive, 1);
    EXPECT_EQ(track.names, (std::vector<std::string>{"d.MP4"}));
    // 0, although d is index 3 in the folder: the indexes count within this drive's names.
    EXPECT_EQ(track.recordingOfPoint, (std::vector<int>{0, 0}));
}

}  // namespace
