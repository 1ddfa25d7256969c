/*
 * Works out the geometry of the "Me" dialog on plain integer rectangles. It scales the preview to
 * fit the work area and picks the main window corner where the dialog covers the least of the
 * other visible dialogs. The callers translate window geometry into these rectangles and back.
 */
#include "media/show_me_place.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

int64_t overlap_area(const ShowMeRect& a, const ShowMeRect& b)
{
    // The sides are computed in 64 bits; a width or height of zero or less means the rectangles do
    // not meet, which gives an area of 0.
    const int64_t w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int64_t h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Moved (not resized) into the area; the top left wins where it is too large.
ShowMeRect kept_in(const ShowMeRect& area, ShowMeRect r)
{
    // The far edge is applied first and the area's near edge last, so an oversized rectangle
    // starts at area.x. For example, with area x 0 and width 100, an r of width 150 gives min(x,
    // -50) and then 0.
    r.x = std::max(area.x, std::min(r.x, area.x + area.width - r.width));
    r.y = std::max(area.y, std::min(r.y, area.y + area.height - r.height));
    return r;
}

} // namespace

ShowMePreview show_me_preview_size(int frame_w, int frame_h, int chrome_w, int chrome_h, int area_w, int area_h)
{
    ShowMePreview p { frame_w, frame_h };
    if (frame_w <= 0 || frame_h <= 0)
        return p;
    const int room_w = area_w - chrome_w;
    const int room_h = area_h - chrome_h;
    if (room_w <= 0 || room_h <= 0)
        return p; // no screen to speak of: as it is
    // The smaller of the two ratios, in integers: w / frame_w against h / frame_h.
    if (p.width > room_w) {
        p.width = room_w;
        // For example, a 640 x 480 frame with a room width of 400 becomes 400 x 300; with a room
        // height of 250, the next step gives 333 x 250.
        p.height = static_cast<int>(static_cast<int64_t>(frame_h) * room_w / frame_w);
    }
    if (p.height > room_h) {
        p.height = room_h;
        p.width = static_cast<int>(static_cast<int64_t>(frame_w) * room_h / frame_h);
    }
    // Rounding down can reach 0 for a very flat frame; one pixel is the least allowed.
    p.width = std::max(p.width, 1);
    p.height = std::max(p.height, 1);
    return p;
}

ShowMeRect show_me_place(const ShowMeRect& area, const ShowMeRect& frame, int width, int height,
                         const std::vector<ShowMeRect>& dialogs)
{
    const int left = frame.x;
    const int right = frame.x + frame.width - width;
    const int top = frame.y;
    const int bottom = frame.y + frame.height - height;
    const std::array<ShowMeRect, 4> corners = { {
        { right, bottom, width, height },
        { left, bottom, width, height },
        { right, top, width, height },
        { left, top, width, height },
    } };
    ShowMeRect best = kept_in(area, corners[0]);
    // The start value is above any real sum, so the first corner always becomes best, and a later
    // tie keeps the earlier corner.
    int64_t best_covered = std::numeric_limits<int64_t>::max();
    for (const ShowMeRect& corner : corners) {
        const ShowMeRect r = kept_in(area, corner);
        int64_t covered = 0;
        for (const ShowMeRect& d : dialogs)
            covered += overlap_area(r, d);
        if (covered < best_covered) {
            best = r;
            best_covered = covered;
        }
        // A corner that covers nothing wins at once, so the corner order is the order of
        // preference.
        if (covered == 0)
            break;
    }
    return best;
}
