#include "artwork/Fern.h"

#include <numbers>
#include <vector>

namespace brackenfold::art {

namespace {

constexpr int kStemSteps = 32;
constexpr int kLeafSteps = 12;
constexpr double kLeafSpread = 0.95;   // radians between stem and leaflet
constexpr double kFirstLeaflet = 0.10; // share of the stem below the first pair
constexpr double kLeafletReach = 0.86; // share of the stem that carries leaflets
constexpr double kFullLengthAt = 0.30; // leaflets grow to full length up to here
constexpr double kTipShrink = 0.75;    // how fast leaflets shrink toward the tip
constexpr double kTipLeafShare = 0.35; // the end leaflet against the longest one

Point Bezier(Point p0, Point p1, Point p2, double t) {
    const double u = 1 - t;
    return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
            u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

double TangentAngle(Point p0, Point p1, Point p2, double t) {
    const double dx = 2 * (1 - t) * (p1.x - p0.x) + 2 * t * (p2.x - p1.x);
    const double dy = 2 * (1 - t) * (p1.y - p0.y) + 2 * t * (p2.y - p1.y);
    return std::atan2(dy, dx);
}

double LeafletLength(double t, double longest) {
    const double growth = std::min(1.0, (t + 0.1) / kFullLengthAt);
    return longest * growth * std::pow(1.0 - t, kTipShrink);
}

} // namespace

void FillLeaf(Canvas& canvas, Point base, double angle, double length, double width,
              Colour colour) {
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    const double halfWidth = length * width / 2;
    std::vector<Point> outline;
    for (int side : {1, -1}) {
        for (int i = 0; i <= kLeafSteps; ++i) {
            const double u = side > 0 ? double(i) / kLeafSteps : 1.0 - double(i) / kLeafSteps;
            // Fuller near the base, pointed at the end.
            const double w = halfWidth * std::sin(std::numbers::pi * std::pow(u, 0.8)) * side;
            outline.push_back(
                {base.x + dx * length * u - dy * w, base.y + dy * length * u + dx * w});
        }
    }
    canvas.FillPolygon(outline, colour);
}

void DrawFrond(Canvas& canvas, Point base, Point control, Point tip, const FrondStyle& style) {
    const double step = kLeafletReach / style.pairs;
    for (int i = 0; i < style.pairs; ++i) {
        for (int side : {-1, 1}) {
            // The two sides are set half a step apart, as on a real frond.
            const double t = kFirstLeaflet + step * (i + (side > 0 ? 0.5 : 0.0));
            const double length = LeafletLength(t, style.leafLength);
            const double angle = TangentAngle(base, control, tip, t) + side * kLeafSpread;
            FillLeaf(canvas, Bezier(base, control, tip, t), angle, length, style.leafWidth,
                     style.leaf);
        }
    }
    FillLeaf(canvas, Bezier(base, control, tip, 1.0 - step / 2),
             TangentAngle(base, control, tip, 1.0), style.leafLength * kTipLeafShare,
             style.leafWidth, style.leaf);
    std::vector<Point> stem;
    for (int i = 0; i <= kStemSteps; ++i)
        stem.push_back(Bezier(base, control, tip, double(i) / kStemSteps));
    canvas.StrokePolyline(stem, style.stemWidth, style.stem);
}

} // namespace brackenfold::art
