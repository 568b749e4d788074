/*
 * Works out a proportional height, multiplying before dividing: 300 wide from 200 by 50 gives 75.
 */
#include "paint/BannerLayout.h"

namespace brackenfold {

std::uint32_t ScaledBannerHeight(std::uint32_t width, std::uint32_t bannerWidth,
                                 std::uint32_t bannerHeight) {
    if (bannerWidth == 0)
        return 0;
    return width * bannerHeight / bannerWidth;
}

} // namespace brackenfold
