#pragma once

#include <string_view>

namespace brackenfold::bench {

// A size field of /proc/self/status ("VmRSS", "VmHWM") in kB, or -1 where it cannot be read.
[[nodiscard]] long ReadStatusKb(std::string_view field);

} // namespace brackenfold::bench
