#pragma once

#include <string>
#include <string_view>

namespace brackenfold {

// How often a new temporary name is tried when the previous one already exists.
inline constexpr int kTempNameAttempts = 16;

// A name for a temporary file next to its target: hidden, of fixed length whatever the
// target's name (so it never exceeds the folder's name limit), and unpredictable, so that
// O_EXCL creation of it rarely collides.
std::string MakeTempName(std::string_view prefix);

} // namespace brackenfold
