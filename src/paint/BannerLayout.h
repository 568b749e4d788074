#pragma once

#include <cstdint>

namespace brackenfold {

// Height of the banner when it is stretched to width, keeping the aspect ratio measured at
// start (unsigned 32-bit arithmetic, remainder dropped). A banner measured 0 wide gives 0.
[[nodiscard]] std::uint32_t ScaledBannerHeight(std::uint32_t width, std::uint32_t bannerWidth,
                                               std::uint32_t bannerHeight);

} // namespace brackenfold
