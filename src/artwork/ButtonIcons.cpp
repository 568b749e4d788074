// Icons of the three command buttons in their normal, disabled and hover forms.
#include "artwork/Pictures.h"

namespace brackenfold::art {

namespace {

constexpr Colour kPaper{255, 255, 255};
constexpr Colour kPaperEdge{110, 118, 130};
constexpr Colour kTextLine{150, 158, 170};
constexpr double kDisabledFade = 0.45;  // share of white mixed into a disabled icon
constexpr double kDisabledAlpha = 0.65; // and how solid it stays

// Side in pixels of the square canvas for each state. In all three sets below the hover icon is
// two pixels larger than the normal one.
struct IconSizes {
    int normal;
    int disabled;
    int hover;
};

constexpr IconSizes kScanSizes{28, 28, 30};
constexpr IconSizes kDeleteSizes{24, 24, 26};
constexpr IconSizes kReportSizes{18, 18, 20};

IconSizes SizesOf(ButtonIcon icon) {
    switch (icon) {
    case ButtonIcon::Scan:
        return kScanSizes;
    case ButtonIcon::Delete:
        return kDeleteSizes;
    case ButtonIcon::Report:
        return kReportSizes;
    }
    return kScanSizes;
}

// The border is what stays visible of the first rectangle after the paper, smaller by edge on each
// side, is laid over it.
void DrawSheet(Canvas& canvas, const Box& box, double edge) {
    canvas.FillRect(box, kPaperEdge);
    canvas.FillRect({box.left + edge, box.top + edge, box.right - edge, box.bottom - edge}, kPaper);
}

// Coordinates are shares of the canvas side, so one drawing serves every size. The order is back
// to front: sheet, text lines, handle, glass, rim.
void DrawScan(Canvas& canvas, bool hover) {
    const double s = canvas.Width();
    // At a side of 28 the border is 1.12 pixels wide; the lower bound takes over below a side of
    // 25.
    DrawSheet(canvas, {s * 0.08, s * 0.06, s * 0.66, s * 0.78}, std::max(1.0, s * 0.04));
    for (double y : {0.22, 0.34, 0.46})
        canvas.StrokePolyline({{s * 0.18, s * y}, {s * 0.54, s * y}}, s * 0.05, kTextLine);
    const Point lens{s * 0.58, s * 0.56};
    // The fourth value is the alpha: the glass stays translucent, so the sheet and its lines show
    // through it.
    const Colour glass = hover ? Colour{150, 214, 255, 170} : Colour{190, 222, 245, 150};
    const Colour rim = hover ? Colour{24, 108, 196} : Colour{40, 72, 112};
    // The handle starts about 0.21 of the side from the lens centre, which is inside the rim's
    // band of 0.19 to 0.26, so the rim drawn later covers the joint.
    canvas.StrokePolyline({{s * 0.72, s * 0.72}, {s * 0.92, s * 0.92}}, s * 0.13,
                          Colour{70, 56, 42});
    canvas.FillDisc(lens, s * 0.2, glass);
    // The rim is a ring, given by an inside test and a signed distance to its nearer edge: halfway
    // through the band, at 0.225 of the side, the distance is -0.035 of the side. Its inner radius
    // is a little less than the glass's 0.2, so no gap opens between them.
    canvas.FillShape(
        {lens.x - s * 0.26, lens.y - s * 0.26, lens.x + s * 0.26, lens.y + s * 0.26},
        [&](double x, double y) {
            const double d = std::hypot(x - lens.x, y - lens.y);
            return d >= s * 0.19 && d <= s * 0.26;
        },
        [&](double x, double y) {
            const double d = std::hypot(x - lens.x, y - lens.y);
            return std::max(s * 0.19 - d, d - s * 0.26);
        },
        [rim](double, double) { return rim; });
}

void DrawDelete(Canvas& canvas, bool hover) {
    const double s = canvas.Width();
    const Colour outline = hover ? Colour{170, 16, 16} : Colour{140, 20, 20};
    const Colour inside = hover ? Colour{255, 84, 64} : Colour{222, 58, 46};
    const std::vector<Point> down{{s * 0.22, s * 0.22}, {s * 0.78, s * 0.78}};
    const std::vector<Point> up{{s * 0.78, s * 0.22}, {s * 0.22, s * 0.78}};
    // Both outlines come before both insides; otherwise the second stroke's dark outline would cut
    // across the first one's bright middle at the crossing. The outline shows by half the
    // difference of the widths, 0.05 of the side, or 1.2 pixels at 24.
    canvas.StrokePolyline(down, s * 0.24, outline);
    canvas.StrokePolyline(up, s * 0.24, outline);
    canvas.StrokePolyline(down, s * 0.14, inside);
    canvas.StrokePolyline(up, s * 0.14, inside);
}

void DrawReport(Canvas& canvas, bool hover) {
    const double s = canvas.Width();
    const double fold = s * 0.26;
    const Box box{s * 0.16, s * 0.04, s * 0.84, s * 0.96};
    const std::vector<Point> outer{{box.left, box.top},
                                   {box.right - fold, box.top},
                                   {box.right, box.top + fold},
                                   {box.right, box.bottom},
                                   {box.left, box.bottom}};
    // The whole sheet is filled in the border colour first, with its top right corner cut off; the
    // smaller paper polygon then leaves only a rim of it.
    canvas.FillPolygon(outer, kPaperEdge);
    const double e = std::max(1.0, s * 0.06);
    canvas.FillPolygon({{box.left + e, box.top + e},
                        {box.right - fold - e / 2, box.top + e},
                        {box.right - e, box.top + fold + e / 2},
                        {box.right - e, box.bottom - e},
                        {box.left + e, box.bottom - e}},
                       kPaper);
    // The folded corner is drawn after the paper because it overlaps it. Its long side is the cut
    // itself, so it also covers the border along the diagonal.
    canvas.FillPolygon({{box.right - fold, box.top},
                        {box.right - fold, box.top + fold},
                        {box.right, box.top + fold}},
                       Colour{200, 206, 214});
    const Colour line = hover ? Colour{30, 140, 230} : Colour{60, 110, 180};
    for (double y : {0.42, 0.58, 0.74})
        canvas.StrokePolyline({{s * 0.3, s * y}, {s * 0.7, s * y}}, s * 0.08, line);
}

// A disabled icon is the normal one washed toward white and made partly see-through.
void WashOut(RgbaImage& image) {
    // The canvas keeps colours unmultiplied by alpha, so colour and alpha can be changed
    // separately. The three weights add up to 1, which keeps grey and light within 0 to 255. An
    // opaque pixel of 140, 20, 20 has grey 56, becomes 145 in all three channels and gets alpha
    // 165, fractions being cut off. A fully transparent pixel stays so.
    for (auto& pixel : image.pixels) {
        const double red = (pixel >> 16) & 0xFF;
        const double green = (pixel >> 8) & 0xFF;
        const double blue = pixel & 0xFF;
        const double grey = 0.3 * red + 0.59 * green + 0.11 * blue;
        const auto light = static_cast<std::uint32_t>(grey + (255 - grey) * kDisabledFade);
        const auto alpha = static_cast<std::uint32_t>((pixel >> 24) * kDisabledAlpha);
        pixel = (alpha << 24) | (light << 16) | (light << 8) | light;
    }
}

} // namespace

int ButtonIconSize(ButtonIcon icon, IconState state) {
    const IconSizes sizes = SizesOf(icon);
    switch (state) {
    case IconState::Normal:
        return sizes.normal;
    case IconState::Disabled:
        return sizes.disabled;
    case IconState::Hover:
        return sizes.hover;
    }
    return sizes.normal;
}

// Draws the icon at the exact size of its state instead of scaling a finished picture. Only hover
// changes the drawing's colours; a disabled icon is drawn like a normal one and washed out
// afterwards, once all its layers are blended.
RgbaImage DrawButtonIcon(ButtonIcon icon, IconState state) {
    const int size = ButtonIconSize(icon, state);
    Canvas canvas(size, size);
    const bool hover = state == IconState::Hover;
    switch (icon) {
    case ButtonIcon::Scan:
        DrawScan(canvas, hover);
        break;
    case ButtonIcon::Delete:
        DrawDelete(canvas, hover);
        break;
    case ButtonIcon::Report:
        DrawReport(canvas, hover);
        break;
    }
    RgbaImage image = canvas.Take();
    if (state == IconState::Disabled)
        WashOut(image);
    return image;
}

} // namespace brackenfold::art
