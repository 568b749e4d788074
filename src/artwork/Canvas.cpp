#include "artwork/Canvas.h"

#include <array>
#include <limits>

namespace brackenfold::art {

namespace {

constexpr double kChannelMax = 255.0;

std::uint32_t Pack(Colour c) {
    return (std::uint32_t{c.alpha} << 24) | (std::uint32_t{c.red} << 16) |
           (std::uint32_t{c.green} << 8) | std::uint32_t{c.blue};
}

Colour Unpack(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
}

// Rounds half away from zero and clamps to 0..255, as std::lround followed by a clamp would,
// without the library call: every blended pixel rounds four channels.
std::uint8_t ToChannel(double value) {
    constexpr double kHalf = 0.5;
    if (!(value > 0.0)) // also NaN, which lround turns into the smallest long
        return 0;
    if (value >= kChannelMax - kHalf)
        return 255;
    const int whole = static_cast<int>(value);
    return static_cast<std::uint8_t>(value - whole >= kHalf ? whole + 1 : whole);
}

Box BoundsOf(const std::vector<Point>& points, double margin) {
    Box box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const Point& p : points) {
        box.left = std::min(box.left, p.x - margin);
        box.top = std::min(box.top, p.y - margin);
        box.right = std::max(box.right, p.x + margin);
        box.bottom = std::max(box.bottom, p.y + margin);
    }
    return box;
}

Box Widened(const Box& box, double margin) {
    return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

bool Contains(const Box& box, double x, double y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// Signed distance from (x, y) to the box's outline, negative inside; outside it is at most
// the true distance, which is all an edge test needs.
double EdgeOfBox(const Box& box, double x, double y) {
    return std::max({box.left - x, x - box.right, box.top - y, y - box.bottom});
}

// From the point of the segment a-b nearest to p, to p.
Point OffsetFromSegment(Point p, Point a, Point b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double length2 = vx * vx + vy * vy;
    double t = 0.0;
    if (length2 > 0.0)
        t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / length2, 0.0, 1.0);
    return {p.x - (a.x + t * vx), p.y - (a.y + t * vy)};
}

// Squared, to leave the square root to the few points that need it.
double SquaredDistanceToSegment(Point p, Point a, Point b) {
    const Point d = OffsetFromSegment(p, a, b);
    return d.x * d.x + d.y * d.y;
}

// DistanceToSegment(p, a, b) <= radius, with std::hypot (a slow library call) asked only
// when the squared distance is too close to call.
bool WithinDistance(Point p, Point a, Point b, double radius) {
    constexpr double kTooClose = 1e-9;
    const Point d = OffsetFromSegment(p, a, b);
    const double distance2 = d.x * d.x + d.y * d.y;
    const double radius2 = radius * radius;
    if (distance2 < radius2 * (1 - kTooClose))
        return true;
    if (distance2 > radius2 * (1 + kTooClose))
        return false;
    return std::hypot(d.x, d.y) <= radius;
}

// Whether the side from a to b crosses the line at height y, and where.
bool Crosses(Point a, Point b, double y) {
    return (a.y > y) != (b.y > y);
}

double CrossingX(Point a, Point b, double y) {
    return (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
}

// Where the polygon's outline crosses the line at height y, in ascending order.
void Crossings(const std::vector<Point>& points, double y, std::vector<double>& xs) {
    xs.clear();
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        if (Crosses(points[i], points[j], y))
            xs.push_back(CrossingX(points[i], points[j], y));
    }
    std::sort(xs.begin(), xs.end());
}

} // namespace

Colour RgbaImage::At(int x, int y) const {
    return Unpack(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)]);
}

Canvas::Canvas(int width, int height) {
    m_image.width = std::max(0, width);
    m_image.height = std::max(0, height);
    m_image.pixels.assign(
        static_cast<std::size_t>(m_image.width) * static_cast<std::size_t>(m_image.height), 0);
}

void Canvas::Blend(int x, int y, Colour colour, double coverage) {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height)
        return;
    std::uint32_t& pixel =
        m_image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_image.width) +
                       static_cast<std::size_t>(x)];
    const Colour under = Unpack(pixel);
    const double top = colour.alpha / kChannelMax * std::clamp(coverage, 0.0, 1.0);
    if (top <= 0.0) // nothing to add: the pixel would be worked out to what it is
        return;
    if (top >= 1.0) { // solid colour over the whole pixel: nothing of the old shows
        pixel = Pack(colour);
        return;
    }
    const double bottom = under.alpha / kChannelMax * (1.0 - top);
    const double alpha = top + bottom;
    if (alpha <= 0.0)
        return;
    auto mix = [&](std::uint8_t over, std::uint8_t below) {
        return ToChannel((over * top + below * bottom) / alpha);
    };
    pixel = Pack({mix(colour.red, under.red), mix(colour.green, under.green),
                  mix(colour.blue, under.blue), ToChannel(alpha * kChannelMax)});
}

void Canvas::FillRect(const Box& box, Colour colour) {
    FillShape(
        box,
        [&](double x, double y) {
            return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        },
        [&](double x, double y) { return EdgeOfBox(box, x, y); }, Solid(colour));
}

void Canvas::FillRoundRect(const Box& box, double radius, Colour colour) {
    FillShape(
        box,
        [&](double x, double y) {
            const double cx = std::clamp(x, box.left + radius, box.right - radius);
            const double cy = std::clamp(y, box.top + radius, box.bottom - radius);
            return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
                   std::hypot(x - cx, y - cy) <= radius;
        },
        [&](double x, double y) {
            const double cx = std::clamp(x, box.left + radius, box.right - radius);
            const double cy = std::clamp(y, box.top + radius, box.bottom - radius);
            return std::max(EdgeOfBox(box, x, y), std::hypot(x - cx, y - cy) - radius);
        },
        Solid(colour));
}

