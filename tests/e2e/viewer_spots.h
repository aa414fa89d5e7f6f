#pragma once
// Where the viewer's windows and controls are for the end-to-end programs:
// titles, and spots from a window's top-left corner (the skin's layout at
// the start-up sizes).

#include "e2e/viewer_session.h"

namespace e2e {

inline constexpr char kPlayerTitle[] = "ORVANA Q90     ";
inline constexpr char kCaptureTitle[] = " Video screen";
inline constexpr char kMessageTitle[] = "Message";
inline constexpr char kOpenDialogTitle[] = "Open Video Files";

struct Spot {
    int x, y;
};

// The player.
inline constexpr Spot kPlayPause{93, 498};
inline constexpr Spot kPrevious{636, 498};
inline constexpr Spot kNext{673, 498};
inline constexpr Spot kPlayMode{660, 565};
inline constexpr Spot kMapSwitch{54, 563};
inline constexpr Spot kExpand{655, 43};
inline constexpr Spot kCapture{688, 43};
inline constexpr Spot kVideo{360, 250};
inline constexpr int kProgressY = 501, kProgressLeft = 130, kProgressRight = 605;
inline constexpr Rect kClock{470, 514, 130, 18};
inline constexpr Rect kVolumeText{0, 540, 720, 40};

// The list.
inline constexpr Spot kListOpen{57, 44};
inline Spot ListRow(int row)
{
    return {150, 107 + 33 * row};
}

// The open dialog's Cancel button, from its bottom-right corner.
inline constexpr Spot kCancelFromRight{141, 24};

}  // namespace e2e
