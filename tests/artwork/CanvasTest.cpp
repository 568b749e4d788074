// The canvas's shapes sample only the pixels along their edges; the rest are decided by their
// centre. Each shape must come out exactly as sampling every pixel would draw it.
#include "artwork/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace brackenfold::art {
namespace {

// The shape coordinates below are chosen for this side, so changing it changes which of them run
// past the edge.
constexpr int kSize = 48;
// An alpha below 255 lets the ground show through, so a pixel that is covered by the wrong amount
// or blended twice comes out different. An opaque colour would hide the second of these.
constexpr Colour kSeeThrough{200, 40, 90, 170};
constexpr Colour kSolid{20, 160, 60, 255};

using Inside = std::function<bool(double, double)>;
using Draw = std::function<void(Canvas&, Colour)>;

struct ShapeCase {
    std::string name;
    Draw fast;     // the canvas's own drawing
    Inside inside; // the shape as a plain test of one point
};

// Both canvases start from the same shaded ground, so that blending over colour counts.
Canvas Ground() {
    // The box covers the whole canvas and the shape test is always true, so each pixel takes its
    // colour from the second lambda alone.
    Canvas canvas(kSize, kSize);
    canvas.FillShape(
        {0, 0, kSize, kSize}, [](double, double) { return true; },
        [](double x, double y) {
            // The mix runs from 0 at the origin to 1 at the opposite corner; at (24, 24) it is 48
            // / 96 = 0.5. Alpha is shaded too, from 120 to 255.
            return Lerp(Colour{250, 240, 200, 120}, Colour{30, 60, 90, 255}, (x + y) / (2 * kSize));
        });
    return canvas;
}

// A point belongs to the stroke when it lies within half the width of any segment, which makes
// ends and joins round. A single point has no segment, so it becomes a disc: width 7.3 gives a
// radius of 3.65. An empty list contains nothing.
bool InStroke(const std::vector<Point>& points, double width, double x, double y) {
    if (points.size() == 1)
        return std::hypot(x - points[0].x, y - points[0].y) <= width / 2;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (DistanceToSegment({x, y}, points[i - 1], points[i]) <= width / 2)
            return true;
    }
    return false;
}

// The lambdas capture by value because they run long after these parameters are gone.
ShapeCase Stroke(std::string name, std::vector<Point> points, double width) {
    return {std::move(name),
            [=](Canvas& canvas, Colour colour) { canvas.StrokePolyline(points, width, colour); },
            [=](double x, double y) { return InStroke(points, width, x, y); }};
}

// The case compares the fill with InsidePolygon, so it proves that the two agree, also where the
// outline crosses itself, but not that InsidePolygon's own rule is right.
ShapeCase Polygon(std::string name, std::vector<Point> points) {
    return {std::move(name),
            [=](Canvas& canvas, Colour colour) { canvas.FillPolygon(points, colour); },
            [=](double x, double y) { return InsidePolygon(points, x, y); }};
}

ShapeCase Ellipse(std::string name, Point centre, double rx, double ry, double angle) {
    return {
        std::move(name),
        [=](Canvas& canvas, Colour colour) { canvas.FillEllipse(centre, rx, ry, angle, colour); },
        [=](double x, double y) {
            // The offset from the centre is turned back by the angle and divided by the radii,
            // which maps the ellipse to the unit circle. For the small disc, (12.5, 10.5) gives u
            // = 2 / 2.2, about 0.91, and v = 0, so it is inside.
            const double dx = x - centre.x;
            const double dy = y - centre.y;
            const double u = (dx * std::cos(angle) + dy * std::sin(angle)) / rx;
            const double v = (dy * std::cos(angle) - dx * std::sin(angle)) / ry;
            return u * u + v * v <= 1.0;
        }};
}

