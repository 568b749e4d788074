#pragma once

#include "report/BannerImage.h"

namespace brackenfold {

// The program's banner as plain pixels, for the HTML report's banner file.
[[nodiscard]] BannerImage LoadBannerImage();

} // namespace brackenfold
