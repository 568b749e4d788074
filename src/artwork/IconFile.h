#pragma once

#include "artwork/Canvas.h"

#include <string>
#include <vector>

namespace brackenfold::art {

// A Windows icon file holding each picture as a 32-bit image with its alpha, largest last.
// Every size from 1 to 256 pixels a side fits; others are refused with an empty result.
[[nodiscard]] std::string EncodeIconFile(const std::vector<RgbaImage>& pictures);

} // namespace brackenfold::art
