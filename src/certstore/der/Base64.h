#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace brackenfold {

// Decodes the base64 body of a PEM block into out (replaced, capacity kept). Line breaks,
// spaces and tabs are skipped; any other character outside the alphabet, padding anywhere
// but at the end, or a length that does not end on a whole group makes it fail.
[[nodiscard]] bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

} // namespace brackenfold
