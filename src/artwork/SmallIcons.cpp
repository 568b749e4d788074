// The list's row icon and its header sort arrows.
#include "artwork/Pictures.h"

namespace brackenfold::art {

namespace {

constexpr Colour kCream{252, 247, 226};
constexpr Colour kFrame{150, 128, 78};
constexpr Colour kWriting{128, 128, 128};
constexpr Colour kSeal{196, 36, 36};
constexpr Colour kSealRibbon{150, 24, 24};
constexpr Colour kSealShine{236, 110, 96};
constexpr Colour kBadgeLight{255, 255, 255};
constexpr Colour kBadgeRim{60, 60, 60, 200};
constexpr Colour kExpiredRed{200, 30, 30};
constexpr Colour kPendingBlue{40, 100, 200};
constexpr Colour kSoonAmber{240, 170, 20};
constexpr Colour kSoonMark{60, 40, 0};
constexpr Colour kArrowGround{212, 208, 200};
constexpr Colour kArrowShade{96, 96, 96};
constexpr Colour kArrowLight{255, 255, 255};

// Corners of the arrow's triangle within its 14-pixel square.
constexpr int kArrowLeft = 3;
constexpr int kArrowRight = 11;
constexpr int kArrowMiddle = 7;
constexpr int kArrowTop = 3;
constexpr int kArrowBottom = 10;

// Placed for the 24-pixel row icon. With the rim a disc badge has radius 6, so it spans 12.5 to
// 24.5 across and -0.5 to 11.5 down, half a pixel past the canvas at the right and top.
constexpr Point kBadgeCentre{18.5, 5.5};
constexpr double kBadgeRadius = 5.2;

// A white cross on red: the period is over.
void DrawExpiredBadge(Canvas& canvas) {
    const auto [x, y] = kBadgeCentre;
    // The rim is a larger translucent disc laid first; the red disc covers its middle and leaves a
    // border of 0.8.
    canvas.FillDisc(kBadgeCentre, kBadgeRadius + 0.8, kBadgeRim);
    canvas.FillDisc(kBadgeCentre, kBadgeRadius, kExpiredRed);
    // Each arm ends about 3.4 from the centre, and its round end adds 0.8, so the cross stays
    // within the 5.2 disc.
    canvas.StrokePolyline({{x - 2.4, y - 2.4}, {x + 2.4, y + 2.4}}, 1.6, kBadgeLight);
    canvas.StrokePolyline({{x - 2.4, y + 2.4}, {x + 2.4, y - 2.4}}, 1.6, kBadgeLight);
}

// A clock face on blue: the period has not begun.
void DrawNotYetValidBadge(Canvas& canvas) {
    const auto [x, y] = kBadgeCentre;
    canvas.FillDisc(kBadgeCentre, kBadgeRadius + 0.8, kBadgeRim);
    canvas.FillDisc(kBadgeCentre, kBadgeRadius, kPendingBlue);
    // Both hands are one stroke bent at the centre: the longer one points straight up, the shorter
    // one to about four o'clock.
    canvas.StrokePolyline({{x, y - 3.2}, {x, y}, {x + 2.4, y + 1.4}}, 1.4, kBadgeLight);
}

// An exclamation mark on an amber triangle: the period ends soon.
void DrawExpiresSoonBadge(Canvas& canvas) {
    const auto [x, y] = kBadgeCentre;
    // The rim is a larger triangle under the amber one, not a stroked outline. Changing one
    // triangle's corners changes the border's width.
    canvas.FillPolygon({{x, y - 6}, {x + 6, y + 5}, {x - 6, y + 5}}, kBadgeRim);
    canvas.FillPolygon({{x, y - 4.6}, {x + 4.8, y + 4.2}, {x - 4.8, y + 4.2}}, kSoonAmber);
    canvas.StrokePolyline({{x, y - 2}, {x, y + 1}}, 1.4, kSoonMark);
    // The bar's round end stops at y + 1.7 and the dot begins at y + 1.9, so a thin amber gap
    // keeps them apart.
    canvas.FillDisc({x, y + 2.7}, 0.8, kSoonMark);
}

} // namespace

// Draws from back to front on fixed coordinates that suit a 24-pixel canvas; changing kRowIconSize
// alone would not scale them. The frame is a filled box showing one pixel around the cream page.
RgbaImage DrawRowIcon(RowBadge badge) {
    Canvas canvas(kRowIconSize, kRowIconSize);
    canvas.FillRect({1, 4, 23, 19}, kFrame);
    canvas.FillRect({2, 5, 22, 18}, kCream);
    canvas.StrokePolyline({{5, 8.5}, {16, 8.5}}, 1.2, kWriting);
    canvas.StrokePolyline({{5, 11.5}, {13, 11.5}}, 1.2, kWriting);
    // The lower lines are shorter to stay clear of the seal, whose left edge is at 13.3.
    canvas.StrokePolyline({{5, 14.5}, {11, 14.5}}, 1.2, kWriting);
    // The ribbons come before the seal so that it covers their upper ends; they hang below the
    // page's bottom edge at 19.
    canvas.StrokePolyline({{16.5, 16}, {15, 22.5}}, 2.0, kSealRibbon);
    canvas.StrokePolyline({{18.5, 16}, {20, 22.5}}, 2.0, kSealRibbon);
    canvas.FillDisc({17.5, 15}, 4.2, kSeal);
    canvas.FillDisc({16.6, 14}, 1.4, kSealShine);
    // The badge goes on last, because it overlaps the end of the first writing line and the top of
    // the seal. Without a default case, a compiler can warn when a new RowBadge value is not
    // handled here.
    switch (badge) {
    case RowBadge::None:
        break;
    case RowBadge::ExpiresSoon:
        DrawExpiresSoonBadge(canvas);
        break;
    case RowBadge::Expired:
        DrawExpiredBadge(canvas);
        break;
    case RowBadge::NotYetValid:
        DrawNotYetValidBadge(canvas);
        break;
    }
    return canvas.Take();
}

// Outlines a triangle, pointing up when ascending and down otherwise, on an opaque ground. In both
// branches the light edges come first, so the shade wins at the corners the two share.
RgbaImage DrawSortArrow(bool ascending) {
    Canvas canvas(kSortArrowSize, kSortArrowSize);
    canvas.FillRect({0, 0, double(kSortArrowSize), double(kSortArrowSize)}, kArrowGround);
    if (ascending) {
        canvas.PlotLine(kArrowLeft, kArrowBottom, kArrowRight, kArrowBottom, kArrowLight);
        canvas.PlotLine(kArrowMiddle, kArrowTop, kArrowRight, kArrowBottom, kArrowLight);
        canvas.PlotLine(kArrowLeft, kArrowBottom, kArrowMiddle, kArrowTop, kArrowShade);
    } else {
        // With the point at the bottom, just one edge faces lower right; the top and left edges
        // take the shade.
        canvas.PlotLine(kArrowRight, kArrowTop, kArrowMiddle, kArrowBottom, kArrowLight);
        canvas.PlotLine(kArrowLeft, kArrowTop, kArrowRight, kArrowTop, kArrowShade);
        canvas.PlotLine(kArrowLeft, kArrowTop, kArrowMiddle, kArrowBottom, kArrowShade);
    }
    return canvas.Take();
}

} // namespace brackenfold::art
