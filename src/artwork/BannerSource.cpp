/*
 * Hands the banner picture's width, height and pixels over in the report's image type.
 */
#include "artwork/BannerSource.h"

#include "artwork/Pictures.h"

namespace brackenfold {

BannerImage LoadBannerImage() {
    const art::RgbaImage& banner = art::BannerPicture();
    return {banner.width, banner.height, banner.pixels};
}

} // namespace brackenfold
