#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace brackenfold::art {

// Straight (not premultiplied) colour with alpha.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

struct Point {
    double x = 0;
    double y = 0;
};

// A picture as 0xAARRGGBB pixels, top line first, straight alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] Colour At(int x, int y) const;
};

// Distances from a shape's edge beyond this need not be exact (see Canvas::FillShape).
inline constexpr double kEdgeFar = 1.0;

struct Box {
    double left;
    double top;
    double right;
    double bottom;
};

// Anti-aliased drawing on an RgbaImage by supersampling: each pixel is tested at a grid of
// sample points and blended by the share that falls inside the shape.
class Canvas {
public:
    Canvas(int width, int height);

    [[nodiscard]] int Width() const { return m_image.width; }
    [[nodiscard]] int Height() const { return m_image.height; }
    [[nodiscard]] RgbaImage Take() { return std::move(m_image); }

    // The paint of a shape in one colour.
    static auto Solid(Colour colour) {
        return [colour](double, double) { return colour; };
    }

    // Fills every pixel whose samples satisfy inside(x, y), coloured by paint(x, y).
    template <typename Inside, typename Paint>
    void FillShape(const Box& bounds, Inside inside, Paint paint);
    template <typename Inside> void FillShape(const Box& bounds, Inside inside, Colour colour) {
        FillShape(bounds, inside, Solid(colour));
    }
    // The same picture as FillShape for less work: only pixels along the shape's edge are
    // sampled, the others are wholly inside or outside and decided by their centre.
    // edge(x, y) is the signed distance from (x, y) to the edge, negative inside, or any value
    // of the same sign nearer zero; where the edge is more than kEdgeFar away, any value
    // beyond kEdgeFar with the right sign will do.
    template <typename Inside, typename Edge, typename Paint>
    void FillShape(const Box& bounds, Inside inside, Edge edge, Paint paint);

    void FillRect(const Box& box, Colour colour);
    void FillRoundRect(const Box& box, double radius, Colour colour);
    void FillDisc(Point centre, double radius, Colour colour);
    // An ellipse turned by angle (radians, clockwise on screen).
    void FillEllipse(Point centre, double radiusX, double radiusY, double angle, Colour colour);
    // A line of the given width with round ends and joins.
    void StrokePolyline(const std::vector<Point>& points, double width, Colour colour);
    void FillPolygon(const std::vector<Point>& points, Colour colour);
    // One-pixel line without smoothing, for crisp small pictures.
    void PlotLine(int x0, int y0, int x1, int y1, Colour colour);

    void Blend(int x, int y, Colour colour, double coverage);

private:
    static constexpr int kSamples = 4;
    static constexpr int kSamplesPerPixel = kSamples * kSamples;
    // How far the outermost samples lie from their pixel's centre, with room for the
    // rounding of the distances that are compared with it.
    static constexpr double kSampleReach =
        (kSamples - 1) / (2.0 * kSamples) * std::numbers::sqrt2 + 1e-6;
    static_assert(kSampleReach < kEdgeFar);

    // Blends paint(x, y) into every pixel of bounds by the share of its samples that
    // hits(x, y) reports inside.
    template <typename Hits, typename Paint>
    void FillPixels(const Box& bounds, Hits hits, Paint paint);
    template <typename Inside> static int CountHits(int x, int y, const Inside& inside);
    // The samples of pixel (x, y) inside a shape whose edge lies `edge` from the pixel's
    // centre (negative inside): counted only when the edge may pass through the pixel.
    template <typename Inside>
    static int HitsNearEdge(int x, int y, double edge, const Inside& inside) {
        if (edge > kSampleReach)
            return 0;
        if (edge < -kSampleReach)
            return kSamplesPerPixel;
        return CountHits(x, y, inside);
    }
    // Where sample number `sample` of a pixel lies along one axis.
    [[nodiscard]] static double SampleAt(int pixel, int sample) {
        return pixel + (sample + 0.5) / kSamples;
    }

    RgbaImage m_image;
};

[[nodiscard]] double DistanceToSegment(Point p, Point a, Point b);
[[nodiscard]] bool InsidePolygon(const std::vector<Point>& points, double x, double y);
[[nodiscard]] Colour Lerp(Colour from, Colour to, double t);
[[nodiscard]] Colour WithAlpha(Colour colour, double alpha);

template <typename Hits, typename Paint>
void Canvas::FillPixels(const Box& bounds, Hits hits, Paint paint) {
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.top)));
    const int x1 = std::min(m_image.width, static_cast<int>(std::ceil(bounds.right)) + 1);
    const int y1 = std::min(m_image.height, static_cast<int>(std::ceil(bounds.bottom)) + 1);
    constexpr double kPerSample = 1.0 / kSamplesPerPixel;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int count = hits(x, y);
            if (count > 0)
                Blend(x, y, paint(x + 0.5, y + 0.5), count * kPerSample);
        }
    }
}

template <typename Inside> int Canvas::CountHits(int x, int y, const Inside& inside) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            if (inside(SampleAt(x, sx), SampleAt(y, sy)))
                ++hits;
        }
    }
    return hits;
}

template <typename Inside, typename Paint>
void Canvas::FillShape(const Box& bounds, Inside inside, Paint paint) {
    FillPixels(
        bounds, [&](int x, int y) { return CountHits(x, y, inside); }, paint);
}

template <typename Inside, typename Edge, typename Paint>
void Canvas::FillShape(const Box& bounds, Inside inside, Edge edge, Paint paint) {
    FillPixels(
        bounds, [&](int x, int y) { return HitsNearEdge(x, y, edge(x + 0.5, y + 0.5), inside); },
        paint);
}

} // namespace brackenfold::art
