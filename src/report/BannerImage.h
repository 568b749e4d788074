#pragma once

#include <cstdint>
#include <vector>

namespace brackenfold {

// The banner picture the HTML report links to, as plain pixels so that the core needs no
// image library. The artwork itself is supplied by the caller.
struct BannerImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, top row first, width * height values
};

} // namespace brackenfold
