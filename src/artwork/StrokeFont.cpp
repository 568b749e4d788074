/*
 * Draws text as thick polylines from a built-in table of letter shapes. The shapes are kept in
 * units of the capital height and built once, on the first lookup. Drawing walks the text with a
 * pen position, scales each shape by the style's capHeight, moves it to the pen and hands its
 * strokes to the canvas. A null lookup result stands for a letter without a shape and yields a
 * blank advance. Measuring and drawing share the same advance rule, so they agree on widths.
 */
#include "artwork/StrokeFont.h"

#include <array>
#include <numbers>
#include <vector>

namespace brackenfold::art {

namespace {

// Glyph space: capitals 1 high, the x-height 0.7, y grows downward from the baseline.
constexpr double kXHeight = 0.7;
// Tall stems rise slightly above the capitals: 37.8 pixels at a capHeight of 36.
constexpr double kAscender = 1.05;
constexpr double kLetterGap = 0.16;
constexpr double kSpaceAdvance = 0.42;
constexpr int kArcSteps = 24;

using Stroke = std::vector<Point>;

// The advance is the shape's own width, without letter gap or stroke thickness. It is 0 for a
// letter that is a single upright, such as 'l'.
struct Glyph {
    char letter;
    double advance;
    std::vector<Stroke> strokes;
};

// Points of an elliptic arc; angles in degrees, counter-clockwise as seen on the page.
Stroke Arc(Point centre, double rx, double ry, double from, double to) {
    Stroke points;
    for (int i = 0; i <= kArcSteps; ++i) {
        // Running from a larger to a smaller angle goes clockwise: 90 to -90 passes through 0 and
        // so bulges to the right, as the bowls of 'B' do.
        const double degrees = from + (to - from) * i / kArcSteps;
        const double a = degrees * std::numbers::pi / 180.0;
        // Subtracting the sine puts 90 degrees above the centre, since y grows downward. In the
        // upper bowl of 'B', -0.76 - 0.24 gives -1, the top of a capital.
        points.push_back({centre.x + rx * std::cos(a), centre.y - ry * std::sin(a)});
    }
    return points;
}

// The points are simply appended, so the polyline bridges the two parts with a straight segment.
// That is how 'B' gets its horizontal bars.
Stroke Join(Stroke first, const Stroke& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Stroke Line(Point a, Point b) {
    return {a, b};
}

// The bowl touches x = 0, the baseline and the x-height, which lets 'a' and 'd' set their stem at
// its right edge, 0.68.
constexpr double kBowlRadiusX = 0.34;
constexpr double kBowlRadiusY = kXHeight / 2;
constexpr Point kBowlCentre{kBowlRadiusX, -kXHeight / 2};

Stroke Bowl() {
    return Arc(kBowlCentre, kBowlRadiusX, kBowlRadiusY, 0, 360);
}

// Shapes start at or near x = 0, and a new one should too, or its spacing will be off. A stroke
// may be a single point, as in the dot of 'i', and relies on StrokePolyline drawing that as a dot.
std::vector<Glyph> MakeGlyphs() {
    const double right = 2 * kBowlRadiusX;
    // The arch of 'n' spans 0 to 0.62, and its top is -0.42 - 0.28 = -0.7, the x-height.
    const Point arch{0.31, -0.42};
    return {
        {'B',
         0.72,
         {Line({0, 0}, {0, -1}),
          Join(Join({{0, -1}}, Arc({0.40, -0.76}, 0.24, 0.24, 90, -90)), {{0, -0.52}}),
          Join(Join({{0, -0.52}}, Arc({0.44, -0.26}, 0.26, 0.26, 90, -90)), {{0, 0}})}},
        {'C', 0.9, {Arc({0.48, -0.5}, 0.48, 0.5, 45, 315)}},
        {'a', right, {Bowl(), Line({right, -kXHeight}, {right, 0})}},
        {'c', 0.62, {Arc(kBowlCentre, kBowlRadiusX, kBowlRadiusY, 45, 315)}},
        {'d', right, {Bowl(), Line({right, -kAscender}, {right, 0})}},
        {'e',
         right,
         {Join({{0, -kXHeight / 2}}, Arc(kBowlCentre, kBowlRadiusX, kBowlRadiusY, 0, 320))}},
        {'f',
         0.44,
         {Join({{0.16, 0}, {0.16, -0.82}}, Arc({0.38, -0.82}, 0.22, 0.22, 180, 50)),
          Line({0, -kXHeight}, {0.4, -kXHeight})}},
        {'i', 0, {Line({0, -kXHeight}, {0, 0}), {{0, -0.96}}}},
        {'k',
         0.56,
         {Line({0, -kAscender}, {0, 0}), Line({0.52, -kXHeight}, {0, -0.24}),
          Line({0.17, -0.40}, {0.56, 0})}},
        {'l', 0, {Line({0, -kAscender}, {0, 0})}},
        {'n',
         0.62,
         {Line({0, -kXHeight}, {0, 0}), Join(Arc(arch, 0.31, 0.28, 180, 0), {{0.62, 0}})}},
        {'o', right, {Bowl()}},
        {'r', 0.42, {Line({0, -kXHeight}, {0, 0}), Arc({0.30, -0.40}, 0.30, 0.30, 180, 55)}},
        {'s',
         0.56,
         {Join(Arc({0.28, -0.525}, 0.25, 0.175, 30, 270),
               Arc({0.28, -0.175}, 0.27, 0.175, 90, -150))}},
        {'t',
         0.40,
         {Join({{0.16, -0.95}}, Arc({0.34, -0.18}, 0.18, 0.18, 180, 270)),
          Line({0, -kXHeight}, {0.4, -kXHeight})}},
        {'v', 0.6, {{{0, -kXHeight}, {0.3, 0}, {0.6, -kXHeight}}}},
        {'w', 0.84, {{{0, -kXHeight}, {0.21, 0}, {0.42, -0.55}, {0.63, 0}, {0.84, -kXHeight}}}},
    };
}

// Matching is case-sensitive. The pointer stays valid because the static table is not changed
// after it is built.
const Glyph* FindGlyph(char letter) {
    static const std::vector<Glyph> glyphs = MakeGlyphs();
    for (const Glyph& glyph : glyphs) {
        if (glyph.letter == letter)
            return &glyph;
    }
    return nullptr;
}

// Pixels from one letter's origin to the next.
double Advance(const Glyph* glyph, const TextStyle& style) {
    if (glyph == nullptr)
        return kSpaceAdvance * style.capHeight;
    // Stroke width is added because half of it overhangs on each side. An 'a' at capHeight 36 and
    // stroke 6 takes (0.68 + 0.16) * 36 + 6 = 36.24 pixels.
    return (glyph->advance + kLetterGap) * style.capHeight + style.strokeWidth;
}

} // namespace

// Empty text gives 0. Otherwise the sum includes the gap after the last letter, so it is a little
// wider than the ink.
double MeasureText(std::string_view text, const TextStyle& style) {
    double width = 0;
    for (char letter : text)
        width += Advance(FindGlyph(letter), style);
    return width;
}

void DrawText(Canvas& canvas, std::string_view text, Point origin, const TextStyle& style) {
    const double scale = style.capHeight;
    // Strokes are centred on their points, so moving in by half a stroke puts a stem's left edge
    // at origin.x.
    double x = origin.x + style.strokeWidth / 2;
    for (char letter : text) {
        const Glyph* glyph = FindGlyph(letter);
        if (glyph != nullptr) {
            for (const Stroke& stroke : glyph->strokes) {
                Stroke placed;
                for (const Point& p : stroke)
                    placed.push_back({x + p.x * scale, origin.y + p.y * scale});
                canvas.StrokePolyline(placed, style.strokeWidth, style.colour);
            }
        }
        // This stands outside the null check so that spaces and unknown letters move the pen too.
        x += Advance(glyph, style);
    }
}

} // namespace brackenfold::art
