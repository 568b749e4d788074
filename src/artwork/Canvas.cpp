#include "artwork/Canvas.h"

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

std::uint8_t ToChannel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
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
        colour);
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
        colour);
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
        colour);
}

void Canvas::StrokePolyline(const std::vector<Point>& points, double width, Colour colour) {
    if (points.empty())
        return;
    const double radius = width / 2;
    // Long strokes have many segments, and most samples lie far from most of them: each
    // segment's widened box turns those away before any distance is worked out.
    std::vector<Box> reach;
    for (std::size_t i = 1; i < points.size(); ++i)
        reach.push_back(BoundsOf({points[i - 1], points[i]}, radius));
    FillShape(
        BoundsOf(points, radius),
        [&](double x, double y) {
            if (points.size() == 1)
                return std::hypot(x - points[0].x, y - points[0].y) <= radius;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const Box& box = reach[i - 1];
                if (x < box.left || x > box.right || y < box.top || y > box.bottom)
                    continue;
                if (DistanceToSegment({x, y}, points[i - 1], points[i]) <= radius)
                    return true;
            }
            return false;
        },
        colour);
}

void Canvas::FillPolygon(const std::vector<Point>& points, Colour colour) {
    if (points.size() < 3)
        return;
    FillShape(
        BoundsOf(points, 0.0), [&](double x, double y) { return InsidePolygon(points, x, y); },
        colour);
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
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double length2 = vx * vx + vy * vy;
    double t = 0.0;
    if (length2 > 0.0)
        t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

bool InsidePolygon(const std::vector<Point>& points, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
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