void Canvas::FillDisc(Point centre, double radius, Colour colour) {
    FillEllipse(centre, radius, radius, 0.0, colour);
}

void Canvas::FillEllipse(Point centre, double radiusX, double radiusY, double angle,
                         Colour colour) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double reach = std::max(radiusX, radiusY);
    FillShape(
        {centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach},
        [&](double x, double y) {
            const double dx = x - centre.x;
            const double dy = y - centre.y;
            const double u = (dx * c + dy * s) / radiusX;
            const double v = (dy * c - dx * s) / radiusY;
            return u * u + v * v <= 1.0;
        },
        // A step of one pixel changes the scaled radius by at most 1 / the shorter radius.
        [&](double x, double y) {
            const double dx = x - centre.x;
            const double dy = y - centre.y;
            const double u = (dx * c + dy * s) / radiusX;
            const double v = (dy * c - dx * s) / radiusY;
            return (std::sqrt(u * u + v * v) - 1.0) * std::min(radiusX, radiusY);
        },
        Solid(colour));
}

void Canvas::StrokePolyline(const std::vector<Point>& points, double width, Colour colour) {
    if (points.empty())
        return;
    const double radius = width / 2;
    const auto paint = Solid(colour);
    if (points.size() == 1) {
        const Point dot = points[0];
        FillShape(
            BoundsOf(points, radius),
            [&](double x, double y) { return std::hypot(x - dot.x, y - dot.y) <= radius; },
            [&](double x, double y) { return std::hypot(x - dot.x, y - dot.y) - radius; }, paint);
        return;
    }
    // Long strokes have many segments, and most pixels lie far from most of them: a pixel
    // looks only at the segments whose box, widened by the stroke and a pixel, holds its
    // centre, and samples only when the stroke's edge passes through it.
    std::vector<Box> reach;
    std::vector<Box> near;
    for (std::size_t i = 1; i < points.size(); ++i) {
        reach.push_back(BoundsOf({points[i - 1], points[i]}, radius));
        near.push_back(Widened(reach.back(), kEdgeFar));
    }
    std::vector<std::size_t> alongRow; // segments whose near box spans the current row
    std::vector<std::size_t> candidates;
    int row = -1;
    const double beyond = radius + 2 * kEdgeFar;
    const double reachesSamples2 = (radius + kSampleReach) * (radius + kSampleReach);
    const auto inside = [&](double x, double y) {
        for (const std::size_t i : candidates) {
            if (Contains(reach[i], x, y) &&
                WithinDistance({x, y}, points[i], points[i + 1], radius))
                return true;
        }
        return false;
    };
    FillPixels(
        BoundsOf(points, radius),
        [&](int x, int y) {
            const Point centre{x + 0.5, y + 0.5};
            if (y != row) {
                row = y;
                alongRow.clear();
                for (std::size_t i = 0; i < near.size(); ++i) {
                    if (centre.y >= near[i].top && centre.y <= near[i].bottom)
                        alongRow.push_back(i);
                }
            }
            candidates.clear();
            double nearest2 = beyond * beyond;
            for (const std::size_t i : alongRow) {
                if (!Contains(near[i], centre.x, centre.y))
                    continue;
                const double distance2 = SquaredDistanceToSegment(centre, points[i], points[i + 1]);
                nearest2 = std::min(nearest2, distance2);
                // A segment farther than this from the centre reaches none of the samples.
                if (distance2 <= reachesSamples2)
                    candidates.push_back(i);
            }
            return HitsNearEdge(x, y, std::sqrt(nearest2) - radius, inside);
        },
        paint);
}

void Canvas::FillPolygon(const std::vector<Point>& points, Colour colour) {
    if (points.size() < 3)
        return;
    // All samples of one row meet the outline at the same places: those are found once per
    // row, exactly as InsidePolygon finds them, and a sample is inside when an odd number of
    // them lie to its right.
    std::array<std::vector<double>, kSamples> crossings;
    int row = -1;
    FillPixels(
        BoundsOf(points, 0.0),
        [&](int x, int y) {
            if (y != row) {
                row = y;
                for (int sy = 0; sy < kSamples; ++sy)
                    Crossings(points, SampleAt(y, sy), crossings[sy]);
            }
            int hits = 0;
            for (const auto& line : crossings) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const auto right =
                        line.end() - std::upper_bound(line.begin(), line.end(), SampleAt(x, sx));
                    hits += static_cast<int>(right % 2);
                }
            }
            return hits;
        },
        Solid(colour));
}

void Canvas::PlotLine(int x0, int y0, int x1, int y1, Colour colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        Blend(x0, y0, colour, 1.0);
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

double DistanceToSegment(Point p, Point a, Point b) {
    const Point d = OffsetFromSegment(p, a, b);
    return std::hypot(d.x, d.y);
}

bool InsidePolygon(const std::vector<Point>& points, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        if (Crosses(points[i], points[j], y) && x < CrossingX(points[i], points[j], y))
            inside = !inside;
    }
    return inside;
}

Colour Lerp(Colour from, Colour to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](std::uint8_t a, std::uint8_t b) { return ToChannel(a + (b - a) * t); };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue),
            mix(from.alpha, to.alpha)};
}

Colour WithAlpha(Colour colour, double alpha) {
    colour.alpha = ToChannel(colour.alpha * std::clamp(alpha, 0.0, 1.0));
    return colour;
}

} // namespace brackenfold::art
