#pragma once

#include <string>

namespace brackenfold {

// Login name of the effective user, or "Administrator" when it cannot be found.
std::string GetUserLoginName();

} // namespace brackenfold
