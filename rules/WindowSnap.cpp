/*
 * Works out where a dragged window goes: GrabAt fixes the cursor's offset inside the window, and
 * SnapMove corrects each proposed rectangle against that grab.
 */
#include "WindowSnap.h"

SnapGrab GrabAt(SnapPoint cursor, SnapPoint windowTopLeft, SnapRect workArea) {
    return {{cursor.x - windowTopLeft.x, cursor.y - windowTopLeft.y}, workArea};
}

SnapRect SnapMove(SnapRect r, const SnapGrab& grab, SnapPoint cursor, int width, int height) {
    const SnapRect& w = grab.WorkArea;
    const int s = SnapDistance;
    if (w.left - s < r.left && r.left < w.left + s) {
        r.left = w.left;
        r.right = w.left + width;
    }
    if (w.top - s < r.top && r.top < w.top + s) {
        r.top = w.top;
        r.bottom = w.top + height;
    }
    // Tests r.right as the left snap may have moved it, not as proposed.
    if (-s < w.right - r.right && w.right - r.right < s) {
        r.left = w.right - width;
        r.right = w.right;
    }
    if (-s < w.bottom - r.bottom && w.bottom - r.bottom < s) {
        r.top = w.bottom - height;
        r.bottom = w.bottom;
    }
    // With s = 60, the window snapped to left 0 and a click offset of 100, cursor 220 stays
    // snapped (dx 120), while 221 puts left at 121.
    const int dx = cursor.x - r.left - grab.ClickOffset.x;
    if (dx > 2 * s || dx < -2 * s) {
        r.left = cursor.x - grab.ClickOffset.x;
        r.right = r.left + width;
    }
    const int dy = cursor.y - r.top - grab.ClickOffset.y;
    if (dy > 2 * s || dy < -2 * s) {
        r.top = cursor.y - grab.ClickOffset.y;
        r.bottom = r.top + height;
    }
    return r;
}
