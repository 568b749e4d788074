#pragma once

#include "artwork/Canvas.h"

namespace brackenfold::art {

inline constexpr int kBannerWidth = 705;
inline constexpr int kBannerHeight = 100;
inline constexpr int kLogoSize = 64;
inline constexpr int kRowIconSize = 24;
inline constexpr int kSortArrowSize = 14;

// The banner across the top of the main window and the HTML report: the product name over
// greens with fern fronds. Drawn once and kept.
[[nodiscard]] const RgbaImage& BannerPicture();
// The About box's logo, kLogoSize square.
[[nodiscard]] RgbaImage DrawLogo();
// The program icon at size x size pixels.
[[nodiscard]] RgbaImage DrawProgramIcon(int size);

enum class ButtonIcon { Scan, Delete, Report };
enum class IconState { Normal, Disabled, Hover };

// Each button icon has its own size per state; the hover icon is a little larger.
[[nodiscard]] int ButtonIconSize(ButtonIcon icon, IconState state);
[[nodiscard]] RgbaImage DrawButtonIcon(ButtonIcon icon, IconState state);

// What a row's certificate tells by a badge in the icon's upper right corner, so that its
// state shows without relying on the text's colour.
enum class RowBadge { None, ExpiresSoon, Expired, NotYetValid };

// The small certificate shown on every list row, with the badge of its state.
[[nodiscard]] RgbaImage DrawRowIcon(RowBadge badge = RowBadge::None);
// A header sort arrow on light grey: dark upper-left edges, white lower-right edges.
[[nodiscard]] RgbaImage DrawSortArrow(bool ascending);

} // namespace brackenfold::art
