#pragma once

// Snapping the main window to the edges of the work area while it is dragged.
// Rectangles are in screen pixels with right and bottom one past the last pixel.
struct SnapRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SnapRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct SnapPoint {
    int x = 0;
    int y = 0;
};

// An edge closer than this (strictly) snaps; twice this, the cursor pulls the window
// away from the edge again.
constexpr int SnapDistance = 60;

// Where the drag grabbed the window, and the work area read at that moment. Both are
// zero until the first grab.
struct SnapGrab {
    SnapPoint ClickOffset;
    SnapRect WorkArea;
};

// The grab of a press on the title bar at cursor (screen), the window's top-left at
// windowTopLeft.
SnapGrab GrabAt(SnapPoint cursor, SnapPoint windowTopLeft, SnapRect workArea);

// The proposed rectangle corrected: left, top, right and bottom edges snap to the work
// area's (right over left and bottom over top, since they come later), then the window
// follows the cursor again on an axis where the cursor is more than 2 x SnapDistance
// away from the grabbed point. width and height are the window's current size.
SnapRect SnapMove(SnapRect proposed, const SnapGrab& grab, SnapPoint cursor, int width, int height);
