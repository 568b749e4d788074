// The banner, the logo and the program icon: the product's fern on greens.
#include "artwork/Fern.h"
#include "artwork/Pictures.h"
#include "artwork/StrokeFont.h"

#include <vector>

namespace brackenfold::art {

namespace {

constexpr Colour kDeepGreen{18, 66, 38};
constexpr Colour kMidGreen{58, 124, 64};
constexpr Colour kLightGreen{104, 162, 78};
constexpr Colour kPaleGreen{214, 240, 190};
constexpr Colour kFernGreen{170, 214, 130};
constexpr Colour kWhite{252, 253, 248};
constexpr Colour kRing{232, 244, 222};
constexpr Colour kBandLeft{232, 242, 222};
constexpr Colour kBandRight{206, 228, 190};
constexpr Colour kBandEdge{140, 190, 110};
// The link strip covers rows 80 to 99 of the 100-row banner. The emblem (8 to 72) and both lines
// of text end above it.
constexpr double kBandTop = 80;
constexpr int kSmallIcon = 24; // at or below this a single leaf reads better than a frond

// The paint callback gets pixel centres, so row 5 arrives as 5.5 and the cast drops it back to
// index 5. FillPixels clips rows to the canvas, which keeps the index within lines.
void FillEverything(Canvas& canvas, Colour top, Colour bottom) {
    const double height = canvas.Height();
    // One colour per line, worked out once per line.
    std::vector<Colour> lines;
    for (int y = 0; y < canvas.Height(); ++y)
        lines.push_back(Lerp(top, bottom, (y + 0.5) / height));
    canvas.FillShape(
        {0, 0, double(canvas.Width()), height}, [](double, double) { return true; },
        [&](double, double y) { return lines[static_cast<std::size_t>(y)]; });
}

// Builds the ground in two layers: a left-to-right gradient darkened toward the bottom, then a
// translucent glow on top. The inside tests here accept every point, so the box alone sets the
// extent. FillPixels paints one pixel past a box's right and bottom edge, which clipping at the
// canvas edge or zero glow alpha hides here.
void DrawBannerGround(Canvas& canvas) {
    const double width = canvas.Width();
    const double height = canvas.Height();
    // The colour across depends on the column only: worked out once per column.
    std::vector<Colour> across;
    for (int x = 0; x < canvas.Width(); ++x)
        across.push_back(Lerp(kDeepGreen, kLightGreen, (x + 0.5) / width));
    canvas.FillShape(
        {0, 0, width, height}, [](double, double) { return true; },
        [&](double x, double y) {
            // The pull toward the dark green grows with depth: on the last row, y is 99.5 of 100,
            // so about 0.35 of the way.
            return Lerp(across[static_cast<std::size_t>(x)], kDeepGreen, 0.35 * y / height);
        });
    // A soft glow behind the fronds, fading out toward its edge.
    const Point glow{600, 30};
    const double reachX = 190;
    const double reachY = 90;
    canvas.FillShape(
        {glow.x - reachX, glow.y - reachY, glow.x + reachX, glow.y + reachY},
        [](double, double) { return true; },
        [&](double x, double y) {
            const double dx = (x - glow.x) / reachX;
            const double dy = (y - glow.y) / reachY;
            // Alpha peaks at 0.16 in the centre and reaches zero on the ellipse with the two
            // reaches as half axes. Halfway out, at x = 695 and y = 30, it is 0.16 * 0.75 = 0.12.
            // In the box's corners the term would fall to -1, so the max keeps the alpha from
            // going negative.
            return WithAlpha(kPaleGreen, 0.16 * std::max(0.0, 1.0 - dx * dx - dy * dy));
        });
}

// The window's link lines sit on this pale strip along the bottom, dark text on light.
void DrawLowerBand(Canvas& canvas) {
    const double width = canvas.Width();
    canvas.FillShape(
        {0, kBandTop, width, double(canvas.Height())}, [](double, double) { return true; },
        [&](double x, double) { return Lerp(kBandLeft, kBandRight, x / width); });
    // A one-pixel line along the strip's top edge, drawn after the strip because it lies on the
    // strip's first row.
    canvas.FillRect({0, kBandTop, width, kBandTop + 1}, kBandEdge);
}

// Every measure is a share of radius, so the same emblem serves the banner at 32 and the logo at
// 31. The ring is a full disc whose middle the green disc then covers; at radius 32 the inner disc
// is 28.8, leaving a rim of 3.2 pixels.
void DrawEmblem(Canvas& canvas, Point centre, double radius) {
    canvas.FillDisc(centre, radius, kRing);
    const double inner = radius * 0.9;
    canvas.FillShape(
        {centre.x - inner, centre.y - inner, centre.x + inner, centre.y + inner},
        [&](double x, double y) { return std::hypot(x - centre.x, y - centre.y) <= inner; },
        [&](double x, double y) { return std::hypot(x - centre.x, y - centre.y) - inner; },
        [&](double, double y) {
            // Maps the inner disc's top to 0, its centre to 0.5 and its bottom to 1.
            return Lerp(kMidGreen, kDeepGreen, (y - centre.y + inner) / (2 * inner));
        });
    const double r = radius;
    DrawFrond(canvas, {centre.x - 0.45 * r, centre.y + 0.62 * r},
              {centre.x - 0.25 * r, centre.y - 0.2 * r}, {centre.x + 0.5 * r, centre.y - 0.6 * r},
              {kPaleGreen, kFernGreen, r * 0.07, 7, r * 0.5, 0.32});
}

} // namespace

// The static is filled on the first call, and C++ makes concurrent first callers wait for it. The
// reference stays valid until program exit. Layers go from back to front: a later one hides or
// tints what lies beneath.
const RgbaImage& BannerPicture() {
    static const RgbaImage banner = [] {
        Canvas canvas(kBannerWidth, kBannerHeight);
        DrawBannerGround(canvas);
        // The three fronds start at or below the canvas's bottom edge, and this one's tip lies
        // above its top; clipping makes them look cut by the frame. The lower band must follow,
        // since it hides their stem ends.
        DrawFrond(canvas, {700, 104}, {600, 62}, {540, -8},
                  {WithAlpha(kFernGreen, 0.5), WithAlpha(kFernGreen, 0.45), 2.5, 12, 32, 0.3});
        DrawFrond(canvas, {650, 100}, {610, 36}, {690, 2},
                  {WithAlpha(kPaleGreen, 0.6), WithAlpha(kPaleGreen, 0.55), 2.5, 11, 28, 0.3});
        DrawFrond(canvas, {560, 100}, {540, 54}, {600, 16},
                  {WithAlpha(kFernGreen, 0.7), WithAlpha(kFernGreen, 0.65), 2, 9, 20, 0.32});
        DrawLowerBand(canvas);
        DrawEmblem(canvas, {44, 40}, 32);
        // The shadow is the same word in translucent dark green, two pixels right and down, and
        // must be drawn before the white lettering.
        const TextStyle shadow{36, 6, Colour{0, 36, 16, 110}};
        DrawText(canvas, "Brackenfold", {94, 52}, shadow);
        DrawText(canvas, "Brackenfold", {92, 50}, {36, 6, kWhite});
        DrawText(canvas, "Certificate store viewer", {94, 70}, {11, 2, kPaleGreen});
        return canvas.Take();
    }();
    return banner;
}

RgbaImage DrawLogo() {
    Canvas canvas(kLogoSize, kLogoSize);
    // Radius 31 around (32, 32) leaves a one-pixel margin for the ring's smooth edge.
    DrawEmblem(canvas, {kLogoSize / 2.0, kLogoSize / 2.0}, kLogoSize / 2.0 - 1);
    return canvas.Take();
}

// Paints the gradient on a second canvas and uses it as the paint for a rounded square, so the
// corners stay outside the shape. The picture on top depends on size.
RgbaImage DrawProgramIcon(int size) {
    Canvas canvas(size, size);
    const double s = size;
    Canvas ground(size, size);
    FillEverything(ground, kMidGreen, kDeepGreen);
    const RgbaImage fill = ground.Take();
    const double radius = s * 0.22;
    // Distance from the rounded square's outline, negative inside.
    const auto edge = [&](double x, double y) {
        // Clamping finds the nearest point of the inner square on which the corner circles are
        // centred. At size 32 the radius is 7.04: (0.5, 0.5) gives about 2.2, outside, and (16,
        // 0.5) gives -0.54 + 0.04 = -0.5, inside. Deep inside, the result stays at -radius, nearer
        // zero than the true distance, which FillShape allows.
        const double cx = std::clamp(x, radius, s - radius);
        const double cy = std::clamp(y, radius, s - radius);
        return std::hypot(x - cx, y - cy) - radius;
    };
    canvas.FillShape(
        {0, 0, s, s}, [&](double x, double y) { return edge(x, y) <= 0; }, edge,
        [&](double x, double y) { return fill.At(int(x), int(y)); });
    if (size <= kSmallIcon) {
        canvas.StrokePolyline({{s * 0.22, s * 0.82}, {s * 0.42, s * 0.58}}, s * 0.09, kPaleGreen);
        // The negative angle points up and to the right because y grows downward. The leaf goes
        // over the stem's upper end and hides the join.
        FillLeaf(canvas, {s * 0.36, s * 0.64}, -0.85, s * 0.68, 0.42, kFernGreen);
        return canvas.Take();
    }
    DrawFrond(canvas, {s * 0.2, s * 0.9}, {s * 0.3, s * 0.3}, {s * 0.85, s * 0.14},
              {kPaleGreen, kFernGreen, s * 0.045, 8, s * 0.3, 0.32});
    return canvas.Take();
}

} // namespace brackenfold::art