ShapeCase RoundRect(std::string name, Box box, double radius) {
    return {std::move(name),
            [=](Canvas& canvas, Colour colour) { canvas.FillRoundRect(box, radius, colour); },
            [=](double x, double y) {
                // This is the nearest point of the box shrunk by the radius; the shape is whatever
                // lies within the radius of it. For the box below, the shrunk one spans 12.8 to
                // 35.1 across and 15.4 to 30.7 down, so (4, 6) is about 12.9 away and outside,
                // while (4, 20) is 8.8 away and inside. The box must be at least two radii wide
                // and high, or clamp gets reversed bounds.
                const double cx = std::clamp(x, box.left + radius, box.right - radius);
                const double cy = std::clamp(y, box.top + radius, box.bottom - radius);
                // The right and bottom edges are excluded although a point on them can be exactly
                // one radius away.
                return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
                       std::hypot(x - cx, y - cy) <= radius;
            }};
}

// The radius grows by 1.6 per radian. Step 60 has an angle of 21 and so a radius of 33.6, which
// takes the outer turns past the canvas edge.
std::vector<Point> Spiral(int steps) {
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = i * 0.35;
        points.push_back({24.3 + std::cos(a) * a * 1.6, 23.7 + std::sin(a) * a * 1.6});
    }
    return points;
}

TEST(Canvas, ShapesMatchSamplingEveryPixel) {
    const ShapeCase cases[] = {
        Stroke("thin spiral of short segments", Spiral(60), 1.2),
        Stroke("wide stroke with sharp turns", {{3.2, 40.1}, {24.6, 4.3}, {44.9, 41.7}, {8, 20}},
               6),
        Stroke("one point", {{20.4, 19.8}}, 7.3),
        Stroke("leaving the canvas", {{-10, 10}, {30.5, 60}}, 4.5),
        Polygon("concave star", {{24, 2},
                                 {29, 18},
                                 {46, 19},
                                 {32, 29},
                                 {37, 46},
                                 {24, 35},
                                 {11, 46},
                                 {16, 29},
                                 {2, 19},
                                 {19, 18}}),
        Polygon("crossing itself", {{4.5, 4.5}, {43.2, 40.9}, {43.2, 6.1}, {4.5, 42.3}}),
        Polygon("sliver", {{1.1, 30.05}, {46.9, 29.8}, {46.9, 30.6}}),
        Ellipse("turned ellipse", {23.6, 25.2}, 19.5, 5.25, 0.6),
        Ellipse("small disc", {10.5, 10.5}, 2.2, 2.2, 0),
        RoundRect("rounded box", {3.3, 5.9, 44.6, 40.2}, 9.5),
    };
    for (const ShapeCase& shape : cases) {
        for (const Colour colour : {kSeeThrough, kSolid}) {
            Canvas fast = Ground();
            shape.fast(fast, colour);
            Canvas sampled = Ground();
            // The box reaches a full canvas side beyond each edge, so it cannot cut off any part
            // of the shape that falls on the canvas.
            sampled.FillShape({-kSize, -kSize, 2 * kSize, 2 * kSize}, shape.inside, colour);
            EXPECT_EQ(fast.Take().pixels, sampled.Take().pixels)
                << shape.name << " at alpha " << int(colour.alpha);
        }
    }
}

// Mixing from zero leaves just t times the channel. 0.5 must give 1, where rounding half to even
// would give 0; 2.45 must give 2 and 254.745 must give 255, which rules out rounding up throughout
// and cutting off.
TEST(Canvas, ChannelsRoundHalfAwayFromZero) {
    constexpr Colour kBlack{0, 0, 0, 0};
    struct Case {
        Colour to;
        double t;
        std::uint8_t expected;
    };
    for (const Case& c : {Case{{1, 1, 1, 1}, 0.5, 1}, Case{{3, 3, 3, 3}, 0.5, 2},
                          Case{{5, 5, 5, 5}, 0.49, 2}, Case{{255, 255, 255, 255}, 1.0, 255},
                          Case{{255, 255, 255, 255}, 0.999, 255}, Case{{1, 1, 1, 1}, 0.0, 0}}) {
        const Colour mixed = Lerp(kBlack, c.to, c.t);
        EXPECT_EQ(mixed.red, c.expected) << int(c.to.red) << " at " << c.t;
        EXPECT_EQ(mixed.alpha, c.expected);
    }
}

} // namespace
} // namespace brackenfold::art
