#pragma once
// Where the "Me" dialog goes and how large its preview is shown, without the
// windows: it keeps to the screen's work area and to a corner of the main
// window that covers none of the dialogs the user must answer.

#include <vector>

struct ShowMeRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The preview's size on the screen: the frame's size, scaled down (keeping
// its shape) where the dialog, chrome_w and chrome_h larger than the preview,
// would not fit in the work area. The frames sent keep their own size.
struct ShowMePreview {
    int width = 0;
    int height = 0;
};
ShowMePreview show_me_preview_size(int frame_w, int frame_h, int chrome_w, int chrome_h, int area_w, int area_h);

// The dialog's place: the first corner of the main window (bottom right,
// bottom left, top right, top left) where the dialog covers none of the
// dialogs; where each corner covers one, the corner that covers the least
// area. The place is then moved into the work area.
ShowMeRect show_me_place(const ShowMeRect& area, const ShowMeRect& frame, int width, int height,
                         const std::vector<ShowMeRect>& dialogs);
