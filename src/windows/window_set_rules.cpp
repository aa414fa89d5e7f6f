/*
 * Pure integer arithmetic and case tables in screen coordinates, with y growing downwards; nothing
 * is kept between calls. Offsets are taken by OffsetToPlayer and undone by PlaceAtOffset, so the
 * two must keep the same sign.
 */
#include "windows/window_set_rules.h"

#include <cstdlib>

namespace windows {

int AttachedX(int playerX, int width)
{
    return playerX - width + kAttachOverlap;
}

// With a player at x 500, y 100 and 400 high, the span is 100 to 470. A window at x 195, y 50, 300
// wide and 200 high has its lower line at 220, inside the span, and its right edge at 495, 5 away:
// it docks at x 206. `dockedX` is left untouched on false.
bool Docks(const Rect& w, const Rect& player, int* dockedX)
{
    const int right = w.x + w.width;
    const int lowerLine = w.y + w.height - kDockLineAboveBottom;
    const auto inSpan = [&](int v) { return v >= player.y && v <= player.y + player.height - kDockLineAboveBottom; };
    if ((inSpan(w.y) || inSpan(lowerLine)) && std::abs(right - player.x) <= kDockDistance) {
        *dockedX = AttachedX(player.x, w.width);
        return true;
    }
    return false;
}

Point FirstPlacement(Attached which, const Point& player, int width, int listHeight)
{
    const int x = player.x - width + kFirstPlacementOverlap;
    if (which == Attached::List)
        return {x, player.y};
    // A player at y 100 and a list 200 high put the map at y 270.
    return {x, player.y + listHeight - kMapUnderListOverlap};
}

Point OffsetToPlayer(const Point& player, const Point& window)
{
    return {player.x - window.x, player.y - window.y};
}

Point PlaceAtOffset(const Point& player, const Point& offset)
{
    return {player.x - offset.x, player.y - offset.y};
}

MaximizeEffect WindowsFollowingMaximize(SetWindow source, bool listOn, bool mapOn)
{
    MaximizeEffect effect;
    effect.player = source != SetWindow::Player;
    effect.list = source != SetWindow::List && listOn;
    effect.map = source != SetWindow::Map && mapOn;
    return effect;
}

// The second window named is restacked last and so ends above the first.
RestackOrder RestackOnActivation(SetWindow activated)
{
    switch (activated) {
    case SetWindow::Player: return {SetWindow::Map, SetWindow::List};
    case SetWindow::List: return {SetWindow::Player, SetWindow::Map};
    case SetWindow::Map: break;
    }
    return {SetWindow::Player, SetWindow::List};
}

}  // namespace windows
